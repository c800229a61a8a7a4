/*
 * Writes Ogg Vorbis Sound bodies: kind 12 and three flag bytes, then either the length and Ogg
 * bytes or the counted file name.
 */
#include "tools/packwriter/SoundWriter.h"

namespace packwriter {

namespace {
constexpr int32_t kOggKind = 12;
} // namespace

void WriteEmbeddedOggSound(PackageWriter& w, const std::vector<uint8_t>& ogg, bool streamed) {
    w.Int32(kOggKind).Int8(streamed ? 1 : 0).Int8(0).Int8(0);
    // Raw, so the Ogg bytes are not weighed in the size block.
    w.Int32(static_cast<int32_t>(ogg.size())).Raw(ogg.data(), ogg.size());
}

void WriteOggFileSound(PackageWriter& w, const std::u16string& fileName) {
    w.Int32(kOggKind).Int8(1).Int8(1).Int8(0);
    // The count includes the terminator: "a.ogg" gives 6.
    w.Int16(static_cast<int16_t>(fileName.size() + 1));
    for (char16_t unit : fileName) {
        w.Int16(static_cast<int16_t>(unit));
    }
    w.Int16(0);
}

} // namespace packwriter
