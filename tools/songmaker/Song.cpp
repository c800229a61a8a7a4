/*
 * Names the parts, turns ticks into seconds through the tempo map, and keeps a name-ordered
 * registry of plan sources.
 */
#include "tools/songmaker/Song.h"

#include <map>

#include "tools/songmaker/SongPlan.h"

namespace songs {

const char* PartName(Part part) {
    static const char* const kNames[kPartCount] = {"guitar", "bass", "drums", "vocals", "keys"};
    return part >= 0 && part < kPartCount ? kNames[part] : "?";
}

double Song::Seconds(int32_t tick) const {
    double seconds = 0.0;
    int32_t at = 0;
    // Ticks before the first change use its bpm, or 120 with no changes. At 480 ticks a quarter
    // and 120 bpm, tick 960 is one second.
    double bpm = tempos.empty() ? 120.0 : tempos.front().bpm;
    for (const TempoChange& change : tempos) {
        // Changes at or after the requested tick do not count.
        if (change.tick >= tick) {
            break;
        }
        seconds += (change.tick - at) * 60.0 / (bpm * ticksPerQuarter);
        at = change.tick;
        bpm = change.bpm;
    }
    return seconds + (tick - at) * 60.0 / (bpm * ticksPerQuarter);
}

namespace {
std::map<std::string, SongPlanSource>& Registry() {
    // Built on first call, so registration also works during static initialisation.
    static std::map<std::string, SongPlanSource> registry;
    return registry;
}
} // namespace

void RegisterSongPlan(const char* name, SongPlanSource source) {
    // A second plan under the same name replaces the first.
    Registry()[name] = source;
}

std::vector<SongPlan> AllSongPlans() {
    std::vector<SongPlan> plans;
    // The map iterates in name order, so the plans come out sorted by name.
    for (const auto& [name, source] : Registry()) {
        plans.push_back(source());
    }
    return plans;
}

} // namespace songs
