#pragma once

#include <cstdint>

#include "songs/HeldPackage.h"
#include "songs/IResource.h"
#include "songs/PackageIdsGenerated.h"

class CircuitCity;
class CircuitContext;
class EventInfoBuilder;

// The solo tour's data package (0x408081): a flat run of int32 entries read in order from
// entry 0 into the tour context, once. The run holds the mystery song count and the mystery
// songs (each added to the context's pool), the city count, and per city the total stars that
// open it, its event count and its events; per event its type (0 normal, 1 mystery), its id,
// the city stars that open it, its venue, a reserved value and, for a normal event only, its
// song.
//
// The rest of the game is sized for five cities of four events (the save record, the
// just-unlocked record), so FillContext checks the run as it reads it: an entry that is
// missing or not an int32, a count below 0 or above what the game holds (cities 0 to 5,
// events 0 to 4 per city, mystery songs no more than the entries left), an event type other
// than 0 and 1, an event id outside 0 to 3 or a song outside 0 to 255 stops the reading with
// false, and the context is left empty and not initialised. Main thread only.
class CircuitResource : public IResource {
public:
    static constexpr PackageId kPackageId = PackageIds::kTourData;

    CircuitResource();
    ~CircuitResource() override;

    void Load() override;
    bool IsLoaded() const override;
    // The data package cannot be had (refused, damaged or missing).
    bool HasLoadFailed() const override;
    void Unload() override;

    // The integer of the entry at the cursor; the cursor moves on. 0 for an entry that is
    // missing or not an int32, which marks the reading failed.
    int32_t GetIntValue();
    int32_t GetCursor() const { return mCursor; }

    // Reads the whole run into the context and marks it initialised; false on bad data.
    bool FillContext(CircuitContext& context);
    // One city record, one event record; false on bad data.
    bool LoadCity(CircuitContext& context);
    bool LoadEvent(CircuitContext& context, CircuitCity& city);

private:
    // A count read at the cursor within 0 to `most`; -1 (and the reading failed) otherwise.
    int32_t ReadCount(int32_t most);

    HeldPackage mPackage{kPackageId};
    int32_t mCursor = 0;
    bool mFailed = false;
    EventInfoBuilder* mBuilders[2];
};
