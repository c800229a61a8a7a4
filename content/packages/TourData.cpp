// Package 0x408081: the solo tour, a flat run of int32 entries read in order from entry 0:
// the mystery song count and the mystery songs, the city count, then per city the total stars
// that open it and its event count, and per event its type (0 normal, 1 mystery), its id (its
// place in the city), the city stars that open it, its venue, a reserved 0 and, for a normal
// event only, its song.
//
// Five cities of four gigs each. The built-in songs 0 and 1 alternate on the normal gigs;
// song 2 is the mystery song, won at the last gig of the third city.

#include <vector>

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int kCities = 5;
constexpr int kEventsPerCity = 4;
// Total stars that open each city (a city's four gigs give at most 20).
constexpr int kCityStars[kCities] = {0, 8, 20, 35, 50};
// Stars of its own city that open each gig.
constexpr int kEventStars[kEventsPerCity] = {0, 0, 3, 6};
constexpr int kMysteryCity = 2;
constexpr int kMysteryEvent = 3;
constexpr int kMysterySong = 2;

} // namespace

TARNWICK_PACKAGE(tour_data) {
    std::vector<int32_t> values = {1, kMysterySong, kCities};
    for (int c = 0; c < kCities; ++c) {
        values.insert(values.end(), {kCityStars[c], kEventsPerCity});
        for (int e = 0; e < kEventsPerCity; ++e) {
            const bool mystery = c == kMysteryCity && e == kMysteryEvent;
            const int venue = (c + e) % 3;
            values.insert(values.end(), {mystery ? 1 : 0, e, kEventStars[e], venue, 0});
            if (!mystery) {
                values.push_back((c + e) % 2);
            }
        }
    }
    Description p("tour-data", packages::kTourData);
    for (int32_t v : values) {
        p.Add(Int(v));
    }
    return p;
}
