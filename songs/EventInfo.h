#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

class SongPool;

// What the tour data says of one gig: its id (its place in its city), the stars of its city
// that open it, its venue and its song. A normal event plays its own song (type 0); a mystery
// event (type 1, MysteryEventInfo) draws its song from the tour's pool of mystery songs.
class EventInfo {
public:
    EventInfo() = default;
    virtual ~EventInfo() = default;
    EventInfo(const EventInfo&) = delete;
    EventInfo& operator=(const EventInfo&) = delete;

    virtual int32_t GetType() const { return CircuitTypes::kNormalEvent; }
    virtual TWTypes::SongId GetSongId() const { return mSongId; }

    static bool IsNormalInfo(const EventInfo& info) {
        return info.GetType() == CircuitTypes::kNormalEvent;
    }
    static bool IsMysteryInfo(const EventInfo& info) {
        return info.GetType() == CircuitTypes::kMysteryEvent;
    }

    void SetSongId(TWTypes::SongId song) { mSongId = song; }
    TWTypes::Venues GetVenue() const { return mVenue; }
    void SetVenue(TWTypes::Venues venue) { mVenue = venue; }
    CircuitTypes::Events GetEventId() const { return mEventId; }
    void SetEventId(CircuitTypes::Events id) { mEventId = id; }
    int32_t GetStarsRequired() const { return mStarsRequired; }
    void SetStarsRequired(int32_t stars) { mStarsRequired = stars; }

private:
    TWTypes::SongId mSongId = -1;
    TWTypes::Venues mVenue = -1;
    CircuitTypes::Events mEventId = -1;
    int32_t mStarsRequired = 0;
};

// A mystery gig: its song is drawn from the pool of mystery songs not yet won, a fresh draw
// (the pool's entry at VnMath::Rand(false) mod the pool's count) on every query; -1 when every
// mystery song has been won and the pool is empty.
class MysteryEventInfo : public EventInfo {
public:
    explicit MysteryEventInfo(const SongPool& pool) : mPool(pool) {}

    int32_t GetType() const override { return CircuitTypes::kMysteryEvent; }
    TWTypes::SongId GetSongId() const override;

private:
    const SongPool& mPool;
};
