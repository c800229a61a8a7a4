// The band's message codec: every code's encoder gives its exact bytes and the reader hands
// the same fields back; every shortened message and every text without its terminating
// zero is refused with the rest of its packet; out-of-range fields skip only their message,
// unknown codes end the packet.
#include "online/TWLocalMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/BitArray.h"
#include "game/TWNetworkPlayerGameState.h"
#include "online/TWLocalNetworkReceiver.h"
#include "songs/TWScore.h"
#include "tests/support/BandMessageLog.h"

namespace {

using M = TWLocalMessages;
using Log = test::BandMessageLog;

// Turns whitespace-separated hex pairs into bytes, so "3b 02" gives {0x3b, 0x02}. A trailing
// space, such as ScoreHex leaves, is skipped by the stream read.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return out;
}

// Copies exactly the encoder's length bytes from its buffer, so the byte comparison also catches a
// wrong length.
std::vector<uint8_t> BytesOf(const M::Message& m) {
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(m.bytes),
                                reinterpret_cast<const uint8_t*>(m.bytes) + m.length);
}

// Reads a whole packet as the transport does; answers the lines it produced.
std::vector<std::string> ReadPacket(const std::vector<uint8_t>& packet, int32_t sender = 1) {
    Log log;
    const auto* bytes = reinterpret_cast<const int8_t*>(packet.data());
    const auto length = static_cast<int32_t>(packet.size());
    int32_t position = 0;
    while (position < length) {
        // Read answers the offset just past the message it consumed. When it refuses a message it
        // must answer the packet length, which is how the loop ends with position equal to length
        // while nothing was logged.
        const int32_t next = M::Read(log, sender, bytes, position, length);
        EXPECT_GT(next, position);
        position = next;
    }
    EXPECT_EQ(length, position);
    return log.lines;
}

// These fifteen bytes come back as the fields of the GameStateUpdate line in EveryCode, read
// little-endian: 88 13 is 5000 and 39 30 00 00 is 12345.
const char kStateBytes[] = "01 00 88 13 39 30 00 00 03 00 07 00 02 01 01";

TWNetworkPlayerGameState SampleState() {
    const std::vector<uint8_t> bytes = Hex(kStateBytes);
    TWNetworkPlayerGameState state;
    // Read answers how many bytes it consumed, and all 15 must be taken.
    EXPECT_EQ(15, state.Read(reinterpret_cast<const int8_t*>(bytes.data()), 0, 15));
    return state;
}

// Writes the score's fixed-size wire form and prints each byte as two lowercase hex digits and a
// space, the form Hex parses. The cast to uint8_t prints a negative byte as "ff" instead of a
// sign-extended value.
std::string ScoreHex(const TWScore& score) {
    int8_t buffer[TWScore::kWireSize];
    score.Write(buffer, 0);
    std::ostringstream out;
    for (int8_t b : buffer) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x ", static_cast<uint8_t>(b));
        out << pair;
    }
    return out.str();
}

struct Case {
    M::Message message;
    std::string bytes;
    std::string line; // empty: nothing reaches the band
};

// The song list has bits 1, 9 and 255 set. In its 32 bytes, bit 1 is 02 in byte 0, bit 9 is 02 in
// byte 1 and bit 255 is 80 in byte 31, so bits are packed low bit first.
std::vector<Case> EveryCode() {
    BitArray songs(256);
    songs.Set(1, true);
    songs.Set(9, true);
    songs.Set(255, true);
    const std::string songBytes = "02 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                  "00 00 00 00 00 00 00 00 00 00 80";
    TWScore score;
    score.SetPoints(4321);
    score.SetMaxStreak(12);
    // Each log line starts with the code in decimal, so 3b is 59. The cases show the wire's rules:
    // status 0xFF reads back as -1, and instruments and difficulties travel plus one (-1 as 00, 3
    // as 04, difficulty 2 as 03). The second song spec value keeps only its low 16 bits, so 70000
    // becomes 4464.
    return {
        {M::KeepAlive(), "00", ""},
        {M::PlayerLeft(2), "3b 02", "59 from 1 2"},
        {M::PlayerFound(1, u"Ab"), "3c 01 02 41 00 62 00 00 00", "60 from 1 1 'Ab'"},
        {M::PlayerFoundSelf(3), "3d 03", "61 from 1 3"},
        {M::PlayerFoundSelfInfo(2, u""), "3e 02 00 00 00", "62 from 1 2"},
        {M::NetworkStatusUpdate(1, 0x0F), "3f 01 0f", "63 from 1 1 15"},
        {M::NetworkStatusUpdate(0, 0xFF), "3f 00 ff", "63 from 1 0 -1"},
        {M::MenuInitSongListReady(songs), "40 " + songBytes, "64 from 1 1 9 255"},
        {M::MenuInitSongListReadyMerged(songs), "41 " + songBytes, "65 from 1 1 9 255"},
        {M::MenuSongListUpdate(2, 300, -1), "42 02 2c 01 00 00 ff ff ff ff", "66 from 1 2 300 -1"},
        {M::MenuSongListReady(17), "46 11", "70 from 1 17"},
        {M::MenuMusicianSelectUpdateQuery(-1), "47 00", "71 from 1 -1"},
        {M::MenuMusicianSelectUpdateQuery(3), "47 04", "71 from 1 3"},
        {M::MenuMusicianSelectUpdate(2, 0), "48 02 01", "72 from 1 2 0"},
        {M::MenuDifficultySelectUpdate(1, 2), "49 01 03", "73 from 1 1 2"},
        {M::MenuCommandSynchronized(1, 21, 0x01020304), "4a 01 15 04 03 02 01",
         "74 from 1 1 21 16909060"},
        {M::SongSpecUpdate(2, 100000, 70000), "4b 02 a0 86 01 00 70 11", "75 from 1 2 100000 4464"},
        {M::GameStartReady(), "4c", "76 from 1"},
        {M::V1ClockSynchReady(), "4d", "77 from 1"},
        {M::V1ClockSynchReadyOk(), "4e", "78 from 1"},
        {M::V1ClockSynch(1000), "4f e8 03 00 00", "79 from 1 1000"},
        {M::V1ClockSynchOk(1000), "50 e8 03 00 00", "80 from 1 1000"},
        {M::V1GameStart(-2), "51 fe ff ff ff", "81 from 1 -2"},
        {M::GameStateUpdate(1, SampleState()), std::string("52 01 ") + kStateBytes,
         "82 from 1 1 1 5000 12345 3 7 2 1 1"},
        {M::UnisonBonusStart(), "53", "83 from 1"},
        {M::UnisonBonusFailed(), "54", "84 from 1"},
        {M::UnisonBonusUpdate(255), "55 ff", "85 from 1 255"},
        {M::UnisonBonusUpdate(2), "55 02", "85 from 1 2"},
        {M::UnisonBonusSucceed(), "56", "86 from 1"},
        {M::PlayerSavior(), "58", "88 from 1"},
        {M::PlayerScore(3, score), "59 03 " + ScoreHex(score), "89 from 1 3 4321 12"},
        {M::NetworkProtocolAvailable(), "5a 02", "90 from 1 2"},
        {M::V2ClockSynch(5), "5b 05 00 00 00", "91 from 1 5"},
        {M::V2ClockSynchOk(5, -2), "5c 05 00 00 00 fe ff ff ff", "92 from 1 5 -2"},
        {M::V2GameStart(7000), "5d 58 1b 00 00", "93 from 1 7000"},
    };
}

// Each case is checked both ways: the encoder's bytes against the expected hex, then those same
// bytes read as a packet of their own.
TEST(TWLocalMessages, EveryCodeByteForByteAndBack) {
    for (const Case& c : EveryCode()) {
        const std::vector<uint8_t> bytes = BytesOf(c.message);
        EXPECT_EQ(Hex(c.bytes), bytes) << c.bytes;
        const std::vector<std::string> lines = ReadPacket(bytes);
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << c.bytes;
        } else {
            EXPECT_EQ(std::vector<std::string>{c.line}, lines) << c.bytes;
        }
    }
}

// Any message cut short is not acted on, and the packet ends there.
TEST(TWLocalMessages, TruncatedMessagesAreRefusedWithTheRestOfThePacket) {
    for (const Case& c : EveryCode()) {
        const std::vector<uint8_t> whole = BytesOf(c.message);
        // Every prefix is tried, from the code byte alone up to one byte short. KeepAlive is a
        // single byte, so it has no prefix to try.
        for (size_t n = 1; n < whole.size(); ++n) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
            EXPECT_TRUE(ReadPacket(cut).empty()) << c.bytes << " cut to " << n;
        }
    }
}

TEST(TWLocalMessages, NameLengthsAndUnterminatedTexts) {
    // An empty name takes five bytes: code, player, a unit count of 0 and the two-byte zero
    // terminator.
    EXPECT_EQ(5, M::PlayerFound(0, u"").length);
    const std::u16string longest(255, u'n');
    // 255 units give 3 + 510 + 2 = 515 bytes, the largest name message. The 300-unit name below
    // ends at the same size, so it is cut to what the one-byte count can hold.
    EXPECT_EQ(515, M::PlayerFound(0, longest.c_str()).length);
    const std::u16string tooLong(300, u'n');
    EXPECT_EQ(515, M::PlayerFoundSelfInfo(0, tooLong.c_str()).length);

    // The count after the player byte is in UTF-16 units. Each refusal here also drops whatever
    // would follow in the packet.
    const char* refused[] = {
        "3c 01 01 41 00 41 00 53", // the unit after the text is not zero
        "3c 01 05 41 00 00 00",    // the length reaches past the packet
        "3e 01 00 00",             // the terminating unit is cut
    };
    for (const char* packet : refused) {
        EXPECT_TRUE(ReadPacket(Hex(packet)).empty()) << packet;
    }
}

TEST(TWLocalMessages, PacketsOfSeveralMessagesAndBadFields) {
    struct Packet {
        const char* bytes;
        std::vector<std::string> lines;
    };
    // Out-of-range bytes in the short messages skip only their own message, and the following 53
    // is still logged. A GameStateUpdate with a bad fail count takes the trailing 53 with it. A
    // state whose 0xffff field is read back as 10000 is accepted, not refused.
    const Packet packets[] = {
        {"00", {}},
        {"00 53", {"83 from 1"}},
        {"57 53", {}},                                 // 87 is not a code: the packet ends
        {"3b 04 53", {"83 from 1"}},                   // player 4 skips only its message
        {"47 06 48 01 05 49 00 04 53", {"83 from 1"}}, // instrument 5, 4 and difficulty 3
        {"5a 00 55 04 55 03", {"85 from 1 3"}},        // version 0, unison instrument 4
        {"52 01 04 00 88 13 39 30 00 00 03 00 07 00 02 01 01 53", {}}, // fail count 4
        {"52 01 00 00 ff ff 00 00 00 00 00 00 00 00 00 00 00", {"82 from 1 1 0 10000 0 0 0 0 0 0"}},
        {"3b 01 3d 02", {"59 from 1 1", "61 from 1 2"}},
    };
    // Lines must match in order, so the last packet shows two messages of one packet logged in
    // sequence.
    for (const Packet& p : packets) {
        EXPECT_EQ(p.lines, ReadPacket(Hex(p.bytes))) << p.bytes;
    }
}

} // namespace
