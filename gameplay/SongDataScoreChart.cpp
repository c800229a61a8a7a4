/*
 * Answers the base score's questions from the chart: the instrument comes from its MIDI channel,
 * and gem start times, lengths and vocal claps are read by index from the gem array.
 */
#include "gameplay/SongDataScoreChart.h"

#include "songs/Event.h"

int32_t SongDataScoreChart::GetInstrument() const {
    switch (mChart.GetMidiChannel()) {
    case SongData::kGuitarChannel:
        return TWTypes::kGuitar;
    case SongData::kBassChannel:
        return TWTypes::kBass;
    case SongData::kDrumsChannel:
        return TWTypes::kDrums;
    case SongData::kVocalsChannel:
        return TWTypes::kVocals;
    default:
        return -1;
    }
}

int32_t SongDataScoreChart::GetGemStartTime(int32_t index) const {
    return mChart.GetGemsArray()[index]->GetStartTime();
}

int32_t SongDataScoreChart::GetGemLength(int32_t index) const {
    return mChart.GetGemsArray()[index]->GetLength();
}

bool SongDataScoreChart::IsVocalClap(int32_t index) const {
    const GemEvent* gem = mChart.GetGemsArray()[index];
    // Clap values count only on the vocal part, so another instrument's gem with the same value is
    // not a clap.
    return GetInstrument() == TWTypes::kVocals && gem->GetValue() == VocalGemEvent::kClap;
}
