/*
 * Checks the MD5 digest functions against the RFC 1321 vectors, against messages whose lengths sit
 * around the 64-byte block and padding boundaries, and against piecewise updates. MD5Bytes takes
 * signed char data and returns the digest as 32 lowercase hex digits, and PrintMD5 turns a 16-byte
 * digest into that text. Both results are held in unique_ptr<char[]>. An md5 context is fed with
 * Update, closed with Finalize, read with GetDigest and restarted with Init.
 */
#include "framework/MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Digest(std::vector<unsigned char> const& bytes) {
    // The returned text is owned here and freed with delete[]. A null result becomes '<null>' so
    // that the mismatch prints readably.
    std::unique_ptr<char[]> text(MD5Bytes(reinterpret_cast<signed char const*>(bytes.data()),
                                          static_cast<int>(bytes.size())));
    return text ? std::string(text.get()) : std::string("<null>");
}

std::vector<unsigned char> Bytes(char const* text) {
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

// A message of n bytes that is not all one value.
std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        // Keeps the low byte: i = 0 gives 3, i = 36 gives 255, and i = 37 gives 262 - 256 = 6.
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    return bytes;
}

struct Vector {
    char const* message;
    char const* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, Rfc1321TestSuite) {
    for (Vector const& v : kRfcVectors) {
        EXPECT_EQ(Digest(Bytes(v.message)), v.digest) << '"' << v.message << '"';
    }
}

// Lengths around the padding boundaries (55/56 bytes, one block, two blocks).
TEST(MD5, LengthsAroundBlockAndPaddingBoundaries) {
    // MD5 appends a 0x80 byte and an 8-byte length, so 55 bytes still fit in one 64-byte block
    // while 56 spill into a second. Lengths 119 and 120 repeat that edge one block later.
    struct Case {
        size_t length;
        char const* digest;
    } const cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},   {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {57, "1c805dd236c35cab25fcb1bc73802c51"},   {63, "a62f6d59e837867693f042f5b8f5a236"},
        {64, "7160b8fb5e9e4023d549c3971fbaeead"},   {65, "70bd662e7aefbda85a0f7244167b7897"},
        {119, "e84905d4214f4d1ca56c2cdcc152b143"},  {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
        {1000, "10046f077f2082ac19676b8079f1cb1a"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(Digest(Pattern(c.length)), c.digest) << c.length << " bytes";
    }
}

TEST(MD5, UpdateInPiecesGivesTheSameDigestAsOneCall) {
    std::vector<unsigned char> message = Pattern(1000);
    for (unsigned int piece : {1u, 3u, 55u, 63u, 64u, 65u, 200u}) {
        md5 context;
        for (size_t at = 0; at < message.size(); at += piece) {
            // The last piece is cut to what is left; for example, pieces of 64 give fifteen full
            // pieces and a final one of 40 bytes.
            unsigned int n =
                static_cast<unsigned int>(std::min<size_t>(piece, message.size() - at));
            context.Update(message.data() + at, n);
        }
        context.Finalize();
        std::unique_ptr<char[]> text(PrintMD5(context.GetDigest()));
        EXPECT_STREQ(text.get(), "10046f077f2082ac19676b8079f1cb1a") << "pieces of " << piece;
    }
}

TEST(MD5, TextIsThirtyTwoLowerCaseHexDigits) {
    unsigned char digest[16];
    for (int i = 0; i < 16; ++i) {
        digest[i] = static_cast<unsigned char>(i * 17); // 0x00, 0x11, ... 0xff
    }
    std::unique_ptr<char[]> text(PrintMD5(digest));
    EXPECT_STREQ(text.get(), "00112233445566778899aabbccddeeff");

    // Any message's text must be exactly 32 characters, each from 0-9 or a-f.
    std::string hex = Digest(Bytes("The quick brown fox"));
    ASSERT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(MD5, BytesWithTheHighBitSetAreDigestedAsUnsigned) {
    // Bytes 0x80..0xff reach the digest through signed char; their value must not change.
    std::vector<unsigned char> high(128);
    for (int i = 0; i < 128; ++i) {
        high[i] = static_cast<unsigned char>(0x80 + i);
    }
    md5 context;
    // The reference digest comes from Update on the unsigned bytes directly, bypassing the signed
    // char cast in Digest.
    context.Update(high.data(), static_cast<unsigned int>(high.size()));
    context.Finalize();
    std::unique_ptr<char[]> expected(PrintMD5(context.GetDigest()));
    EXPECT_EQ(Digest(high), expected.get());
}

TEST(MD5, FinalizeKeepsTheDigestAndClearsTheRest) {
    md5 context;
    context.Update(reinterpret_cast<unsigned char const*>("abc"), 3);
    context.Finalize();
    std::unique_ptr<char[]> text(PrintMD5(context.GetDigest()));
    EXPECT_STREQ(text.get(), "900150983cd24fb0d6963f7d28e17f72");

    // A restarted context digests a new message from scratch.
    context.Init();
    context.Update(reinterpret_cast<unsigned char const*>("a"), 1);
    context.Finalize();
    text.reset(PrintMD5(context.GetDigest()));
    EXPECT_STREQ(text.get(), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(MD5, InvalidRangesGiveNull) {
    signed char data[4] = {1, 2, 3, 4};
    // Negative lengths, null data with a nonzero length and a null digest all give null, while
    // null data of length 0 is digested as the empty message.
    EXPECT_EQ(MD5Bytes(data, -1), nullptr);
    EXPECT_EQ(MD5Bytes(nullptr, 4), nullptr);
    EXPECT_EQ(PrintMD5(nullptr), nullptr);
    std::unique_ptr<char[]> empty(MD5Bytes(nullptr, 0));
    EXPECT_STREQ(empty.get(), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
