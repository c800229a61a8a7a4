#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "songs/MidiDecoder.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"
#include "tests/support/SmfWriter.h"

// Vocal charts for the tests, written as real MIDI files (one tick a millisecond at 120 beats a
// minute) and decoded by the chart decoder: cues on the four easy vocal notes, claps on note
// 96, tempo changes and overdrive phrases where the test asks.
namespace vocaltest {

constexpr int32_t kClap = 96;

struct Gem {
    int32_t start;
    int32_t length; // 0: a cue without body (the note lasts 1 ms); claps ignore it
    int32_t track;  // 124..127 or kClap
};
struct TempoChange {
    int32_t time;
    int32_t microsecondsPerQuarter;
};

inline std::vector<uint8_t>
VocalChart(const std::vector<Gem>& gems, const std::vector<TempoChange>& tempos = {{0, 500000}},
           const std::vector<std::pair<int32_t, int32_t>>& overdrive = {}) {
    struct Ev {
        int32_t time;
        int order; // tempo first, then note-offs, then note-ons
        int kind;  // 0 tempo, 1 off, 2 on
        int32_t value;
    };
    std::vector<Ev> events;
    for (const TempoChange& t : tempos) {
        events.push_back({t.time, 0, 0, t.microsecondsPerQuarter});
    }
    for (const Gem& g : gems) {
        const int note = g.track == kClap ? kClap : 60 + (g.track - 124);
        const int32_t end = g.start + (g.track == kClap || g.length <= 0 ? 1 : g.length);
        events.push_back({g.start, 2, 2, note});
        events.push_back({end, 1, 1, note});
    }
    for (const auto& [start, end] : overdrive) {
        events.push_back({start, 2, 2, 116});
        events.push_back({end, 1, 1, 116});
    }
    std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    // 500 ticks a quarter: a tick is a millisecond at 120 beats a minute; after a tempo change
    // the times are converted through the tempo map (rounded to whole ticks).
    const auto ticksAt = [&tempos](int32_t ms) {
        double ticks = 0;
        for (size_t i = 0; i < tempos.size() && tempos[i].time < ms; ++i) {
            const int32_t end = i + 1 < tempos.size() ? std::min(ms, tempos[i + 1].time) : ms;
            ticks += (end - tempos[i].time) * 500000.0 / tempos[i].microsecondsPerQuarter;
        }
        return static_cast<int64_t>(ticks + 0.5);
    };
    SmfWriter w(500);
    int64_t now = 0;
    for (const Ev& e : events) {
        const int64_t at = ticksAt(e.time);
        const auto delta = static_cast<uint32_t>(at - now);
        now = at;
        if (e.kind == 0) {
            w.Tempo(delta, static_cast<uint32_t>(e.value));
        } else if (e.kind == 2) {
            w.NoteOn(delta, 3, e.value);
        } else {
            w.NoteOff(delta, 3, e.value);
        }
    }
    return w.Finish();
}

// A decoded easy vocal chart.
inline void Decode(const std::vector<uint8_t>& bytes, SongData& chart) {
    chart.SetupSongData(TWTypes::kVocals, TWTypes::kEasy);
    MidiDecoder::BuildTargets(reinterpret_cast<const signed char*>(bytes.data()),
                              static_cast<int32_t>(bytes.size()), chart);
}

} // namespace vocaltest
