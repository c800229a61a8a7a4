#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/packwriter/ObjectRef.h"

// Package forms of the framework's own classes and cells, as framework/ObjectReader and
// framework/Controller read them: time systems, timer sequences, key-frame controllers and
// sequences, int32 arrays, int32 cells and strings. Each function writes one object's body;
// the reference in front of it is the caller's.
namespace packwriter {

enum FrameworkType : int {
    kInt32Type = 5,
    kStringType = 35,
    kTimeSystemType = 85,
    kTimerSequenceType = 86,
    kKeyFrameControllerType = 88,
    kKeyFrameSequenceType = 89,
    kInt32ArrayType = 93,
};

struct TimeSystemForm {
    int32_t totalTime = 0;
    bool paused = false;
    float speed = 1.0f;
    // Time-controlled children, each with a type byte; a child may be null.
    std::vector<ObjectRef> children;
};

// Time system: total time (int32), paused byte, speed (float), child count (int32), children.
void WriteTimeSystem(PackageWriter& w, const TimeSystemForm& t);
// Timer sequence: the time system, then the window values (start, duration per child slot)
// as int16 count and int16 values in place.
void WriteTimerSequence(PackageWriter& w, const TimeSystemForm& t,
                        const std::vector<int16_t>& windows);
// Key-frame controller: target (type byte), channel (int32), absolute byte, then the
// sequence (no type byte).
void WriteKeyFrameController(PackageWriter& w, const ObjectRef& target, int32_t channel,
                             bool absolute, const ObjectRef& sequence);
// Key-frame sequence: int16 word count and the words of the track block in place (the block
// of framework/Controller's KeyFrameSequence, header words first).
void WriteKeyFrameSequence(PackageWriter& w, const std::vector<int16_t>& block);
// Array<long>: int32 count and the values in place.
void WriteInt32Array(PackageWriter& w, const std::vector<int32_t>& values);
// String: int16 count (the terminating 0 unit included) and the units in place.
void WriteString(PackageWriter& w, const std::u16string& text);

} // namespace packwriter
