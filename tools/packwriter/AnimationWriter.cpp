/*
 * Writes the bodies of the framework's animation objects onto a PackageWriter. WriteTimerSequence
 * builds on WriteTimeSystem. The key-frame controller writes its target and its sequence through
 * the caller's ObjectRefs.
 */
#include "tools/packwriter/AnimationWriter.h"

namespace packwriter {

void WriteTimeSystem(PackageWriter& w, const TimeSystemForm& t) {
    w.Int32(t.totalTime).Int8(t.paused ? 1 : 0).Float(t.speed);
    w.Int32(static_cast<int32_t>(t.children.size()));
    for (const ObjectRef& child : t.children) {
        // Each child is written with a type byte; a null child writes the null reference.
        child(w, true);
    }
}

void WriteTimerSequence(PackageWriter& w, const TimeSystemForm& t,
                        const std::vector<int16_t>& windows) {
    WriteTimeSystem(w, t);
    w.Int16(static_cast<int16_t>(windows.size())).InPlaceWords(windows);
}

void WriteKeyFrameController(PackageWriter& w, const ObjectRef& target, int32_t channel,
                             bool absolute, const ObjectRef& sequence) {
    target(w, true);
    w.Int32(channel).Int8(absolute ? 1 : 0);
    // The sequence is written without a type byte, unlike the target.
    sequence(w, false);
}

void WriteKeyFrameSequence(PackageWriter& w, const std::vector<int16_t>& block) {
    // The count is of int16 words, not bytes; three words give count 3 and 6 bytes in place.
    w.Int16(static_cast<int16_t>(block.size())).InPlaceWords(block);
}

void WriteInt32Array(PackageWriter& w, const std::vector<int32_t>& values) {
    w.Int32(static_cast<int32_t>(values.size())).InPlaceWords(values);
}

void WriteString(PackageWriter& w, const std::u16string& text) {
    w.StringBody(text);
}

} // namespace packwriter
