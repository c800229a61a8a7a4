#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "songs/PackageIdsGenerated.h"

class GroupNode;
class Texture;
class TimeSystem;
class TranslationNode;

// The band's overdrive multiplier banner of a live band: 2, 4, 6 or 8 bring in that banner
// (index 0 to 3), which flashes for 800 ms (its texture's filtering switched on from 233 ms,
// then alternating every tick from 533 ms) and stays shown; any other value hides every
// banner. The nodes come from the HUD package; without it the same states run undrawn.
// Main thread only.
class BandScoreMultiplier : public TimeControlled {
public:
    static constexpr int32_t kPackage = PackageIds::kBandMultiplier;
    static constexpr int32_t kBanners = 4;
    static constexpr int32_t kFlashMs = 800;

    BandScoreMultiplier() = default;
    ~BandScoreMultiplier() override;
    BandScoreMultiplier(const BandScoreMultiplier&) = delete;
    BandScoreMultiplier& operator=(const BandScoreMultiplier&) = delete;

    void GetEntryPoints();
    void SetParentSceneGraph(GroupNode* parent);
    void Initialize() {}
    void Update(int32_t multiplier);
    void OnTime(int32_t total, int32_t dt) override;
    void Reset() { Update(1); }
    void Unload();

    // The multiplier whose banner shows (1 when none).
    int32_t GetShownMultiplier() const { return mShown; }
    bool IsFlashing() const { return mFlashing; }
    // The banner texture's filtering as last set (0 nearest, 1 linear).
    int32_t GetFiltering() const { return mFiltering; }

private:
    void StartAnim(int32_t index);
    void StopAll();
    void SetFiltering(int32_t filtering);

    GroupNode* mGroup = nullptr;
    Texture* mTexture = nullptr;
    TimeSystem* mAnimations[kBanners] = {};
    TranslationNode* mBanners[kBanners] = {};
    bool mFlashing = false;
    int32_t mElapsed = 0;
    int32_t mShown = 1;
    int32_t mFiltering = 0;
};
