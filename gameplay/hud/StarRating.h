#pragma once

#include <cstdint>

class GroupNode;

// The five stars of the head-up display. This form keeps how many stars are shown and the
// tenths of progress towards the next one; the stars are not drawn yet. Main thread only.
class StarRating {
public:
    static constexpr int32_t kStarCount = 5;

    StarRating() = default;
    virtual ~StarRating() = default;
    StarRating(const StarRating&) = delete;
    StarRating& operator=(const StarRating&) = delete;

    void GetEntryPoints() {}
    void SetParentSceneGraph(GroupNode*) {}
    void Initialize() {}
    // One star more, never more than five.
    void AddStar() {
        if (mStarsShown < kStarCount) {
            ++mStarsShown;
            mProgress = 0;
        }
    }
    void UpdateProgressionStar(int32_t tenths) { mProgress = tenths; }
    void ResetStars() {}
    void Unload() {}
    int32_t GetStarsShown() const { return mStarsShown; }
    int32_t GetProgress() const { return mProgress; }

private:
    int32_t mStarsShown = 0;
    int32_t mProgress = 0;
};
