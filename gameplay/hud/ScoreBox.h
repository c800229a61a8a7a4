#pragma once

#include <cstdint>

#include "songs/PackageIdsGenerated.h"

class Text;
class Viewport;

// The score shown on the head-up display: the points as digits grouped by three with the
// separator of the game language, in the score text of the score box package (entry 0 the
// viewport, entry 1 the text). The caption buffer holds 14 units and is never written past,
// so 10,000,000 points and more show whole. Without the package the caption is kept but not
// shown. Main thread only.
class ScoreBox {
public:
    static constexpr int32_t kPackage = PackageIds::kScoreBox;
    static constexpr int32_t kCaptionUnits = 14;

    ScoreBox() = default;
    virtual ~ScoreBox() = default;
    ScoreBox(const ScoreBox&) = delete;
    ScoreBox& operator=(const ScoreBox&) = delete;

    void GetEntryPoints();
    void SetParentViewport(Viewport& parent);
    // Shows the points.
    void Update(int32_t points);
    void Unload();

    int32_t GetShownPoints() const { return mPoints; }
    // The caption last written (zero-terminated).
    const char16_t* GetCaption() const { return mCaption; }
    Viewport* GetScoreViewport() const { return mViewport; }

private:
    Viewport* mViewport = nullptr;
    Text* mText = nullptr;
    char16_t mCaption[kCaptionUnits] = {};
    int32_t mPoints = 0;
};
