#pragma once

#include <cstdint>

class Viewport;

// The score shown on the head-up display. This form keeps the points last shown; the score
// text is not drawn yet. Main thread only.
class ScoreBox {
public:
    ScoreBox() = default;
    virtual ~ScoreBox() = default;
    ScoreBox(const ScoreBox&) = delete;
    ScoreBox& operator=(const ScoreBox&) = delete;

    void GetEntryPoints() {}
    void SetParentViewport(Viewport&) {}
    // Shows the points.
    void Update(int32_t points) { mPoints = points; }
    void Unload() {}
    int32_t GetShownPoints() const { return mPoints; }

private:
    int32_t mPoints = 0;
};
