/*
 * Keeps one band member's in-song figures, marks the state dirty on each change, and packs it to
 * and from its 15-byte wire form through WireBytes. The alive test is one file-wide function
 * pointer shared by every instance, so a rule installed with SetAliveTest changes fail counting,
 * IsFailed and CanBeSaved for every player at once.
 */
#include "game/TWNetworkPlayerGameState.h"

#include <algorithm>

#include "songs/wire/WireBytes.h"

namespace {

bool BuiltInAlive(int32_t, int32_t, int32_t crowdValue) {
    return crowdValue > 0;
}

// Starts at the built-in rule, and SetAliveTest maps null back to it, so IsAlive never calls
// through a null pointer.
TWNetworkPlayerGameState::AliveTest gAliveTest = &BuiltInAlive;

} // namespace

void TWNetworkPlayerGameState::SetAliveTest(AliveTest test) {
    gAliveTest = test != nullptr ? test : &BuiltInAlive;
}

bool TWNetworkPlayerGameState::IsAlive(int32_t instrument, int32_t difficulty, int32_t crowdValue) {
    return gAliveTest(instrument, difficulty, crowdValue);
}

void TWNetworkPlayerGameState::SetPoints(int32_t points) {
    mPoints = points;
    mDirty = true;
}

void TWNetworkPlayerGameState::SetNoteStreakMax(int32_t streak) {
    mNoteStreakMax = streak;
    mDirty = true;
}

void TWNetworkPlayerGameState::SetOverdriveState(int32_t state) {
    mOverdrive = state;
    mDirty = true;
}

void TWNetworkPlayerGameState::SetEnergyPhraseState(int32_t state) {
    mEnergyPhrase = state;
    mDirty = true;
}

void TWNetworkPlayerGameState::SetIsInSolo(bool inSolo) {
    mInSolo = inSolo;
    mDirty = true;
}

void TWNetworkPlayerGameState::OnNoteHit() {
    ++mNoteHitCount;
    mDirty = true;
}

void TWNetworkPlayerGameState::OnSavedRemote() {
    ++mSavedRemoteCount;
    mDirty = true;
}

void TWNetworkPlayerGameState::SetCrowdValue(int32_t instrument, int32_t difficulty,
                                             int32_t value) {
    // A fail is counted only on the crossing from alive to not alive. With the built-in rule, a
    // stored 50 followed by -10 counts one fail, and a later -20 counts none because the stored
    // value is already dead. The check reads the old mCrowdValue, so it must run before the
    // assignment below.
    if (!IsAlive(instrument, difficulty, value) && IsAlive(instrument, difficulty, mCrowdValue)) {
        // Held at the wire's limit: a state with more fails would be refused by every peer.
        if (mFailCount < kMaxFailCount) {
            ++mFailCount;
        }
        mOverdrive = kOverdriveNone;
        mEnergyPhrase = kPhraseNone;
        mInSolo = false;
    }
    mCrowdValue = value;
    mDirty = true;
}

bool TWNetworkPlayerGameState::IsFailed(int32_t instrument, int32_t difficulty) const {
    return !IsAlive(instrument, difficulty, mCrowdValue);
}

bool TWNetworkPlayerGameState::CanBeSaved(int32_t instrument, int32_t difficulty) const {
    // The count already includes the current fail, so a player on a third fail (count 3) can no
    // longer be saved.
    return mFailCount <= 2 && IsFailed(instrument, difficulty);
}

void TWNetworkPlayerGameState::Assign(const TWNetworkPlayerGameState& other) {
    mFailCount = other.mFailCount;
    mSavedRemoteCount = other.mSavedRemoteCount;
    mCrowdValue = other.mCrowdValue;
    mPoints = other.mPoints;
    mNoteHitCount = other.mNoteHitCount;
    mNoteStreakMax = other.mNoteStreakMax;
    mOverdrive = other.mOverdrive;
    mEnergyPhrase = other.mEnergyPhrase;
    mInSolo = other.mInSolo;
    mDirty = other.mDirty;
}

// Fields go in a fixed order of 1+1+2+4+2+2+1+1+1 bytes, and each call returns the next position;
// Read must keep the same order.
int TWNetworkPlayerGameState::Write(int8_t* buffer, int pos) const {
    pos = WireBytes::WriteByte(buffer, pos, mFailCount);
    pos = WireBytes::WriteByte(buffer, pos, mSavedRemoteCount);
    // Within the wire's range, so a failed player (at or below 0) never reads as full.
    pos = WireBytes::WriteShort(buffer, pos, std::clamp(mCrowdValue, 0, kMaxCrowdValue));
    pos = WireBytes::WriteLong(buffer, pos, mPoints);
    pos = WireBytes::WriteShort(buffer, pos, mNoteHitCount);
    pos = WireBytes::WriteShort(buffer, pos, mNoteStreakMax);
    pos = WireBytes::WriteByte(buffer, pos, mOverdrive);
    pos = WireBytes::WriteByte(buffer, pos, mEnergyPhrase);
    return WireBytes::WriteBool(buffer, pos, mInSolo);
}

// Values are read into locals first, so a refused form leaves every field as it was.
int TWNetworkPlayerGameState::Read(const int8_t* buffer, int pos, int end) {
    int8_t fail = 0;
    int8_t saved = 0;
    int16_t crowd = 0;
    int32_t points = 0;
    int16_t hits = 0;
    int16_t streak = 0;
    int8_t overdrive = 0;
    int8_t phrase = 0;
    int8_t solo = 0;
    pos = WireBytes::ReadByte(buffer, pos, end, fail);
    pos = WireBytes::ReadByte(buffer, pos, end, saved);
    pos = WireBytes::ReadShort(buffer, pos, end, crowd);
    pos = WireBytes::ReadLong(buffer, pos, end, points);
    pos = WireBytes::ReadShort(buffer, pos, end, hits);
    pos = WireBytes::ReadShort(buffer, pos, end, streak);
    pos = WireBytes::ReadByte(buffer, pos, end, overdrive);
    pos = WireBytes::ReadByte(buffer, pos, end, phrase);
    pos = WireBytes::ReadByte(buffer, pos, end, solo);
    // Wire bytes are signed; these lambdas read them unsigned. A fail byte of -1 becomes 255 and
    // is refused instead of passing as negative, and a crowd short of -1 becomes 65535, which is
    // then held to kMaxCrowdValue.
    const auto u8 = [](int8_t v) { return static_cast<int32_t>(static_cast<uint8_t>(v)); };
    const auto u16 = [](int16_t v) { return static_cast<int32_t>(static_cast<uint16_t>(v)); };
    if (pos == WireBytes::kFailed || u8(fail) > kMaxFailCount || u8(overdrive) > kOverdriveActive ||
        u8(phrase) > kPhraseCompleted || u8(solo) > 1) {
        return WireBytes::kFailed;
    }
    mFailCount = u8(fail);
    mSavedRemoteCount = u8(saved);
    mCrowdValue = u16(crowd) < kMaxCrowdValue ? u16(crowd) : kMaxCrowdValue;
    mPoints = points;
    mNoteHitCount = u16(hits);
    mNoteStreakMax = u16(streak);
    mOverdrive = u8(overdrive);
    mEnergyPhrase = u8(phrase);
    mInSolo = solo != 0;
    mDirty = false;
    return pos;
}
