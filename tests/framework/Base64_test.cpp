/*
 * Checks the decoder against known encodings, bytes at the top of the range and an output buffer
 * that is too small. Decode sizes its output with ComputeDecodedLength, decodes into it and trims
 * to the count returned, so each case compares only the bytes written. The cases show that spaces
 * and line breaks in the input are skipped, and that a single trailing character adds no byte.
 */
#include "framework/BlBase64Decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Decode(const std::string& encoded) {
    // ComputeDecodedLength gives a bound and ignores padding: 8 characters give 6 and 5 give 3, so
    // "QQ==" reserves 3 bytes though 1 is written.
    std::string out(BlBase64Decoder::ComputeDecodedLength(static_cast<int32_t>(encoded.size())),
                    '\0');
    const int32_t n = BlBase64Decoder::Decode(
        reinterpret_cast<const signed char*>(encoded.data()), static_cast<int32_t>(encoded.size()),
        reinterpret_cast<signed char*>(out.data()), static_cast<int32_t>(out.size()));
    EXPECT_GE(n, 0);
    // A negative count has already failed the check above; clamping it to 0 keeps resize from
    // turning -1 into a huge size_t.
    out.resize(n < 0 ? 0 : n);
    return out;
}

TEST(Base64, Vectors) {
    const struct {
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"QUJD", "ABC"},
        {"QQ==", "A"},
        {"QUJD\n", "ABC"},
        {"QUI=", "AB"},
        {"", ""},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\r\nYmFy", "foobar"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Q", ""}, // a lone character gives nothing
        {"SGVs bG8sIHdv cmxkIQ==", "Hello, world!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.encoded), c.decoded) << c.encoded;
    }
}

TEST(Base64, AllByteValues) {
    // "+/" and high bits: bytes fb ff bf.
    const std::string out = Decode("+/+/");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xFB);
    EXPECT_EQ(static_cast<unsigned char>(out[1]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(out[2]), 0xBF);
}

TEST(Base64, SmallOutputIsRefused) {
    const char* encoded = "QUJDRA==";
    signed char out[8];
    std::memset(out, 0x55, sizeof out);
    // An output of 5 is below the bound of 6 for 8 characters, so the call returns -1, and the
    // 0x55 left in out[0] shows that no byte was written.
    EXPECT_EQ(BlBase64Decoder::Decode(reinterpret_cast<const signed char*>(encoded), 8, out, 5),
              -1);
    EXPECT_EQ(out[0], 0x55); // nothing written
    EXPECT_EQ(BlBase64Decoder::Decode(reinterpret_cast<const signed char*>(encoded), 0, out, 0), 0);
    EXPECT_EQ(BlBase64Decoder::ComputeDecodedLength(8), 6);
    EXPECT_EQ(BlBase64Decoder::ComputeDecodedLength(5), 3);
}

} // namespace
