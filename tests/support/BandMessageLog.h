/*
 * Implements the TWLocalNetworkReceiver callbacks by appending text lines to `lines`, so a test
 * can compare the whole sequence of calls against expected strings. Link events use fixed words.
 * Message callbacks go through Add, which writes the message's code, the sender and the integer
 * fields in argument order, plus a quoted name when one is given. Bit arrays are logged as the
 * indices of their set bits, and game states and scores as selected getter values. OnPeerWaiting
 * reports and returns takeWaiting, so a test decides whether a waiting peer is accepted.
 */
#pragma once

// A band receiver that writes down everything the local network hands it, one line per
// call ("83 from 4", "60 from 1 0 'Lead'", "found 0", "left 2", "error 1"), for tests of the
// band's codec and local network.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "framework/String.h"
#include "game/BitArray.h"
#include "game/TWNetworkPlayerGameState.h"
#include "online/TWLocalNetworkReceiver.h"
#include "songs/TWScore.h"

namespace test {

// Keeps only the low 8 bits of each UTF-16 unit, so names with characters outside that range do
// not come through intact.
inline std::string Narrow(const String& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out += static_cast<char>(s.GetCharAt(i));
    }
    return out;
}

// Writes one line per call: a link event, or a message's code, sender and decoded fields.
class BandMessageLog : public TWLocalNetworkReceiver {
public:
    // Lines are appended in call order and are never cleared by this class.
    std::vector<std::string> lines;
    // Whether it takes a peer that waits beyond the band's connections in hand ("waiting").
    bool takeWaiting = false;

    void OnNetworkError(int32_t kind) override { lines.push_back("error " + std::to_string(kind)); }
    // Candidate updates leave no line.
    void OnPeerCandidateUpdate() override {}
    void OnPeerFound(int32_t c) override { lines.push_back("found " + std::to_string(c)); }
    void OnPeerLeft(int32_t c) override { lines.push_back("left " + std::to_string(c)); }
    // Writes "waiting" only when it accepts the peer, so a refused peer leaves no line.
    bool OnPeerWaiting() override {
        if (takeWaiting) {
            lines.push_back("waiting");
        }
        return takeWaiting;
    }
    void OnPlayerLeft(int32_t s, int32_t p) override { Add(59, s, {p}); }
    void OnPlayerFound(int32_t s, int32_t p, const String& n) override { Add(60, s, {p}, n); }
    void OnPlayerFoundSelf(int32_t s, int32_t p) override { Add(61, s, {p}); }
    void OnPlayerFoundSelfInfo(int32_t s, int32_t p, const String& n) override {
        Add(62, s, {p}, n);
    }
    void OnNetworkStatusUpdate(int32_t s, int32_t p, int32_t f) override { Add(63, s, {p, f}); }
    void OnMenuInitSongListReady(int32_t s, const BitArray& b) override { Add(64, s, Bits(b)); }
    void OnMenuInitSongListReadyMerged(int32_t s, const BitArray& b) override {
        Add(65, s, Bits(b));
    }
    void OnMenuSongListUpdate(int32_t s, int32_t a, int32_t b, int32_t c) override {
        Add(66, s, {a, b, c});
    }
    void OnMenuSongListReady(int32_t s, int32_t a) override { Add(70, s, {a}); }
    void OnMenuMusicianSelectUpdateQuery(int32_t s, int32_t i) override { Add(71, s, {i}); }
    void OnMenuMusicianSelectUpdate(int32_t s, int32_t p, int32_t i) override {
        Add(72, s, {p, i});
    }
    void OnMenuDifficultySelectUpdate(int32_t s, int32_t p, int32_t d) override {
        Add(73, s, {p, d});
    }
    void OnMenuCommandSynchronized(int32_t s, int32_t p, int32_t sc, int32_t c) override {
        Add(74, s, {p, sc, c});
    }
    void OnSongSpecUpdate(int32_t s, int32_t p, int32_t b, int32_t n) override {
        Add(75, s, {p, b, n});
    }
    void OnGameStartReady(int32_t s) override { Add(76, s, {}); }
    void V1OnClockSynchReady(int32_t s) override { Add(77, s, {}); }
    void V1OnClockSynchReadyOk(int32_t s) override { Add(78, s, {}); }
    void V1OnClockSynch(int32_t s, int32_t t) override { Add(79, s, {t}); }
    void V1OnClockSynchOk(int32_t s, int32_t t) override { Add(80, s, {t}); }
    void V1OnGameStart(int32_t s, int32_t t) override { Add(81, s, {t}); }
    // The player comes first, then the state's counters. The solo flag is written as 1 or 0 so
    // that it fits the integer fields.
    void OnGameStateUpdateRemote(int32_t s, int32_t p, const TWNetworkPlayerGameState& g) override {
        Add(82, s,
            {p, g.GetFailCount(), g.GetCrowdValue(), g.GetPoints(), g.GetNoteHitCount(),
             g.GetNoteStreakMax(), g.GetOverdriveState(), g.GetEnergyPhraseState(),
             g.IsInSolo() ? 1 : 0});
    }
    void OnUnisonBonusStart(int32_t s) override { Add(83, s, {}); }
    void OnUnisonBonusFailed(int32_t s) override { Add(84, s, {}); }
    void OnUnisonBonusUpdate(int32_t s, int32_t i) override { Add(85, s, {i}); }
    void OnUnisonBonusSucceed(int32_t s) override { Add(86, s, {}); }
    void OnPlayerSavior(int32_t s) override { Add(88, s, {}); }
    // Only the score's points and best streak are logged.
    void OnPlayerScoreUpdateRemote(int32_t s, int32_t p, const TWScore& score) override {
        Add(89, s, {p, score.GetPoints(), score.GetMaxStreak()});
    }
    void OnNetworkProtocolAvailable(int32_t s, int32_t v) override { Add(90, s, {v}); }
    void V2OnClockSynch(int32_t s, int32_t t) override { Add(91, s, {t}); }
    void V2OnClockSynchOk(int32_t s, int32_t t, int32_t o) override { Add(92, s, {t, o}); }
    void V2OnGameStart(int32_t s, int32_t t) override { Add(93, s, {t}); }
    void OnBandFull(int32_t s) override { Add(94, s, {}); }

private:
    // Lists the indices of the set bits in ascending order; bits 0 and 3 set give the fields 0 and
    // 3.
    static std::vector<int32_t> Bits(const BitArray& b) {
        std::vector<int32_t> set;
        for (int32_t i = 0; i < b.GetBitCount(); ++i) {
            if (b.Get(i)) {
                set.push_back(i);
            }
        }
        return set;
    }
    // Add(73, 2, {1, 0}) writes "73 from 2 1 0". An empty name adds nothing, so a found player
    // whose name is empty logs the same as one given no name.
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

} // namespace test
