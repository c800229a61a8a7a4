/*
 * Keeps the solo tour's cities and its mystery song pool, and answers tour-wide questions by
 * summing or searching over the cities in tour order. Opening works on two levels: a city opens on
 * the total stars of every city, and a gig opens on its own city's stars. IsUnlocked for a gig
 * joins the two through GetCityOf. The save record is the cities' records back to back. Read
 * resets first, then either stops at a blank record or passes the segment to each city in the same
 * order Write used, so both must see the same cities and gigs.
 */
#include "songs/CircuitContext.h"

#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/EventInfo.h"
#include "songs/FileSegmentStream.h"
#include "songs/SongPool.h"
#include "songs/UnlockedData.h"

CircuitContext::CircuitContext() : mPool(new SongPool(kPoolCapacity, kPoolGrowthStep)) {}

CircuitContext::~CircuitContext() {
    mCities.FreeMemory();
    delete mPool;
}

// The pool is replaced by a new empty one, so a failed load leaves no cities and no mystery songs
// behind.
void CircuitContext::Clear() {
    mCities.FreeMemory();
    delete mPool;
    mPool = new SongPool(kPoolCapacity, kPoolGrowthStep);
    mInitialized = false;
}

CircuitCity* CircuitContext::GetCity(CircuitTypes::Cities city) const {
    // Ids below 0, such as the -1 of a session with nothing chosen, and ids past the loaded cities
    // give null rather than an index outside the array.
    return city >= 0 && city < mCities.GetCount() ? mCities[city] : nullptr;
}

CircuitEvent* CircuitContext::GetEvent(CircuitTypes::Cities city,
                                       CircuitTypes::Events event) const {
    const CircuitCity* c = GetCity(city);
    return c != nullptr ? c->GetEvent(event) : nullptr;
}

// Linear search that returns the first city whose Contains accepts the gig. A gig in no city gives
// null, which makes IsUnlocked for that gig false.
CircuitCity* CircuitContext::GetCityOf(const CircuitEvent& event) const {
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        if (mCities[i]->Contains(event)) {
            return mCities[i];
        }
    }
    return nullptr;
}

int32_t CircuitContext::GetTotalStars() const {
    int32_t stars = 0;
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        stars += mCities[i]->GetStars();
    }
    return stars;
}

bool CircuitContext::CityHasIncompleteEvent(CircuitTypes::Cities city) const {
    const CircuitCity* c = GetCity(city);
    return c != nullptr && c->HasIncompleteEvent();
}

bool CircuitContext::IsUnlocked(const CircuitCity& city) const {
    // The total includes this city's own stars.
    return GetTotalStars() >= city.GetRequiredStars();
}

bool CircuitContext::IsUnlocked(const CircuitEvent& event) const {
    const CircuitCity* city = GetCityOf(event);
    // Both tests are needed. A gig with stars required 0 in a city the tour total has not opened
    // stays locked.
    return city != nullptr && IsUnlocked(*city) && city->IsUnlocked(event);
}

int32_t CircuitContext::GetEventCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        count += mCities[i]->GetEventCount();
    }
    return count;
}

int32_t CircuitContext::GetCompletedEventCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        for (int32_t e = 0; e < mCities[i]->GetEventCount(); ++e) {
            // A gig counts as completed once it has at least one star.
            count += mCities[i]->GetEventAt(e)->IsCompleted() ? 1 : 0;
        }
    }
    return count;
}

int32_t CircuitContext::GetFans() const {
    // The sum is taken in 64 bits and clamped, so large fan counts cannot wrap. For example, two
    // cities of 1,500,000,000 fans each give 2147483647.
    int64_t fans = 0;
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        fans += mCities[i]->GetFans();
    }
    return fans > INT32_MAX ? INT32_MAX : static_cast<int32_t>(fans);
}

// The total is read before the gain is stored, so this must run first. Once the gain is stored the
// total reaches every required value it covers, and nothing is marked. For example, with a total
// of 10 and a gain of 3, a city requiring 12 is marked (10 < 12 <= 13), but one requiring 10 is
// not.
void CircuitContext::UnlockCities(UnlockedData& record, int32_t gain) const {
    const int32_t total = GetTotalStars();
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        const int32_t required = mCities[i]->GetRequiredStars();
        if (total < required && required <= total + gain) {
            record.SetUnlockNewCity(true, i);
        }
    }
}

bool CircuitContext::HasOpenGigWithSong(TWTypes::SongId song) const {
    // An invalid song id answers false without scanning the cities.
    if (!TWTypes::IsValidSong(song)) {
        return false;
    }
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        const CircuitCity& city = *mCities[i];
        for (int32_t e = 0; e < city.GetEventCount(); ++e) {
            const CircuitEvent& event = *city.GetEventAt(e);
            const EventInfo* info = event.GetInfo();
            if (info != nullptr && EventInfo::IsNormalInfo(*info) && info->GetSongId() == song &&
                city.IsUnlocked(event)) {
                return true;
            }
        }
    }
    return false;
}

void CircuitContext::UpdateSongStatus() const {
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        mCities[i]->UpdateSongStatus();
    }
}

void CircuitContext::Reset() {
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        mCities[i]->Reset();
    }
}

void CircuitContext::Write(FileSegmentStream& segment) const {
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        mCities[i]->Write(segment);
    }
}

// Only the first byte of each gig's 20-byte record, its played song, is checked. A tour with no
// gigs, or a segment too short to hold every gig's record, is not blank and is read normally. For
// example, with 20 gigs and the cursor at 0, the bytes at 0, 20, ... 380 must all be 0.
bool CircuitContext::IsBlankRecord(const FileSegmentStream& segment) const {
    const int32_t events = GetEventCount();
    const int32_t start = segment.GetCursor();
    if (events == 0 || start + events * CircuitEvent::kRecordSize > segment.GetBodySize()) {
        return false;
    }
    for (int32_t e = 0; e < events; ++e) {
        if (segment.GetBody()[start + e * CircuitEvent::kRecordSize] != 0) {
            return false;
        }
    }
    return true;
}

void CircuitContext::Read(FileSegmentStream& segment) {
    // An invalid segment leaves the tour as it stands, without even a reset.
    if (!segment.HasValidData()) {
        return;
    }
    // The reset puts every won mystery song back in the pool, so each gig's Read can find its song
    // there and take it again. Without it, a song still held from this run would fail the pool
    // check and be dropped.
    Reset();
    if (IsBlankRecord(segment)) {
        return;
    }
    for (int32_t i = 0; i < mCities.GetCount(); ++i) {
        mCities[i]->Read(segment);
    }
}
