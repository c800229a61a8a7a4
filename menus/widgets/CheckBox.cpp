/*
 * Binds a check box's frame to a sprite: ShowFrame keeps mFrame and the sprite's frame together,
 * Initialize loads the atlas and parents the sprite, and Unload undoes both. The vibration
 * subclass keeps the frame in step with Settings.
 */
#include "menus/widgets/CheckBox.h"

#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "graphics/BitmapMap.h"

CheckBox::~CheckBox() {
    Unload();
}

void CheckBox::ShowFrame(int32_t frame) {
    mFrame = frame;
    mSprite.SetCurrentFrame(frame);
}

void CheckBox::Initialize(bool checked) {
    mSprite.SetBitmapMap(PackageEntries::As<BitmapMap>(static_cast<PackageId>(kPackage), 0));
    ShowFrame(checked ? kCheckedFrame : kUncheckedFrame);
    // Parents only once, so Initialize can run again without reattaching.
    if (mSprite.GetViewport() == nullptr) {
        mSprite.SetViewport(this);
    }
    SetSize(kSize, kSize);
}

void CheckBox::Unload() {
    if (mSprite.GetViewport() != nullptr) {
        mSprite.SetViewport(nullptr);
    }
    mSprite.SetBitmapMap(nullptr);
    if (GetViewport() != nullptr) {
        SetViewport(nullptr);
    }
}

void VibrationCheckBox::Toggle() {
    Settings* settings = Settings::Get();
    // A frame other than the two known ones changes neither the box nor the setting.
    if (ShownFrame() == kUncheckedFrame) {
        ShowFrame(kCheckedFrame);
        if (settings != nullptr) {
            settings->SetVibrationEnabled(true);
        }
    } else if (ShownFrame() == kCheckedFrame) {
        ShowFrame(kUncheckedFrame);
        if (settings != nullptr) {
            settings->SetVibrationEnabled(false);
        }
    }
}

void VibrationCheckBox::Synchronize() {
    const Settings* settings = Settings::Get();
    ShowFrame(settings != nullptr && settings->IsVibrationEnabled() ? kCheckedFrame
                                                                    : kUncheckedFrame);
}
