#include "framework/ZlibCompression.h"

#include "framework/Stream.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace {

// Deflate cannot shrink data by more than about 1032:1; the extra bytes cover the zlib
// header, the trailer and an empty stream.
constexpr int64_t kMaxRatio = 1032;
constexpr int64_t kSlack = 64;

} // namespace

bool Compression::IsPlausible(const ZlibHeader& header) {
    const int64_t packed = header.compressedSize;
    const int64_t plain = header.uncompressedSize;
    if (packed <= 0 || plain < 0 || plain > kMaxUncompressedSize) {
        return false;
    }
    // Neither side may be out of proportion with the other: that is what a corrupt or
    // hostile header looks like, and it must be caught before memory is committed.
    // The packed limit is generous (twice zlib's worst case) so that any packer's stored
    // blocks fit.
    const int64_t maxPacked = 2 * static_cast<int64_t>(compressBound(static_cast<uLong>(plain)));
    return packed <= maxPacked && plain <= packed * kMaxRatio + kSlack;
}

signed char* Compression::Uncompress(Stream& stream, ZlibHeader& header) {
    header.compressedSize = stream.ReadLong();
    header.uncompressedSize = stream.ReadLong();
    header.unused = stream.ReadLong();
    if (!IsPlausible(header)) {
        return nullptr;
    }
    // At least one byte, so that an empty body is still a block the caller can free.
    const size_t plainSize = static_cast<size_t>(header.uncompressedSize);
    signed char* plain = new (std::nothrow) signed char[plainSize > 0 ? plainSize : 1];
    signed char* packed =
        new (std::nothrow) signed char[static_cast<size_t>(header.compressedSize)];
    if (plain == nullptr || packed == nullptr) {
        delete[] plain;
        delete[] packed;
        return nullptr;
    }
    bool ok = stream.Read(packed, header.compressedSize) == header.compressedSize;
    if (ok) {
        uLongf length = static_cast<uLongf>(plainSize);
        ok = uncompress(reinterpret_cast<Bytef*>(plain), &length,
                        reinterpret_cast<const Bytef*>(packed),
                        static_cast<uLong>(header.compressedSize)) == Z_OK &&
             length <= plainSize;
        if (ok && length < plainSize) {
            std::memset(plain + length, 0, plainSize - length);
        }
        header.uncompressedSize = static_cast<int32_t>(length);
    }
    delete[] packed;
    if (!ok) {
        delete[] plain;
        return nullptr;
    }
    return plain;
}
