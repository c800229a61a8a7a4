#pragma once

#include <cstdint>

#include "songs/TWArray.h"
#include "songs/TWTypes.h"

class CircuitContext;
class CircuitEvent;
class FileSegmentStream;
class UnlockedData;

// A city of the solo tour: its gigs (owned, in their order) and the total tour stars that open
// it. A gig of the city opens once the city's own stars reach the gig's stars required; Reset,
// Write and Read do the same to every gig in order. Main thread only.
class CircuitCity {
public:
    explicit CircuitCity(CircuitContext& context) : mContext(context) {}
    virtual ~CircuitCity();
    CircuitCity(const CircuitCity&) = delete;
    CircuitCity& operator=(const CircuitCity&) = delete;

    int32_t GetRequiredStars() const { return mRequiredStars; }
    void SetRequiredStars(int32_t stars) { mRequiredStars = stars; }
    const TWArray<CircuitEvent>& GetEventList() const { return mEvents; }
    int32_t GetEventCount() const { return mEvents.GetCount(); }
    // Appends a gig (owned from now on).
    void AddEvent(CircuitEvent* event) { mEvents.Add(event); }
    // The gig at a place of the list, or null.
    CircuitEvent* GetEventAt(int32_t index) const;
    // The gig whose description carries that id, or null.
    CircuitEvent* GetEvent(CircuitTypes::Events id) const;
    bool Contains(const CircuitEvent& event) const;

    // The sum of the gigs' stars, and 5 per gig.
    int32_t GetStars() const;
    int32_t GetMaxStars() const { return TWTypes::kMaxStars * GetEventCount(); }
    // The tour's test for this city: its total stars reach the required stars.
    bool IsUnlocked() const;
    // The city's stars reach the gig's stars required (the city's own opening not checked).
    bool IsUnlocked(const CircuitEvent& event) const;
    bool HasIncompleteEvent() const;
    // The city is open and none of its open gigs has been attempted.
    bool IsNew() const;
    // Marks the gigs a gain of stars opens: with S the city's stars now, every gig at place i
    // whose stars required R lie in (S, S + gain] is just unlocked (city id, i).
    void UnlockEvents(CircuitTypes::Cities cityId, UnlockedData& record, int32_t gain) const;
    // Locks each normal gig's song while the gig is not open, unlocks it once it is. A song
    // that is also the song of an open gig elsewhere in the tour stays unlocked.
    void UpdateSongStatus() const;
    // The sum of every gig's best fans on the four instruments.
    int32_t GetFans() const;

    void Reset();
    void Write(FileSegmentStream& segment) const;
    void Read(FileSegmentStream& segment);

private:
    CircuitContext& mContext;
    TWArray<CircuitEvent> mEvents;
    int32_t mRequiredStars = 0;
};
