#pragma once

#include <cstdint>

#include "songs/TWScore.h"
#include "songs/TWTypes.h"

// The game session of one kind (quick play, tour, open jam, invitation, private party,
// leaderboard, live multiplayer): the song, the local player's instrument and difficulty, and
// the score. Every value starts as -1 (none), but the mask of the instruments still free in an
// online party, which starts with every instrument free. The private party keeps its invited
// players too (PrivatePartySession); every other kind behaves the same.
class TWSession {
public:
    explicit TWSession(int32_t type) : mType(type) {}
    virtual ~TWSession() = default;
    TWSession(const TWSession&) = delete;
    TWSession& operator=(const TWSession&) = delete;

    int32_t GetSessionType() const { return mType; }
    TWTypes::SongId GetSongId() const { return mSongId; }
    void SetSongId(TWTypes::SongId songId) { mSongId = songId; }
    int32_t GetInstrumentLocal() const { return mInstrument; }
    void SetInstrument(int32_t instrument) { mInstrument = instrument; }
    int32_t GetDifficultyLocal() const { return mDifficulty; }
    void SetDifficulty(int32_t difficulty) { mDifficulty = difficulty; }
    TWScore& GetScore() { return mScore; }
    // The instruments still free in an online party (AvailableInstrument bits).
    int32_t GetAvailableInstruments() const { return mAvailableInstruments; }
    void SetAvailableInstruments(int32_t mask) { mAvailableInstruments = mask; }

    // Song, instrument and difficulty back to -1, every instrument free, then ClearScore.
    virtual void Reset();
    // The score emptied.
    void ClearScore() { mScore.Reset(); }

private:
    int32_t mType;
    TWTypes::SongId mSongId = -1;
    int32_t mInstrument = -1;
    int32_t mDifficulty = -1;
    int32_t mAvailableInstruments = AvailableInstrument::kAll;
    TWScore mScore;
};
