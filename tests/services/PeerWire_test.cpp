// The byte forms of the peer link over sockets: announcements, hello and welcome round-trip
// byte for byte, every shortened, padded or zero-carrying form is refused, and the frame
// reader cuts frames out of any split of the stream while dropping oversized and unknown
// frames without keeping their bytes.
#include "services/PeerWire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "services/PeerFrameReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

PeerWire::Announcement SampleAnnouncement() {
    PeerWire::Announcement a;
    a.kind = PeerWire::kHere;
    a.tcpPort = 0x1234;
    a.mode = 2;
    a.realm = u"r";
    a.sessionId = u"S";
    a.peerId = u"ab";
    a.displayName = u"Zoë";
    return a;
}

TEST(PeerWire, AnnouncementBytesAndRoundTrip) {
    const Bytes bytes = PeerWire::EncodeAnnouncement(SampleAnnouncement());
    const Bytes expected = {'T', 'W', 'P', 'L', 1, 1,    0x34, 0x12, 2, // header
                            1,   'r', 0,                                // realm
                            1,   'S', 0,                                // session id
                            2,   'a', 0,   'b', 0,                      // peer id
                            3,   'Z', 0,   'o', 0, 0xeb, 0};            // display name
    EXPECT_EQ(expected, bytes);

    PeerWire::Announcement out;
    ASSERT_TRUE(PeerWire::DecodeAnnouncement(bytes.data(), bytes.size(), out));
    EXPECT_EQ(0x1234, out.tcpPort);
    EXPECT_EQ(2, out.mode);
    EXPECT_TRUE(out.displayName.Equals(String(u"Zoë")));
    EXPECT_TRUE(out.peerId.Equals(String(u"ab")));
}

TEST(PeerWire, HelloAndWelcomeRoundTrip) {
    PeerWire::Hello hello{u"sess", u"from", u"name", u"to"};
    const Bytes h = PeerWire::EncodeHello(hello);
    PeerWire::Hello back;
    ASSERT_TRUE(PeerWire::DecodeHello(h.data(), h.size(), back));
    EXPECT_TRUE(back.sessionId.Equals(String(u"sess")));
    EXPECT_TRUE(back.toPeer.Equals(String(u"to")));

    const Bytes w = PeerWire::EncodeWelcome({u"id", u""});
    EXPECT_EQ((Bytes{2, 'i', 0, 'd', 0, 0}), w);
    PeerWire::Welcome welcome;
    ASSERT_TRUE(PeerWire::DecodeWelcome(w.data(), w.size(), welcome));
    EXPECT_TRUE(welcome.peerId.Equals(String(u"id")));
    EXPECT_EQ(0, welcome.displayName.GetLength());
}

TEST(PeerWire, LongTextsAreCutToTheLengthByte) {
    std::u16string longName(300, u'x');
    PeerWire::Welcome welcome{u"id", String(longName.c_str())};
    const Bytes w = PeerWire::EncodeWelcome(welcome);
    PeerWire::Welcome back;
    ASSERT_TRUE(PeerWire::DecodeWelcome(w.data(), w.size(), back));
    EXPECT_EQ(PeerWire::kMaxTextUnits, back.displayName.GetLength());
}

TEST(PeerWire, EveryMalformedFormIsRefusedAndLeavesTheOutput) {
    const Bytes good = PeerWire::EncodeAnnouncement(SampleAnnouncement());
    // Every truncation fails.
    for (size_t n = 0; n < good.size(); ++n) {
        PeerWire::Announcement out;
        out.tcpPort = 7;
        EXPECT_FALSE(PeerWire::DecodeAnnouncement(good.data(), n, out)) << n;
        EXPECT_EQ(7, out.tcpPort);
    }
    struct Case {
        const char* what;
        size_t index;
        uint8_t value;
    };
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"version", 4, 2},
        {"kind 0", 5, 0},
        {"kind 4", 5, 4},
        {"zero unit in a text", 13, 0},
        {"length past the end", 20, 9},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.index] = c.value;
        if (c.index == 13) {
            bad[14] = 0;
        }
        PeerWire::Announcement out;
        EXPECT_FALSE(PeerWire::DecodeAnnouncement(bad.data(), bad.size(), out)) << c.what;
    }
    Bytes padded = good;
    padded.push_back(0);
    PeerWire::Announcement out;
    EXPECT_FALSE(PeerWire::DecodeAnnouncement(padded.data(), padded.size(), out));

    const Bytes hello = PeerWire::EncodeHello({u"s", u"f", u"n", u"t"});
    for (size_t n = 0; n < hello.size(); ++n) {
        PeerWire::Hello h;
        EXPECT_FALSE(PeerWire::DecodeHello(hello.data(), n, h)) << n;
    }
    PeerWire::Hello h;
    EXPECT_FALSE(PeerWire::DecodeHello(nullptr, 0, h));
}

TEST(PeerWire, KeepAliveCarriesTheBytesReadInEightBytesExactly) {
    const uint64_t counts[] = {0, 5, 0x0102030405060708ull, ~0ull};
    for (const uint64_t count : counts) {
        const Bytes bytes = PeerWire::EncodeKeepAlive(count);
        ASSERT_EQ(static_cast<size_t>(PeerWire::kKeepAliveSize), bytes.size());
        uint64_t back = 1;
        ASSERT_TRUE(PeerWire::DecodeKeepAlive(bytes.data(), bytes.size(), back));
        EXPECT_EQ(count, back);
    }
    EXPECT_EQ((Bytes{8, 7, 6, 5, 4, 3, 2, 1}), PeerWire::EncodeKeepAlive(0x0102030405060708ull));
    const Bytes nine(9, 1);
    for (size_t n : {size_t{0}, size_t{7}, size_t{9}}) {
        uint64_t out = 42;
        EXPECT_FALSE(PeerWire::DecodeKeepAlive(nine.data(), n, out)) << n;
        EXPECT_EQ(42u, out);
    }
    uint64_t out = 42;
    EXPECT_FALSE(PeerWire::DecodeKeepAlive(nullptr, 8, out));
}

TEST(PeerWire, FrameCapIsEnforcedOnEncoding) {
    const Bytes big(PeerWire::kMaxFramePayload + 1, 1);
    EXPECT_TRUE(PeerWire::EncodeFrame(PeerWire::kData, big.data(), big.size()).empty());
    const Bytes frame = PeerWire::EncodeFrame(PeerWire::kData, big.data(), big.size() - 1);
    ASSERT_EQ(PeerWire::kFrameHeaderSize + PeerWire::kMaxFramePayload, frame.size());
    EXPECT_EQ((Bytes{4, 0x00, 0x10, 0, 0}), Bytes(frame.begin(), frame.begin() + 5));
}

// The stream: a good frame, one of an unknown type, an empty one, another good one. Fed in
// every piece size, the same three frames and one drop come out.
TEST(PeerFrameReader, AnySplitGivesTheSameFramesAndDropsTheUnknownOnes) {
    Bytes stream;
    auto append = [&stream](const Bytes& b) { stream.insert(stream.end(), b.begin(), b.end()); };
    const Bytes first = {1, 2, 3};
    append(PeerWire::EncodeFrame(PeerWire::kData, first.data(), first.size()));
    append(Bytes{9, 2, 0, 0, 0, 7, 7}); // unknown type 9
    append(PeerWire::EncodeFrame(PeerWire::kDeny, nullptr, 0));
    append(PeerWire::EncodeFrame(PeerWire::kData, first.data(), 2));

    for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{7}, stream.size()}) {
        PeerFrameReader reader;
        std::vector<PeerFrameReader::Frame> frames;
        for (size_t pos = 0; pos < stream.size(); pos += piece) {
            EXPECT_TRUE(
                reader.Feed(stream.data() + pos, std::min(piece, stream.size() - pos), frames));
        }
        ASSERT_EQ(3u, frames.size()) << piece;
        EXPECT_EQ(first, frames[0].payload);
        EXPECT_EQ(PeerWire::kDeny, frames[1].type);
        EXPECT_TRUE(frames[1].payload.empty());
        EXPECT_EQ((Bytes{1, 2}), frames[2].payload);
        EXPECT_EQ(1, reader.GetDroppedCount()) << piece;
        EXPECT_FALSE(reader.IsBroken());
    }
}

// A header announcing more than the cap breaks the stream, whatever its type and however the
// bytes are cut: the frames before it come out, nothing after it does (not even a good frame
// that follows), and the reader says so on every later feed, so the link is closed rather
// than its peer silenced.
TEST(PeerFrameReader, AHeaderOverTheCapBreaksTheStream) {
    const Bytes good = {5, 6};
    const Bytes headers[] = {
        {PeerWire::kData, 0x01, 0x10, 0, 0},       // the cap and one byte
        {PeerWire::kData, 0xff, 0xff, 0xff, 0x7f}, // 2 GB
        {PeerWire::kData, 0xff, 0xff, 0xff, 0xff}, // 4 GB
        {9, 0x00, 0x00, 0x01, 0},                  // an unknown type, 64 KB
    };
    for (const Bytes& header : headers) {
        Bytes stream = PeerWire::EncodeFrame(PeerWire::kData, good.data(), good.size());
        stream.insert(stream.end(), header.begin(), header.end());
        const Bytes after = PeerWire::EncodeFrame(PeerWire::kData, good.data(), good.size());
        stream.insert(stream.end(), 64, 0x55); // what the header announced, in part
        stream.insert(stream.end(), after.begin(), after.end());
        for (size_t piece : {size_t{1}, size_t{3}, size_t{8}, stream.size()}) {
            SCOPED_TRACE(std::to_string(header[1]) + " " + std::to_string(piece));
            PeerFrameReader reader;
            std::vector<PeerFrameReader::Frame> frames;
            bool intact = true;
            size_t brokenAt = 0;
            for (size_t pos = 0; pos < stream.size(); pos += piece) {
                const bool fed =
                    reader.Feed(stream.data() + pos, std::min(piece, stream.size() - pos), frames);
                if (intact && !fed) {
                    brokenAt = pos;
                }
                intact = intact && fed;
                EXPECT_EQ(fed, intact); // once broken, it stays broken
            }
            EXPECT_FALSE(intact);
            EXPECT_TRUE(reader.IsBroken());
            // Broken by the piece that completed the header.
            EXPECT_LE(brokenAt, size_t{7} + 5 - 1);
            ASSERT_EQ(1u, frames.size());
            EXPECT_EQ(good, frames[0].payload);
        }
    }
}

} // namespace
