/*
 * Decodes standard Base64 text into bytes. SextetOf maps each character to its 6-bit value, and
 * Decode skips any byte that has none. Every four values are packed into three bytes, and a
 * trailing two or three values give one or two more. Decode refuses the whole call before writing
 * anything when the output is smaller than ComputeDecodedLength of the input count.
 */
#include "framework/BlBase64Decoder.h"

namespace {

// Returns the 6-bit value 0..63 of a Base64 character, or -1 for any other byte.
int SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

int32_t BlBase64Decoder::ComputeDecodedLength(int32_t encodedLength) {
    if (encodedLength <= 0) {
        return 0;
    }
    // Widened to 64 bits so that multiplying by 3 cannot overflow; for example, 8 gives 6 and 10
    // gives 7.
    return static_cast<int32_t>(static_cast<int64_t>(encodedLength) * 3 / 4);
}

int32_t BlBase64Decoder::Decode(const signed char* encoded, int32_t count, signed char* output,
                                int32_t capacity) {
    if (count <= 0) {
        return 0;
    }
    // Skipped characters still count here, so the bound is at least the bytes actually written
    // (three quarters of the valid characters).
    if (capacity < ComputeDecodedLength(count)) {
        return -1;
    }
    int32_t written = 0;
    int group[4];
    int filled = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int value = SextetOf(static_cast<unsigned char>(encoded[i]));
        if (value < 0) {
            continue;
        }
        group[filled++] = value;
        if (filled == 4) {
            // For example, the values 19, 22, 5, 46 give the bytes 77, 97, 110.
            output[written++] = static_cast<signed char>((group[0] << 2) | (group[1] >> 4));
            output[written++] = static_cast<signed char>(((group[1] & 15) << 4) | (group[2] >> 2));
            output[written++] = static_cast<signed char>(((group[2] & 3) << 6) | group[3]);
            filled = 0;
        }
    }
    // A single leftover value holds only 6 bits, less than a byte, so it is dropped; any low bits
    // left after the last whole byte are discarded too.
    if (filled >= 2) {
        output[written++] = static_cast<signed char>((group[0] << 2) | (group[1] >> 4));
        if (filled == 3) {
            output[written++] = static_cast<signed char>(((group[1] & 15) << 4) | (group[2] >> 2));
        }
    }
    return written;
}
