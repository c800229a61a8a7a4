// Feeds arbitrary bytes to the chart decoder. The first byte chooses the part (instrument =
// byte mod 4) and the difficulty ((byte / 4) mod 3); the rest is the chart, copied into a
// buffer of exactly its size so any read past it is caught. The decoded chart is then
// queried as the gameplay does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "songs/MidiDecoder.h"
#include "songs/SongData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int32_t instrument = data[0] % 4;
    const int32_t difficulty = (data[0] / 4) % 3;
    std::vector<signed char> chart(data + 1, data + size);
    SongData song;
    song.SetupSongData(instrument, difficulty);
    const int32_t duration = MidiDecoder::BuildTargets(chart.empty() ? nullptr : chart.data(),
                                                       static_cast<int32_t>(chart.size()), song);
    for (int32_t t : {-1, 0, duration / 2, duration, duration + 1}) {
        song.Get4thNoteDuration(t);
        song.Get16thNoteDuration(t);
        song.GetBPS(t);
        song.GetBeatsPerMeasure(t);
        song.GetCurrentBackground(t);
        song.GetNextBackgroundEventTime(t);
        song.GetSoloEvent(t);
    }
    for (int32_t i = 0; i < song.GetGemCount(); ++i) {
        const GemEvent* gem = song.GetGemsArray()[i];
        gem->GetLength();
        song.IsInSoloInterval(gem);
        song.IsInOverdriveInterval(gem);
        song.IsInForceHoPoInterval(gem);
    }
    song.GetHighwayAnimSyncTime();
    return 0;
}
