/*
 * Turns a built-in song's chart into touch presses, then turns those presses into a timed script.
 * ChartPresses uses its own SongManager to load the song list and the song, decodes one
 * instrument's chart at one difficulty, maps each gem to a screen place and a finger, and unloads
 * the manager before returning. PartSteps pairs each press with a down step and an up step, ends a
 * press early when the same finger is needed again, and sorts all steps by time.
 */
#include "tests/support/BandRoad.h"

#include <algorithm>
#include <utility>

#include "songs/Event.h"
#include "songs/MidiDecoder.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "songs/TWTypes.h"

namespace test {

namespace {

// Where a finger plays a part: an instrument's four lanes on the strip at the bottom, the
// vocals' four pitch bands (low to high) on the left half.
constexpr int kLaneY = 400;
// Every vocal band shares one x. The y values run from 444 for the lowest band up to 258 for the
// highest, 62 pixels apart.
constexpr int kVocalBandX = 80;
constexpr int kVocalBandY[4] = {444, 382, 320, 258};
// A plain gem is held this long (song time).
constexpr int32_t kTapMs = 40;

} // namespace

std::vector<BandPress> ChartPresses(int32_t song, int32_t instrument, int32_t difficulty,
                                    int32_t& duration) {
    std::vector<BandPress> presses;
    SongManager manager;
    // Reset first, so a song that fails to load reports a duration of 0 with no presses.
    duration = 0;
    manager.UpdateSongList();
    if (manager.InitSong(song, instrument)) {
        const Song* data = manager.GetSong(song);
        SongData chart;
        chart.SetupSongData(instrument, difficulty);
        // BuildTargets fills `chart` with the gems, and its return value is taken as the duration.
        duration =
            MidiDecoder::BuildTargets(data->GetMidiBuffer(), data->GetMidiBufferSize(), chart);
        for (int32_t i = 0; i < chart.GetGemCount(); ++i) {
            const GemEvent* gem = chart.GetGemsArray()[i];
            BandPress press;
            press.start = gem->GetStartTime();
            // A short gem is held for at least kTapMs: a gem of length 0 at 1000 becomes a press
            // from 1000 to 1040.
            press.end = press.start + std::max(gem->GetLength(), kTapMs);
            if (instrument == TWTypes::kVocals) {
                const auto* cue = static_cast<const VocalGemEvent*>(gem);
                // A clap goes to the lowest band. Otherwise the band is the track minus 124,
                // clamped to 0..3: track 126 gives band 2 (y 320, finger 3), and any track below
                // 124 gives band 0.
                const int band = cue->IsVocalClap() ? 0 : std::clamp(cue->GetTrack() - 124, 0, 3);
                press.x = kVocalBandX;
                press.y = kVocalBandY[band];
                press.finger = band + 1;
            } else {
                // The lane is the gem value clamped to 0..3; lane 2, for example, is pressed at x
                // 200 with finger 3.
                const int lane = std::clamp(gem->GetValue(), 0, 3);
                press.x = 40 + 80 * lane;
                press.y = kLaneY;
                press.finger = lane + 1;
            }
            presses.push_back(press);
        }
    }
    // Runs on both paths, whether the song loaded or not.
    manager.Unload();
    return presses;
}

std::string PartSteps(const std::vector<BandPress>& part, int32_t leadMs) {
    std::vector<std::pair<int32_t, std::string>> steps; // by song time, ups first at a tie
    const auto step = [](const char* phase, int32_t at, const BandPress& press) {
        return "@" + std::to_string(at) + " " + phase + " " + std::to_string(press.x) + " " +
               std::to_string(press.y) + " " + std::to_string(press.finger) + "\n";
    };
    for (size_t n = 0; n < part.size(); ++n) {
        const BandPress& press = part[n];
        const int32_t down = press.start - leadMs;
        int32_t up = press.end;
        // Only the nearest later press by the same finger matters. If that press's down comes
        // before this gem's end, the up moves to that time, so the finger lifts before it presses
        // again.
        for (size_t next = n + 1; next < part.size(); ++next) {
            if (part[next].finger == press.finger) {
                up = std::min(up, part[next].start - leadMs);
                break;
            }
        }
        // Keys double the time and add 1 for downs, so an up and a down both at 500 get 1000 and
        // 1001 and the up sorts first. stable_sort keeps the part's own order among steps with
        // equal keys.
        steps.emplace_back(2 * down + 1, step("down", down, press));
        steps.emplace_back(2 * up, step("up", up, press));
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& s : steps) {
        text += s.second;
    }
    return text;
}

} // namespace test
