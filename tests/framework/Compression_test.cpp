/*
 * Tests Compression::Uncompress on a body of three little-endian 32-bit words, followed by a zlib
 * stream: the compressed size, the announced uncompressed size, and a word written as 0. Body
 * builds such a body with zlib's compress and can override the compressed size or cut the stream
 * short. Inflate passes the body through a MemoryStream. Uncompress returns a block that the
 * caller frees with delete[], or null when it fails.
 */
#include "framework/MemoryStream.h"
#include "framework/ZlibCompression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Announce the compressed size the data really has.
constexpr int32_t kRealSize = INT32_MIN;

std::vector<signed char> Body(const std::vector<unsigned char>& plain, int32_t announcedPlain,
                              int32_t announcedPacked = kRealSize, size_t keepPacked = SIZE_MAX) {
    uLongf packedSize = compressBound(plain.size());
    std::vector<unsigned char> packed(packedSize);
    EXPECT_EQ(compress(packed.data(), &packedSize, plain.data(), plain.size()), Z_OK);
    // keepPacked cuts the stream short while the header can still announce its full size.
    packed.resize(std::min<size_t>(packedSize, keepPacked));
    std::vector<signed char> out(12);
    const int32_t words[3] = {announcedPacked != kRealSize ? announcedPacked
                                                           : static_cast<int32_t>(packedSize),
                              announcedPlain, 0};
    std::memcpy(out.data(), words, 12); // this machine is little-endian, as the format
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::vector<unsigned char> Sample(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = static_cast<unsigned char>((i * 7) % 13);
    }
    return v;
}

signed char* Inflate(std::vector<signed char>& body, ZlibHeader& header) {
    MemoryStream stream(body.data(), static_cast<int32_t>(body.size()));
    return Compression::Uncompress(stream, header);
}

} // namespace

TEST(Compression, InflatesToExactlyTheAnnouncedSize) {
    const auto plain = Sample(5000);
    auto body = Body(plain, 5000);
    ZlibHeader header;
    signed char* block = Inflate(body, header);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(header.uncompressedSize, 5000);
    EXPECT_EQ(std::memcmp(block, plain.data(), plain.size()), 0);
    delete[] block;
}

TEST(Compression, LargerAnnouncementReportsTheRealLength) {
    const auto plain = Sample(100);
    // Announcing 150 bytes for 100 real ones is accepted: the header is corrected to 100, and the
    // byte at 149 of the block reads as zero.
    auto body = Body(plain, 150);
    ZlibHeader header;
    signed char* block = Inflate(body, header);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(header.uncompressedSize, 100);
    EXPECT_EQ(std::memcmp(block, plain.data(), plain.size()), 0);
    EXPECT_EQ(block[149], 0);
    delete[] block;
}

TEST(Compression, FailuresYieldNull) {
    const auto plain = Sample(5000);
    // A smaller announced size fails, while a larger one passes; sizes above kMaxUncompressedSize
    // fail, and so do 10 bytes claimed to expand to 50 MiB and a compressed size of 2^30 for a
    // tiny stream.
    struct Case {
        const char* what;
        std::vector<signed char> body;
    } cases[] = {
        {"smaller announced size", Body(plain, 4999)},
        {"stream shorter than announced", Body(plain, 5000, kRealSize, 20)},
        {"negative compressed size", Body(plain, 5000, -5)},
        {"zero compressed size", Body(plain, 5000, 0)},
        {"uncompressed size over the limit", Body(plain, Compression::kMaxUncompressedSize + 1)},
        {"ratio no deflate stream reaches", Body(Sample(10), 50 * 1024 * 1024)},
        {"compressed size out of proportion", Body(Sample(10), 10, 1 << 30)},
    };
    for (auto& c : cases) {
        ZlibHeader header;
        EXPECT_EQ(Inflate(c.body, header), nullptr) << c.what;
    }

    auto corrupt = Body(plain, 5000);
    // Offset 12 skips the three header words, so this flips bits 8 bytes into the zlib stream.
    corrupt[12 + 8] ^= 0x5A;
    ZlibHeader header;
    EXPECT_EQ(Inflate(corrupt, header), nullptr) << "corrupt deflate data";
}
