#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

class CircuitContext;
class CircuitSession;
class EventInfo;
class FileSegmentStream;
class String;

// One gig of the solo tour and the player's best result on it: stars (0 to 5), the difficulty
// of the best result, the best fans on each instrument, whether it was ever attempted, and,
// for a mystery gig, the song it was first won with (which it keeps from then on: it is no
// longer a mystery). The description (id, stars required, venue, song) is its EventInfo,
// owned.
//
// Its save record is 20 bytes: the played song (one byte: 0xFF none, else the song id 0 to
// 254; 255 cannot be kept and reads back as none), the stars (a byte), the fans on guitar,
// bass, drums and vocals (big-endian longs), the new flag and the difficulty (a byte). Read
// takes stars outside 0 to 5 as 0, a difficulty outside 0 to 2 as none, negative fans as 0,
// and a played song only for a mystery gig and only while the mystery pool holds it; the won
// song then leaves the pool.
// Main thread only.
class CircuitEvent {
public:
    static constexpr int32_t kRecordSize = 20;

    explicit CircuitEvent(CircuitContext& context) : mContext(context) {}
    virtual ~CircuitEvent();
    CircuitEvent(const CircuitEvent&) = delete;
    CircuitEvent& operator=(const CircuitEvent&) = delete;

    // Takes the description (owned from now on).
    void SetInfo(EventInfo* info);
    const EventInfo* GetInfo() const { return mInfo; }

    // From the description (-1, 0, -1 without one).
    CircuitTypes::Events GetEventId() const;
    int32_t GetStarsRequired() const;
    TWTypes::Venues GetVenue() const;
    // The song the gig was won with, else the description's (for a mystery a fresh draw).
    TWTypes::SongId GetSongId() const;
    TWTypes::SongId GetPlayedSong() const { return mPlayedSong; }

    int32_t GetStars() const { return mStars; }
    int32_t GetDifficulty() const { return mDifficulty; }
    // The best fans on an instrument (0 outside 0 to 3).
    int32_t GetFans(int32_t instrument) const;
    bool IsNew() const { return mNew; }
    bool IsCompleted() const { return mStars != 0; }
    // A mystery description and no stars yet.
    bool IsMystery() const;
    bool IsUnlocked() const;
    void OnAttempt() { mNew = false; }

    // What the event list sends when the gig is chosen: 138 while it is not open, 89 for an
    // unwon mystery, 88 otherwise.
    int32_t GetCommand() const;
    // New texts the caller owns: the song's title (for an unwon mystery, the mystery caption,
    // menu text 78), and the song's band (empty for an unwon mystery).
    String* GetFirstDescriptionString() const;
    String* GetSecondDescriptionString() const;
    // Locks or unlocks a normal gig's song in the catalogue; a mystery gig does nothing.
    void UpdateSongStatus(bool locked) const;

    // Records a passed result of the session (see the tour's rules).
    void Update(const CircuitSession& session);
    void OnMysterySongSuccess(const CircuitSession& session);
    // No result: a mystery's won song goes back at the end of the mystery pool.
    void Reset();
    // The developer cheat's completion: five stars; an unwon mystery gig first draws its song,
    // which leaves the mystery pool and becomes the gig's own. Answers the song drawn, -1 when
    // none was (not a mystery, already won, or an empty pool).
    TWTypes::SongId CompleteWithFiveStars();
    void Write(FileSegmentStream& segment) const;
    void Read(FileSegmentStream& segment);

private:
    CircuitContext& mContext;
    EventInfo* mInfo = nullptr;
    TWTypes::SongId mPlayedSong = -1;
    int32_t mStars = 0;
    int32_t mDifficulty = -1;
    int32_t mFans[TWTypes::kInstrumentCount] = {};
    bool mNew = true;
};
