#pragma once

#include <cstdint>

class GroupNode;

// The band's overdrive multiplier banner of a live band. This form keeps the multiplier last
// shown (1 when none); the banner is not drawn yet. Main thread only.
class BandScoreMultiplier {
public:
    BandScoreMultiplier() = default;
    virtual ~BandScoreMultiplier() = default;
    BandScoreMultiplier(const BandScoreMultiplier&) = delete;
    BandScoreMultiplier& operator=(const BandScoreMultiplier&) = delete;

    void GetEntryPoints() {}
    void SetParentSceneGraph(GroupNode*) {}
    void Initialize() {}
    // 2, 4, 6 or 8 show that banner; any other value shows none.
    void Update(int32_t multiplier) {
        mShown = multiplier == 2 || multiplier == 4 || multiplier == 6 || multiplier == 8
                     ? multiplier
                     : 1;
    }
    void Reset() { mShown = 1; }
    void Unload() { mShown = 1; }
    int32_t GetShownMultiplier() const { return mShown; }

private:
    int32_t mShown = 1;
};
