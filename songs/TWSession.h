#pragma once

#include <cstdint>

#include "songs/TWScore.h"
#include "songs/TWTypes.h"
#include "songs/UnlockedData.h"

class FileSegmentStream;
class String;

// The game session of one play of a song in one mode: the song, the local player's instrument
// and difficulty, the instruments still available to choose, the score, success, and what the
// last result unlocked. Seven kinds exist (TWTypes::SessionType): quick play, tour, open jam,
// invitation, private party, leaderboard and live multiplayer; one object of each lives for the
// whole run in the session manager, and every kind answers the operations below its own way.
//
// A new or reset session has song, instrument and difficulty -1 and no success; Reset keeps
// the available-instrument mask (15 at construction). The session record (song, instrument and
// difficulty as one byte each, after what a kind puts in front) is read only from a valid
// segment; no save segment carries it. Main thread only.
class TWSession {
public:
    TWSession() = default;
    virtual ~TWSession() = default;
    TWSession(const TWSession&) = delete;
    TWSession& operator=(const TWSession&) = delete;

    // The kind (TWTypes::SessionType).
    virtual int32_t GetSessionType() const = 0;

    virtual void SetSongId(TWTypes::SongId songId) { mSongId = songId; }
    virtual int32_t GetInstrumentLocal() const { return mInstrument; }
    // A band player's instrument and difficulty; a session of one player answers its own.
    virtual int32_t GetInstrument(TWTypes::Player player) const;
    virtual void SetInstrument(int32_t instrument) { mInstrument = instrument; }
    virtual int32_t GetDifficultyLocal() const { return mDifficulty; }
    virtual int32_t GetDifficulty(TWTypes::Player player) const;
    virtual void SetDifficulty(int32_t difficulty) { mDifficulty = difficulty; }
    // The difficulty the player of an instrument plays (called with an instrument value,
    // TWTypes::Instruments); a session of one player answers its own.
    virtual int32_t GetDifficulty(TWTypes::Instruments instrument) const;
    // The stage: a new random venue on every call unless the kind fixes it.
    virtual TWTypes::Venues GetVenue() const;
    virtual bool IsSuccess() const { return mSuccess; }
    // Song, instrument and difficulty -1, no success, nothing just unlocked, score emptied.
    virtual void Reset();
    virtual void Read(FileSegmentStream& segment);
    virtual void Write(FileSegmentStream& segment) const;
    // This device's player's score; null when the session has none for it.
    virtual TWScore* GetScore() const = 0;
    virtual bool IsGameplayOver() const = 0;
    virtual int32_t GetAvailableInstruments() const { return mAvailableInstruments; }
    virtual bool MustValidateInstrument() const { return false; }
    // The command that opens the results screen of the kind.
    virtual int32_t GetResultScreenCommand() const = 0;
    // A new text the caller owns, or null.
    virtual String* GetReturnToCityString() const { return nullptr; }
    virtual bool AllowsReturningToStudio() const { return false; }
    virtual bool IsSongAMystery() const { return false; }
    virtual void ClearScore() = 0;
    virtual bool IsMultiplayerLiveSession() const { return false; }
    virtual bool IsCircuitSession() const { return false; }
    virtual bool IsQuickplaySession() const { return false; }

    TWTypes::SongId GetSongId() const { return mSongId; }
    void SetSuccess(bool success) { mSuccess = success; }
    UnlockedData& GetUnlockedData() { return mUnlocked; }
    const UnlockedData& GetUnlockedData() const { return mUnlocked; }
    void SetAvailableInstruments(int32_t mask) { mAvailableInstruments = mask; }

private:
    TWTypes::SongId mSongId = -1;
    int32_t mInstrument = -1;
    int32_t mDifficulty = -1;
    bool mSuccess = false;
    int32_t mAvailableInstruments = AvailableInstrument::kAll;
    UnlockedData mUnlocked;
};
