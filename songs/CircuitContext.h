#pragma once

#include <cstdint>

#include "songs/TWArray.h"
#include "songs/TWTypes.h"

class CircuitCity;
class CircuitEvent;
class FileSegmentStream;
class SongPool;
class UnlockedData;

// The solo tour's state: its cities (owned, in tour order), the pool of mystery songs not yet
// won (capacity 5, growing by 5) and whether the tour data has been read. A city opens once
// the tour's total stars reach its required stars; a gig opens once its city is open and the
// city's stars reach the gig's stars required.
//
// The progress record (save segment 6) is every gig's 20-byte record, city by city, gig by
// gig. Reading a valid record first resets the tour (so songs won in this run go back to the
// pool), then takes the records, each won mystery song leaving the pool. A record in which
// every gig's played song reads 0 was never written by the tour (normal gigs keep none): it is
// taken as blank and the tour stays reset, its pool untouched. Main thread only.
class CircuitContext {
public:
    static constexpr int32_t kPoolCapacity = 5;
    static constexpr int32_t kPoolGrowthStep = 5;

    CircuitContext();
    virtual ~CircuitContext();
    CircuitContext(const CircuitContext&) = delete;
    CircuitContext& operator=(const CircuitContext&) = delete;

    bool IsInitialized() const { return mInitialized; }
    void SetInitialized(bool initialized) { mInitialized = initialized; }
    // No cities, an empty pool, not initialised.
    void Clear();

    // The city at an index, or null.
    CircuitCity* GetCity(CircuitTypes::Cities city) const;
    int32_t GetCityCount() const { return mCities.GetCount(); }
    // Appends a city (owned from now on).
    void AddCity(CircuitCity* city) { mCities.Add(city); }
    // The city's gig with that id, or null.
    CircuitEvent* GetEvent(CircuitTypes::Cities city, CircuitTypes::Events event) const;
    // The city holding the gig, or null.
    CircuitCity* GetCityOf(const CircuitEvent& event) const;
    SongPool& GetMysterySongPool() const { return *mPool; }

    int32_t GetTotalStars() const;
    bool CityHasIncompleteEvent(CircuitTypes::Cities city) const;
    bool IsUnlocked(const CircuitCity& city) const;
    bool IsUnlocked(const CircuitEvent& event) const;
    // Gigs over all cities, and those with at least one star.
    int32_t GetEventCount() const;
    int32_t GetCompletedEventCount() const;
    // The sum over every gig of its best fans on the four instruments.
    int32_t GetFans() const;
    // Marks the cities a gain of stars opens: with T the total now, every city i whose
    // required stars R lie in (T, T + gain] is just unlocked.
    void UnlockCities(UnlockedData& record, int32_t gain) const;
    // Every city's song locks from its gigs (see CircuitCity::UpdateSongStatus).
    void UpdateSongStatus() const;
    // Whether a normal gig of the song is open by its city's stars (the test the song locks
    // use, the city's own opening not checked).
    bool HasOpenGigWithSong(TWTypes::SongId song) const;

    // Every gig back to no result; won mystery songs back into the pool.
    void Reset();
    void Write(FileSegmentStream& segment) const;
    void Read(FileSegmentStream& segment);

private:
    // Whether the record at the segment's cursor is the blank one (see above).
    bool IsBlankRecord(const FileSegmentStream& segment) const;

    SongPool* mPool;
    TWArray<CircuitCity> mCities;
    bool mInitialized = false;
};
