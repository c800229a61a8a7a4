#pragma once

#include <cstdint>

// One band member's state during a song, kept by every device for every member and sent by
// its own device (15 bytes on the wire: fail count, saved-remote count, crowd value 16-bit,
// points 32-bit, note hits 16-bit, longest streak 16-bit, overdrive, energy phrase, in solo;
// little-endian). Every change marks the state dirty; sending clears the mark.
//
// A crowd value at or below the failing line fails the player (fail count + 1, held at
// kMaxFailCount; overdrive, phrase and solo cleared); where that line lies is the
// gameplay's crowd meter rule, which the gameplay installs with SetAliveTest whenever it
// makes a game scene (built in: a value above 0 is alive). A player can be saved while failed and
// failed at most twice so far. The crowd value goes on the wire held within 0 to kMaxCrowdValue.
//
// Read takes outside bytes: a form cut short by the end, or one whose values are out of
// their ranges (fail count above kMaxFailCount, overdrive or phrase above 2, solo above 1),
// is refused (WireBytes::kFailed) and leaves the state as it was; a crowd value above
// kMaxCrowdValue is taken as kMaxCrowdValue; a state read clears the dirty mark.
class TWNetworkPlayerGameState {
public:
    enum Overdrive : int32_t { kOverdriveNone = 0, kOverdriveReady = 1, kOverdriveActive = 2 };
    enum EnergyPhrase : int32_t { kPhraseNone = 0, kPhraseRunning = 1, kPhraseCompleted = 2 };
    static constexpr int kWireSize = 15;
    static constexpr int32_t kStartCrowdValue = 10000;
    static constexpr int32_t kMaxCrowdValue = 10000;
    static constexpr int32_t kMaxFailCount = 3;

    using AliveTest = bool (*)(int32_t instrument, int32_t difficulty, int32_t crowdValue);
    // Installs the crowd meter's rule; null restores the built-in one.
    static void SetAliveTest(AliveTest test);
    static bool IsAlive(int32_t instrument, int32_t difficulty, int32_t crowdValue);

    TWNetworkPlayerGameState() = default;
    virtual ~TWNetworkPlayerGameState() = default;
    TWNetworkPlayerGameState(const TWNetworkPlayerGameState& other) { Assign(other); }
    TWNetworkPlayerGameState& operator=(const TWNetworkPlayerGameState& other) {
        Assign(other);
        return *this;
    }

    int32_t GetFailCount() const { return mFailCount; }
    int32_t GetSavedRemoteCount() const { return mSavedRemoteCount; }
    int32_t GetCrowdValue() const { return mCrowdValue; }
    int32_t GetPoints() const { return mPoints; }
    int32_t GetNoteHitCount() const { return mNoteHitCount; }
    int32_t GetNoteStreakMax() const { return mNoteStreakMax; }
    int32_t GetOverdriveState() const { return mOverdrive; }
    int32_t GetEnergyPhraseState() const { return mEnergyPhrase; }
    bool IsInSolo() const { return mInSolo; }
    bool IsDirty() const { return mDirty; }
    void SetDirty(bool dirty) { mDirty = dirty; }

    void SetPoints(int32_t points);
    void SetNoteStreakMax(int32_t streak);
    void SetOverdriveState(int32_t state);
    void SetEnergyPhraseState(int32_t state);
    void SetIsInSolo(bool inSolo);
    void OnNoteHit();
    void OnSavedRemote();
    void SetCrowdValue(int32_t instrument, int32_t difficulty, int32_t value);
    bool IsFailed(int32_t instrument, int32_t difficulty) const;
    bool CanBeSaved(int32_t instrument, int32_t difficulty) const;
    // Copies every field, the dirty mark included.
    void Assign(const TWNetworkPlayerGameState& other);

    // Writes the 15 bytes at pos and returns pos + 15 (a null buffer only measures).
    int Write(int8_t* buffer, int pos) const;
    // Reads the 15 bytes at pos, given the end of the data; pos + 15 or WireBytes::kFailed.
    int Read(const int8_t* buffer, int pos, int end);

private:
    int32_t mFailCount = 0;
    int32_t mSavedRemoteCount = 0;
    int32_t mCrowdValue = kStartCrowdValue;
    int32_t mPoints = 0;
    int32_t mNoteHitCount = 0;
    int32_t mNoteStreakMax = 0;
    int32_t mOverdrive = kOverdriveNone;
    int32_t mEnergyPhrase = kPhraseNone;
    bool mInSolo = false;
    bool mDirty = false;
};
