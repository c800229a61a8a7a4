#pragma once

#include <cstddef>
#include <cstdint>

// The comparator of the chart benchmarks: a walk over a standard MIDI file's first track that
// only steps over each event (its delta, status and lengths) and decodes nothing.
namespace bench {

inline int BareWalk(const uint8_t* b, size_t size) {
    size_t pos = 22;
    int events = 0;
    auto varlen = [&](uint32_t& v) {
        v = 0;
        uint8_t byte = 0;
        do {
            if (pos >= size) {
                return false;
            }
            byte = b[pos++];
            v = (v << 7) | (byte & 0x7Fu);
        } while (byte & 0x80u);
        return true;
    };
    while (pos < size) {
        uint32_t delta = 0;
        uint32_t length = 0;
        if (!varlen(delta) || pos >= size) {
            break;
        }
        const uint8_t status = b[pos++];
        if (status == 0xFF) {
            ++pos;
            if (!varlen(length)) {
                break;
            }
            pos += length;
        } else if (status >= 0xF0) {
            if (!varlen(length)) {
                break;
            }
            pos += length;
        } else {
            pos += (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
        }
        ++events;
    }
    return events;
}

} // namespace bench
