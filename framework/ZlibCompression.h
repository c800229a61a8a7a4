#pragma once

#include <cstdint>

class Stream;

// The header in front of a compressed package body (three little-endian int32 words).
struct ZlibHeader {
    int32_t compressedSize = 0;   // zlib bytes that follow the header
    int32_t uncompressedSize = 0; // size of the inflated block; receives the inflated length
    int32_t unused = 0;
};

// Compressed package bodies: one zlib stream (RFC 1950, 15-bit window).
class Compression {
public:
    // Upper bound of an inflated body; larger announcements are refused before any
    // allocation.
    static constexpr int32_t kMaxUncompressedSize = 64 * 1024 * 1024;

    // Reads the header and the compressed bytes from the stream and inflates them in one
    // call into a block of the announced size. Returns that block (new[]; the caller
    // releases it with delete[]) or null when the sizes are implausible, the stream is
    // short, or the data is corrupt or inflates to more than the announced size. The
    // header's uncompressedSize receives the inflated length (the block's tail past it
    // is zeroed).
    static signed char* Uncompress(Stream& stream, ZlibHeader& header);

    // Whether a header's sizes can belong to one zlib stream within the limit.
    static bool IsPlausible(const ZlibHeader& header);
};
