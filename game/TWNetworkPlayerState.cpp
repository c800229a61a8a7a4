/*
 * Holds one band member's record. The record owns its song list as a heap BitArray, released
 * through SafeRelease. Crowd and fail questions are forwarded to the game state together with the
 * record's own instrument and difficulty.
 */
#include "game/TWNetworkPlayerState.h"

#include "framework/ObjectManager.h"
#include "game/BitArray.h"
#include "songs/TWTypes.h"

namespace {

constexpr int32_t kSongBits = 256;

} // namespace

TWNetworkPlayerState::TWNetworkPlayerState(int32_t player, int32_t connection,
                                           const String& deviceName)
    : mPlayerId(player), mConnectionId(connection), mDeviceName(deviceName) {}

TWNetworkPlayerState::~TWNetworkPlayerState() {
    ClearSongList();
}

void TWNetworkPlayerState::SetSongList(const BitArray& songs) {
    ClearSongList();
    mSongList = new BitArray(kSongBits);
    // A list of exactly 256 bits is copied whole; a list of any other size is copied one bit at a
    // time into 256 bits.
    if (songs.GetBitCount() == kSongBits) {
        mSongList->Assign(songs);
    } else {
        for (int32_t i = 0; i < kSongBits; ++i) {
            mSongList->Set(i, songs.Get(i));
        }
    }
}

void TWNetworkPlayerState::ClearSongList() {
    SafeRelease(mSongList);
}

void TWNetworkPlayerState::SetCrowdValue(int32_t value) {
    // The alive test needs an instrument, so without a valid one the crowd value is dropped and
    // nothing is counted.
    if (TWTypes::IsValidInstrument(mInstrument)) {
        mGameState.SetCrowdValue(mInstrument, mDifficulty, value);
    }
}

bool TWNetworkPlayerState::IsFailed() const {
    return TWTypes::IsValidInstrument(mInstrument) && mGameState.IsFailed(mInstrument, mDifficulty);
}

bool TWNetworkPlayerState::CanBeSaved() const {
    return TWTypes::IsValidInstrument(mInstrument) &&
           mGameState.CanBeSaved(mInstrument, mDifficulty);
}

void TWNetworkPlayerState::ClearSessionData() {
    ClearSongList();
    mInstrument = -1;
    mDifficulty = -1;
    mSongBaseScore = 0;
    mSongNoteCount = 0;
    mClockSynchMark = -1;
    mV1PingArrivalTime = -1;
}
