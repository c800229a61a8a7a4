#pragma once

#include <cstdint>

#include "graphics/IndexedSprite.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"

// A 39 x 39 box showing frame 0 (checked) or frame 1 (unchecked) of bitmap map entry 0 of
// the check-box package. Without that package loaded the sprite keeps its frame number only.
class CheckBox : public Viewport {
public:
    static constexpr int16_t kSize = 39;
    static constexpr int32_t kCheckedFrame = 0;
    static constexpr int32_t kUncheckedFrame = 1;
    static constexpr uint32_t kPackage = packages::kCheckBox;

    CheckBox() = default;
    ~CheckBox() override;

    virtual void Initialize(bool checked);
    virtual void Unload();
    virtual void Toggle() = 0;
    virtual void Synchronize() {}

    bool IsChecked() const { return mFrame == kCheckedFrame; }
    const IndexedSprite& GetSprite() const { return mSprite; }

protected:
    void ShowFrame(int32_t frame);
    int32_t ShownFrame() const { return mFrame; }

private:
    IndexedSprite mSprite;
    int32_t mFrame = kUncheckedFrame;
};

// The vibration setting.
class VibrationCheckBox : public CheckBox {
public:
    void Toggle() override;
    void Synchronize() override;
};
