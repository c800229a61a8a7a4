#pragma once

#include <cstdint>

#include "framework/Vector.h"
#include "graphics/IndexedSprite.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"

// A horizontal bar of 15 segments (6 x 21 pixels each, 90 x 21 in all) lit from the left in
// proportion to a value between the class's minimum (nothing lit) and maximum (all lit); the
// minimum may be the larger. Left and right keys step the value by a fifteenth of the range,
// the pen sets it from its position, snapped to the fifteen steps. The segment pictures are
// frame 0 (lit) and 1 (unlit) of bitmap map entry 4 of the options package; without that
// package loaded the segments only keep their frame numbers. A range of 0 (minimum equal to
// maximum) lights nothing and leaves the value alone.
class SliderBar : public Viewport {
public:
    static constexpr int32_t kSegmentCount = 15;
    static constexpr int16_t kSegmentWidth = 6;
    static constexpr int16_t kWidth = 90;
    static constexpr int16_t kHeight = 21;
    static constexpr int32_t kOnFrame = 0;
    static constexpr int32_t kOffFrame = 1;
    static constexpr int32_t kAtlasEntry = 4;
    static constexpr uint32_t kOptionsPackage = packages::kOptions;
    static constexpr int32_t kLeftKey = 3;
    static constexpr int32_t kRightKey = 4;

    SliderBar() = default;
    ~SliderBar() override;

    virtual void Unload();
    virtual void Initialize();
    virtual bool OnKeyDownOrRepeat(int32_t key);
    virtual int32_t GetValue() const = 0;
    virtual void SetValue(int32_t value) = 0;
    virtual int32_t GetMinValue() const = 0;
    virtual int32_t GetMaxValue() const = 0;
    virtual void SynchronizeWithValue(int32_t value);

    void Synchronize() { SynchronizeWithValue(GetValue()); }
    void Decrease();
    void Increase();
    void SetValueFromPenPos(Vector2<short> const& position);

    int32_t GetSegmentCount() const { return mSegmentCount; }
    // The number of segments shown lit (frame 0), from the left.
    int32_t GetLitCount() const { return mLit; }
    IndexedSprite* GetSegment(int32_t i) const { return mSegments + i; }

private:
    void Step(int32_t sign);

    IndexedSprite* mSegments = nullptr;
    int32_t mSegmentCount = 0;
    int32_t mLit = 0;
};

// The tilt angle (degrees) that triggers overdrive: 75 shows nothing, 25 everything.
class OverdriveSliderBar : public SliderBar {
public:
    int32_t GetValue() const override;
    void SetValue(int32_t value) override;
    int32_t GetMinValue() const override { return 75; }
    int32_t GetMaxValue() const override { return 25; }
};

class MusicVolumeBar : public SliderBar {
public:
    int32_t GetValue() const override;
    void SetValue(int32_t value) override;
    int32_t GetMinValue() const override { return 0; }
    int32_t GetMaxValue() const override { return 255; }
};

// The sound-effect volume; 0 also switches sound effects off, any other value on.
class SoundsFXVolumeBar : public SliderBar {
public:
    int32_t GetValue() const override;
    void SetValue(int32_t value) override;
    int32_t GetMinValue() const override { return 0; }
    int32_t GetMaxValue() const override { return 255; }
};
