#pragma once

#include <cstdint>

// Decoding of standard Base64 (A-Z, a-z, 0-9, '+', '/'); every other byte, the
// '=' padding and line breaks included, is skipped.
struct BlBase64Decoder {
    // Three quarters of an encoded length, truncated (0 for negative lengths).
    static int32_t ComputeDecodedLength(int32_t encodedLength);
    // Decodes `count` encoded bytes into `output`; returns the bytes written, 0 for
    // a count of 0 or less, or -1 (nothing written) when `capacity` is below
    // ComputeDecodedLength(count).
    static int32_t Decode(const signed char* encoded, int32_t count, signed char* output,
                          int32_t capacity);
};
