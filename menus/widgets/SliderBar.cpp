/*
 * Maps a value from the subclass's Settings accessors onto lit segments. Initialize allocates the
 * segments and parents them. Keys and pen change the value through SetValue and then relight the
 * bar with SynchronizeWithValue. Unload frees the segment array, and the destructor calls it only
 * when one exists.
 */
#include "menus/widgets/SliderBar.h"

#include <algorithm>

#include "framework/Package.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "graphics/BitmapMap.h"

SliderBar::~SliderBar() {
    if (mSegments != nullptr) {
        Unload();
    }
}

void SliderBar::Unload() {
    for (int32_t i = 0; i < mSegmentCount; ++i) {
        if (mSegments[i].GetViewport() != nullptr) {
            mSegments[i].SetViewport(nullptr);
        }
        mSegments[i].SetBitmapMap(nullptr);
    }
    delete[] mSegments;
    mSegments = nullptr;
    mSegmentCount = 0;
    if (GetViewport() != nullptr) {
        SetViewport(nullptr);
    }
}

void SliderBar::Initialize() {
    // Frees earlier segments so Initialize can be called again.
    if (mSegments != nullptr) {
        Unload();
    }
    mSegmentCount = kSegmentCount;
    mSegments = new IndexedSprite[kSegmentCount];
    BitmapMap* atlas =
        PackageEntries::As<BitmapMap>(static_cast<PackageId>(kOptionsPackage), kAtlasEntry);
    for (int32_t i = 0; i < kSegmentCount; ++i) {
        mSegments[i].SetBitmapMap(atlas);
        mSegments[i].SetCurrentFrame(kOffFrame);
        mSegments[i].SetTopLeft(static_cast<int16_t>(kSegmentWidth * i), 0);
        mSegments[i].SetViewport(this);
    }
    SetSize(kWidth, kHeight);
    SynchronizeWithValue(GetValue());
}

bool SliderBar::OnKeyDownOrRepeat(int32_t key) {
    if (key == kLeftKey) {
        Decrease();
    } else if (key == kRightKey) {
        Increase();
    } else {
        return false;
    }
    SynchronizeWithValue(GetValue());
    return true;
}

void SliderBar::SynchronizeWithValue(int32_t value) {
    const int32_t range = GetMaxValue() - GetMinValue();
    // Music 0..255 at 128: 15 * 128 / 255 = 7 lit. Overdrive 75..25 at 50: 15 * (-25) / (-50) = 7;
    // both the numerator and the range are negative, so the reversed range still counts up from
    // the minimum.
    const int32_t lit = range != 0 ? mSegmentCount * (value - GetMinValue()) / range : 0;
    mLit = lit < 0 ? 0 : (lit > mSegmentCount ? mSegmentCount : lit);
    for (int32_t i = 0; i < mSegmentCount; ++i) {
        mSegments[i].SetCurrentFrame(i < lit ? kOnFrame : kOffFrame);
    }
}

void SliderBar::Step(int32_t sign) {
    const int32_t minimum = GetMinValue();
    const int32_t maximum = GetMaxValue();
    // Integer step: 255 / 15 = 17 for the volumes and -50 / 15 = -3 for overdrive, so Increase
    // moves overdrive toward 25. The result is clamped between the smaller and larger bound.
    const int32_t step = (maximum - minimum) / kSegmentCount;
    const int32_t value = GetValue() + sign * step;
    SetValue(std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum)));
}

void SliderBar::Decrease() {
    Step(-1);
}

void SliderBar::Increase() {
    Step(1);
}

void SliderBar::SetValueFromPenPos(Vector2<short> const& position) {
    const int32_t minimum = GetMinValue();
    const int32_t range = GetMaxValue() - minimum;
    const int32_t low = std::min(minimum, GetMaxValue());
    const int32_t high = std::max(minimum, GetMaxValue());
    if (range == 0 || GetWidth() <= 0) {
        return;
    }
    // Music, width 90, pen 45 pixels right of the left edge: v = 48 * 255 / 90 = 136, then 15 *
    // 136 / 255 = 8 steps, and 255 * 8 / 15 = 136 is stored.
    const int32_t v = minimum + ((position.x + 3 - GetAbsoluteLeft()) * range) / GetWidth();
    const int32_t d = std::clamp(v, low, high) - low;
    SetValue(low + (range * ((kSegmentCount * d) / range)) / kSegmentCount);
    SynchronizeWithValue(GetValue());
}

int32_t OverdriveSliderBar::GetValue() const {
    const Settings* settings = Settings::Get();
    // Without Settings the bar reads as its minimum, so nothing is lit.
    return settings != nullptr ? settings->GetOverdriveDetectionAngle() : GetMinValue();
}

void OverdriveSliderBar::SetValue(int32_t value) {
    if (Settings* settings = Settings::Get()) {
        settings->SetOverdriveDetectionAngle(static_cast<int16_t>(value));
    }
}

int32_t MusicVolumeBar::GetValue() const {
    const Settings* settings = Settings::Get();
    return settings != nullptr ? settings->GetMusicVolume() : 0;
}

void MusicVolumeBar::SetValue(int32_t value) {
    if (Settings* settings = Settings::Get()) {
        settings->SetMusicVolume(static_cast<int16_t>(value));
    }
}

int32_t SoundsFXVolumeBar::GetValue() const {
    const Settings* settings = Settings::Get();
    return settings != nullptr ? settings->GetSoundFxVolume() : 0;
}

void SoundsFXVolumeBar::SetValue(int32_t value) {
    if (Settings* settings = Settings::Get()) {
        // The enabled flag follows the volume.
        settings->SetSoundFxEnabled(value != 0);
        settings->SetSoundFxVolume(static_cast<int16_t>(value));
    }
}
