// Feeds arbitrary packets to the band's message reader as the transport does (message after
// message until the packet's end) and checks that every decoded value lies in its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/BitArray.h"
#include "game/TWNetworkPlayerGameState.h"
#include "online/TWLocalMessages.h"
#include "online/TWLocalNetworkReceiver.h"
#include "songs/TWScore.h"

namespace {

// Aborting makes the fuzzer report the input as a crash, and unlike assert the check stays in
// every build.
void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Band slots are 0 to 3. Each callback that carries a player index checks it here.
void Player(int32_t p) {
    Check(p >= 0 && p <= 3);
}

// A receiver whose callbacks check each decoded argument against its range. Callbacks with nothing
// to bound do nothing, so only the reader's own faults or an out-of-range value end the run.
class Checker : public TWLocalNetworkReceiver {
public:
    void OnNetworkError(int32_t) override {}
    void OnPeerCandidateUpdate() override {}
    void OnPeerFound(int32_t) override {}
    void OnPeerLeft(int32_t) override {}
    void OnPlayerLeft(int32_t, int32_t p) override { Player(p); }
    void OnPlayerFound(int32_t, int32_t p, const String& n) override {
        Player(p);
        // A decoded name may be at most 255 units long, however the packet states its length.
        Check(n.GetLength() <= 255);
    }
    void OnPlayerFoundSelf(int32_t, int32_t p) override { Player(p); }
    void OnPlayerFoundSelfInfo(int32_t, int32_t p, const String& n) override {
        Player(p);
        Check(n.GetLength() <= 255);
    }
    void OnNetworkStatusUpdate(int32_t, int32_t p, int32_t f) override {
        Player(p);
        Check(f >= -128 && f <= 127);
    }
    void OnMenuInitSongListReady(int32_t, const BitArray& b) override {
        // Song-list bitmaps must come out exactly 256 bits long, whatever the packet holds.
        Check(b.GetBitCount() == 256);
    }
    void OnMenuInitSongListReadyMerged(int32_t, const BitArray& b) override {
        Check(b.GetBitCount() == 256);
    }
    void OnMenuSongListUpdate(int32_t, int32_t sort, int32_t, int32_t) override {
        Check(sort >= 0 && sort <= 255);
    }
    void OnMenuSongListReady(int32_t, int32_t song) override { Check(song >= 0 && song <= 255); }
    // The musician index may also be -1 besides the four slots.
    void OnMenuMusicianSelectUpdateQuery(int32_t, int32_t i) override { Check(i >= -1 && i <= 3); }
    void OnMenuMusicianSelectUpdate(int32_t, int32_t p, int32_t i) override {
        Player(p);
        Check(i >= -1 && i <= 3);
    }
    void OnMenuDifficultySelectUpdate(int32_t, int32_t p, int32_t d) override {
        Player(p);
        // The difficulty may be -1 or 0 to 2.
        Check(d >= -1 && d <= 2);
    }
    void OnMenuCommandSynchronized(int32_t, int32_t p, int32_t scene, int32_t) override {
        Player(p);
        Check(scene >= 0 && scene <= 255);
    }
    void OnSongSpecUpdate(int32_t, int32_t p, int32_t, int32_t n) override {
        Player(p);
        Check(n >= 0 && n <= 65535);
    }
    void OnGameStartReady(int32_t) override {}
    void V1OnClockSynchReady(int32_t) override {}
    void V1OnClockSynchReadyOk(int32_t) override {}
    void V1OnClockSynch(int32_t, int32_t) override {}
    void V1OnClockSynchOk(int32_t, int32_t) override {}
    void V1OnGameStart(int32_t, int32_t) override {}
    void OnGameStateUpdateRemote(int32_t, int32_t p, const TWNetworkPlayerGameState& s) override {
        Player(p);
        // The fail count, crowd value and two phase states are bounded by the state type's own
        // maxima, so a decoder that skips clamping is caught.
        Check(s.GetFailCount() <= TWNetworkPlayerGameState::kMaxFailCount);
        Check(s.GetCrowdValue() <= TWNetworkPlayerGameState::kMaxCrowdValue);
        Check(s.GetOverdriveState() <= 2 && s.GetEnergyPhraseState() <= 2);
    }
    void OnUnisonBonusStart(int32_t) override {}
    void OnUnisonBonusFailed(int32_t) override {}
    // 255 is accepted alongside the four player slots.
    void OnUnisonBonusUpdate(int32_t, int32_t i) override { Check((i >= 0 && i <= 3) || i == 255); }
    void OnUnisonBonusSucceed(int32_t) override {}
    void OnPlayerSavior(int32_t) override {}
    void OnPlayerScoreUpdateRemote(int32_t, int32_t p, const TWScore&) override { Player(p); }
    void OnNetworkProtocolAvailable(int32_t, int32_t v) override { Check(v >= 1 && v <= 255); }
    void V2OnClockSynch(int32_t, int32_t) override {}
    void V2OnClockSynchOk(int32_t, int32_t, int32_t) override {}
    void V2OnGameStart(int32_t, int32_t) override {}
    void OnBandFull(int32_t) override {}
};

} // namespace

// Reads messages back to back as the transport does. Each Read returns the position just after the
// message it decoded, and the next call starts there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Checker checker;
    const auto* bytes = reinterpret_cast<const int8_t*>(data);
    const auto length = static_cast<int32_t>(size);
    int32_t position = 0;
    while (position < length) {
        const int32_t next = TWLocalMessages::Read(checker, 1, bytes, position, length);
        // Progress must be strict and stay inside the packet, or the loop would spin or read past
        // the end. For example, in a 10-byte packet whose first message takes 4 bytes, Read
        // returns 4. A return of 4 on the next call, or of 11, aborts.
        Check(next > position && next <= length);
        position = next;
    }
    return 0;
}
