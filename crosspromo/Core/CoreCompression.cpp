/*
 * Expands a byte run-length format: a header starting with a fixed 8-byte signature and a
 * little-endian output size at offset 8, then pairs of a count byte and a value byte.
 */
#include "crosspromo/Core/CoreCompression.h"

#include <cstring>

#include "crosspromo/Core/CoreBytes.h"
#include "crosspromo/Core/CoreMemory.h"

namespace moregames {

namespace {
constexpr uint8_t kSignature[8] = {0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24};
}

// Zero means not compressed, so data declaring an output size of 0 is treated as uncompressed.
uint32_t Core_GetUncompressedSize(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kCoreCompressedHeaderSize ||
        std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        return 0;
    }
    return ReadU32(data + 8);
}

bool Core_IsDataCompressed(const uint8_t* data, uint32_t size) {
    return Core_GetUncompressedSize(data, size) != 0;
}

uint32_t Core_UncompressInto(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t capacity) {
    const uint32_t outputSize = Core_GetUncompressedSize(data, size);
    const uint32_t limit = outputSize < capacity ? outputSize : capacity;
    uint32_t in = kCoreCompressedHeaderSize;
    uint32_t written = 0;
    // A nonzero count repeats the value count times, so 03 41 gives three 0x41 bytes; a zero count
    // copies the next value bytes as they are. Both are cut to the output limit, and a literal run
    // is also cut to the remaining input. The loop stops once fewer than 2 input bytes remain.
    while (in + 2 <= size && written < limit) {
        const uint8_t count = data[in];
        const uint8_t value = data[in + 1];
        in += 2;
        if (count != 0) {
            const uint32_t n = count < limit - written ? count : limit - written;
            std::memset(out + written, value, n);
            written += n;
        } else {
            uint32_t n = value;
            n = n < size - in ? n : size - in;
            n = n < limit - written ? n : limit - written;
            std::memcpy(out + written, data + in, n);
            written += n;
            in += value;
        }
    }
    return written;
}

uint8_t* Core_UncompressData(const uint8_t* data, uint32_t size, uint32_t* outputSize) {
    const uint32_t total = Core_GetUncompressedSize(data, size);
    if (total == 0) {
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(Core_MemTryAlloc(total));
    if (out == nullptr) {
        return nullptr;
    }
    Core_UncompressInto(data, size, out, total);
    if (outputSize != nullptr) {
        *outputSize = total;
    }
    return out;
}

} // namespace moregames
