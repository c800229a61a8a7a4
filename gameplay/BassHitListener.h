#pragma once

#include "gameplay/HitListener.h"

// The bass player's score: base multiplier up to 6, the bass star table.
class BassHitListener : public HitListener {
public:
    using HitListener::HitListener;

    int32_t GetSuccessHitCount() const override { return GemHitCount(); }
    int32_t GetSongSuccessPercent() const override { return SongSuccessPercent(); }
    int32_t GetGemSuccessPercent(int32_t gemCount) const override {
        return GemSuccessPercent(gemCount);
    }
    int32_t GetMaxMultiplier() const override { return 6; }
    int32_t GetRequiredRatio(TWTypes::ScoreStar star) const override {
        return RequiredRatio(star, TWTypes::kBass);
    }
};
