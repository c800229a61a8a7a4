#pragma once

#include "gameplay/HitListener.h"

// The score of one instrument's player: the shared rules with that instrument's largest base
// multiplier and its star table. The four players' listeners differ in nothing else.
template <TWTypes::Instruments kInstrument, int32_t kMaxMultiplier>
class InstrumentHitListener : public HitListener {
public:
    using HitListener::HitListener;

    int32_t GetSuccessHitCount() const override { return GemHitCount(); }
    int32_t GetSongSuccessPercent() const override { return SongSuccessPercent(); }
    int32_t GetGemSuccessPercent(int32_t gemCount) const override {
        return GemSuccessPercent(gemCount);
    }
    int32_t GetMaxMultiplier() const override { return kMaxMultiplier; }
    int32_t GetRequiredRatio(TWTypes::ScoreStar star) const override {
        return RequiredRatio(star, kInstrument);
    }
};

// Base multiplier up to 4 for guitar, drums and vocals, up to 6 for bass.
using GuitarHitListener = InstrumentHitListener<TWTypes::kGuitar, 4>;
using BassHitListener = InstrumentHitListener<TWTypes::kBass, 6>;
using DrumsHitListener = InstrumentHitListener<TWTypes::kDrums, 4>;
using VocalsHitListener = InstrumentHitListener<TWTypes::kVocals, 4>;
