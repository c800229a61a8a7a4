#pragma once

#include <cstdint>

// The touch side of the GL view: gives each OS touch a stable pen index for its whole
// stroke and posts pen events. A touch that begins while every pen is in use gets no pen,
// and its moves and end are ignored.
class TouchView {
public:
    enum Phase { kBegan = 1, kMoved = 2, kEnded = 3 };
    static constexpr int kSlots = 5;

    // A touch (by the OS's id) at view coordinates (truncated; a negative y becomes 0).
    // Cancelled touches end like ended ones. Returns the pen index, or -1 when ignored.
    // The pen event carries the moment of the touch (GetTimeMs; none when not given).
    int OnTouch(int64_t touchId, Phase phase, float x, float y);
    int OnTouch(int64_t touchId, Phase phase, float x, float y, int32_t time);
    // Forgets every touch (the window lost the focus: their ends will not arrive) and frees
    // their pens. The pen manager cancels the strokes themselves when the application resumes.
    void Reset();

private:
    int FindSlot(int64_t touchId) const;

    int64_t mTouches[kSlots] = {};
    bool mUsed[kSlots] = {};
};

// Where the screen's picture stands in a window of any size: scaled to fit the window whole,
// keeping its shape, and centred, bars filling the rest (at the picture's own size it fills
// the window). Touches are mapped back alike, so that one acts on what is drawn under it.
class PictureFit {
public:
    PictureFit(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

    // The picture's rectangle in the window (its top left corner, its size).
    float Left() const { return mLeft; }
    float Top() const { return mTop; }
    float Width() const { return mWidth; }
    float Height() const { return mHeight; }
    // The point of the picture under a point of the window; false outside the picture.
    bool ToPicture(float x, float y, float& pictureX, float& pictureY) const;
    // The same, a point outside taken to the picture's nearest edge (a stroke that began on
    // the picture goes on along its edge).
    void ToPictureClamped(float x, float y, float& pictureX, float& pictureY) const;

private:
    float mPictureWidth;
    float mPictureHeight;
    float mScale;
    float mLeft;
    float mTop;
    float mWidth;
    float mHeight;
};

// Acceleration readings at the rate the accelerometer asks for, from the tilt key (and
// nothing else on a desktop): at rest the device lies upright, (0, -1, 0); tilted, its top
// comes towards the player, (0, 0, -1). A tilt let go before the next reading is still
// read tilted once, so that a quick tap of the key tilts the device too.
class TiltSource {
public:
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    void SetRate(float hz);
    float GetRate() const { return mRate; }
    void SetTilted(bool tilted) {
        mTilted = tilted;
        mTiltUnread = mTiltUnread || tilted;
    }
    bool IsTilted() const { return mTilted; }
    // Posts the readings due by nowMs; returns how many were posted.
    int Tick(int32_t nowMs);

private:
    bool mEnabled = false;
    bool mTilted = false;
    bool mTiltUnread = false; // tilted since the last reading
    bool mStarted = false;
    float mRate = 10.0f;
    double mNextReading = 0.0;
};

TiltSource& GetTiltSource();
