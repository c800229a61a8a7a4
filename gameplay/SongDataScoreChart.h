#pragma once

#include "game/TWUtils.h"
#include "songs/SongData.h"

// A decoded chart seen as what the base score reads of it: its part's instrument (from its
// MIDI channel), its gems in chart order and its note lengths.
class SongDataScoreChart : public BaseScoreChart {
public:
    explicit SongDataScoreChart(const SongData& chart) : mChart(chart) {}

    int32_t GetInstrument() const override;
    int32_t GetGemCount() const override { return mChart.GetGemCount(); }
    int32_t GetGemStartTime(int32_t index) const override;
    int32_t GetGemLength(int32_t index) const override;
    bool IsVocalClap(int32_t index) const override;
    int32_t Get16thNoteDuration(int32_t timeMs) const override {
        return mChart.Get16thNoteDuration(timeMs);
    }
    int32_t Get8thNoteDuration(int32_t timeMs) const override {
        return mChart.Get8thNoteDuration(timeMs);
    }

private:
    const SongData& mChart;
};
