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

namespace {

using M = TWLocalMessages;

std::string Narrow(const String& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out += static_cast<char>(s.GetCharAt(i));
    }
    return out;
}

// Writes one line per call: the code, the sender and the decoded fields.
class Log : public TWLocalNetworkReceiver {
public:
    std::vector<std::string> lines;

    void OnNetworkError(int32_t) override {}
    void OnPeerCandidateUpdate() override {}
    void OnPeerFound(int32_t) override {}
    void OnPeerLeft(int32_t) override {}
    void OnPlayerLeft(int32_t s, int32_t p) override { Add(59, s, {p}); }
    void OnPlayerFound(int32_t s, int32_t p, const String& n) override { Add(60, s, {p}, n); }
    void OnPlayerFoundSelf(int32_t s, int32_t p) override { Add(61, s, {p}); }
    void OnPlayerFoundSelfInfo(int32_t s, int32_t p, const String& n) override { Add(62, s, {p}, n); }
    void OnNetworkStatusUpdate(int32_t s, int32_t p, int32_t f) override { Add(63, s, {p, f}); }
    void OnMenuInitSongListReady(int32_t s, const BitArray& b) override { Add(64, s, Bits(b)); }
    void OnMenuInitSongListReadyMerged(int32_t s, const BitArray& b) override { Add(65, s, Bits(b)); }
    void OnMenuSongListUpdate(int32_t s, int32_t a, int32_t b, int32_t c) override { Add(66, s, {a, b, c}); }
    void OnMenuSongListReady(int32_t s, int32_t a) override { Add(70, s, {a}); }
    void OnMenuMusicianSelectUpdateQuery(int32_t s, int32_t i) override { Add(71, s, {i}); }
    void OnMenuMusicianSelectUpdate(int32_t s, int32_t p, int32_t i) override { Add(72, s, {p, i}); }
    void OnMenuDifficultySelectUpdate(int32_t s, int32_t p, int32_t d) override { Add(73, s, {p, d}); }
    void OnMenuCommandSynchronized(int32_t s, int32_t p, int32_t sc, int32_t c) override {
        Add(74, s, {p, sc, c});
    }
    void OnSongSpecUpdate(int32_t s, int32_t p, int32_t b, int32_t n) override { Add(75, s, {p, b, n}); }
    void OnGameStartReady(int32_t s) override { Add(76, s, {}); }
    void V1OnClockSynchReady(int32_t s) override { Add(77, s, {}); }
    void V1OnClockSynchReadyOk(int32_t s) override { Add(78, s, {}); }
    void V1OnClockSynch(int32_t s, int32_t t) override { Add(79, s, {t}); }
    void V1OnClockSynchOk(int32_t s, int32_t t) override { Add(80, s, {t}); }
    void V1OnGameStart(int32_t s, int32_t t) override { Add(81, s, {t}); }
    void OnGameStateUpdateRemote(int32_t s, int32_t p, const TWNetworkPlayerGameState& g) override {
        Add(82, s, {p, g.GetFailCount(), g.GetCrowdValue(), g.GetPoints(), g.GetNoteHitCount(),
                    g.GetNoteStreakMax(), g.GetOverdriveState(), g.GetEnergyPhraseState(),
                    g.IsInSolo() ? 1 : 0});
    }
    void OnUnisonBonusStart(int32_t s) override { Add(83, s, {}); }
    void OnUnisonBonusFailed(int32_t s) override { Add(84, s, {}); }
    void OnUnisonBonusUpdate(int32_t s, int32_t i) override { Add(85, s, {i}); }
    void OnUnisonBonusSucceed(int32_t s) override { Add(86, s, {}); }
    void OnPlayerSavior(int32_t s) override { Add(88, s, {}); }
    void OnPlayerScoreUpdateRemote(int32_t s, int32_t p, const TWScore& score) override {
        Add(89, s, {p, score.GetPoints(), score.GetMaxStreak()});
    }
    void OnNetworkProtocolAvailable(int32_t s, int32_t v) override { Add(90, s, {v}); }
    void V2OnClockSynch(int32_t s, int32_t t) override { Add(91, s, {t}); }
    void V2OnClockSynchOk(int32_t s, int32_t t, int32_t o) override { Add(92, s, {t, o}); }
    void V2OnGameStart(int32_t s, int32_t t) override { Add(93, s, {t}); }

private:
    static std::vector<int32_t> Bits(const BitArray& b) {
        std::vector<int32_t> set;
        for (int32_t i = 0; i < b.GetBitCount(); ++i) {
            if (b.Get(i)) {
                set.push_back(i);
            }
        }
        return set;
    }
    void Add(int code, int32_t sender, std::vector<int32_t> fields, const String& name = String()) {
        std::ostringstream line;
        line << code << " from " << sender;
        for (int32_t f : fields) {
            line << " " << f;
        }
        if (name.GetLength() > 0) {
            line << " '" << Narrow(name) << "'";
        }
        lines.push_back(line.str());
    }
};

std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return out;
}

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
        const int32_t next = M::Read(log, sender, bytes, position, length);
        EXPECT_GT(next, position);
        position = next;
    }
    EXPECT_EQ(length, position);
    return log.lines;
}

const char kStateBytes[] = "01 00 88 13 39 30 00 00 03 00 07 00 02 01 01";

TWNetworkPlayerGameState SampleState() {
    const std::vector<uint8_t> bytes = Hex(kStateBytes);
    TWNetworkPlayerGameState state;
    EXPECT_EQ(15, state.Read(reinterpret_cast<const int8_t*>(bytes.data()), 0, 15));
    return state;
}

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

std::vector<Case> EveryCode() {
    BitArray songs(256);
    songs.Set(1, true);
    songs.Set(9, true);
    songs.Set(255, true);
    const std::string songBytes =
        "02 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80";
    TWScore score;
    score.SetPoints(4321);
    score.SetMaxStreak(12);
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
        {M::MenuCommandSynchronized(1, 21, 0x01020304), "4a 01 15 04 03 02 01", "74 from 1 1 21 16909060"},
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
        for (size_t n = 1; n < whole.size(); ++n) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
            EXPECT_TRUE(ReadPacket(cut).empty()) << c.bytes << " cut to " << n;
        }
    }
}

TEST(TWLocalMessages, NameLengthsAndUnterminatedTexts) {
    EXPECT_EQ(5, M::PlayerFound(0, u"").length);
    const std::u16string longest(255, u'n');
    EXPECT_EQ(515, M::PlayerFound(0, longest.c_str()).length);
    const std::u16string tooLong(300, u'n');
    EXPECT_EQ(515, M::PlayerFoundSelfInfo(0, tooLong.c_str()).length);

    const char* refused[] = {
        "3c 01 01 41 00 41 00 53",       // the unit after the text is not zero
        "3c 01 05 41 00 00 00",          // the length reaches past the packet
        "3e 01 00 00",                   // the terminating unit is cut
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
    const Packet packets[] = {
        {"00", {}},
        {"00 53", {"83 from 1"}},
        {"57 53", {}},                        // 87 is not a code: the packet ends
        {"3b 04 53", {"83 from 1"}},          // player 4 skips only its message
        {"47 06 48 01 05 49 00 04 53", {"83 from 1"}}, // instrument 5, 4 and difficulty 3
        {"5a 00 55 04 55 03", {"85 from 1 3"}}, // version 0, unison instrument 4
        {"52 01 04 00 88 13 39 30 00 00 03 00 07 00 02 01 01 53", {}}, // fail count 4
        {"52 01 00 00 ff ff 00 00 00 00 00 00 00 00 00 00 00", {"82 from 1 1 0 10000 0 0 0 0 0 0"}},
        {"3b 01 3d 02", {"59 from 1 1", "61 from 1 2"}},
    };
    for (const Packet& p : packets) {
        EXPECT_EQ(p.lines, ReadPacket(Hex(p.bytes))) << p.bytes;
    }
}

} // namespace
