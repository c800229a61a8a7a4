/*
 * Shows one frame of a bitmap atlas at a time: the frame index wraps into the atlas's bitmap
 * count, and on each axis without tiling the sprite takes that frame's size. Setting the atlas,
 * deserialising and a frame value from the controller all go through SetCurrentFrame; drawing
 * hands the frame, bounds, flips, opacity and tiling to the atlas.
 */
#include "graphics/IndexedSprite.h"

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/BitmapMap.h"
#include "graphics/Messages.h"

ClassRecord const* IndexedSprite::AsClass() {
    return LinkClass(kTypeId, Sprite::AsClass());
}

ClassRecord const* IndexedSprite::GetClass() const {
    return AsClass();
}

IndexedSprite::~IndexedSprite() {
    SafeRelease(mAtlas);
}

// Wraps in both directions because % keeps the dividend's sign: index 7 of 5 gives 2, index -1 of
// 5 gives 4. Both callers check that the count is above zero first.
int32_t IndexedSprite::WrapFrame(int32_t index, int32_t count) {
    const int32_t frame = index % count;
    return frame < 0 ? frame + count : frame;
}

void IndexedSprite::SetCurrentFrame(int32_t index) {
    // Without an atlas the stored frame index is kept unchanged.
    if (mAtlas == nullptr) {
        return;
    }
    const int count = mAtlas->GetBitmapCount();
    if (count <= 0) {
        mCurrentFrame = 0;
        return;
    }
    mCurrentFrame = WrapFrame(index, count);
    const int16_t width = mTileX ? GetWidth() : mAtlas->GetPublicSizeXAt(mCurrentFrame);
    const int16_t height = mTileY ? GetHeight() : mAtlas->GetPublicSizeYAt(mCurrentFrame);
    SetSize(width, height);
}

void IndexedSprite::SetBitmapMap(BitmapMap* atlas) {
    mAtlas = atlas;
    SetCurrentFrame(mCurrentFrame);
}

void IndexedSprite::SizeToBitmap() {
    if (mAtlas != nullptr && mAtlas->GetBitmapCount() > 0) {
        SetSize(mAtlas->GetPublicSizeXAt(mCurrentFrame), mAtlas->GetPublicSizeYAt(mCurrentFrame));
    }
}

void IndexedSprite::ControlValue(int channel, bool set, Controller* controller) {
    if (channel != Channel::kFrame) {
        Sprite::ControlValue(channel, set, controller);
        return;
    }
    if (controller == nullptr) {
        return;
    }
    if (!set) {
        // A read hands the controller the current frame as one value.
        controller->SetRequestedValue(&mCurrentFrame, 1);
        return;
    }
    int32_t value = 0;
    controller->GetControlledValue(&value, 1);
    // An unchanged frame asks for no redraw.
    const int count = mAtlas != nullptr ? mAtlas->GetBitmapCount() : 0;
    if (count > 0 && WrapFrame(value, count) == mCurrentFrame) {
        return;
    }
    SetCurrentFrame(value);
}

void IndexedSprite::OnDraw(DisplayContext& context) const {
    if (mAtlas == nullptr || mAtlas->GetBitmapCount() <= 0) {
        return;
    }
    mAtlas->DrawElementAt(mCurrentFrame, context, GetLeft(), GetTop(), GetWidth(), GetHeight(),
                          mFlipX, mFlipY, mOpacity, mTileX, mTileY);
}

void IndexedSprite::OnSerialize(Package& package) {
    Sprite::OnSerialize(package);
    mAtlas = static_cast<BitmapMap*>(package.SerializePointer(BitmapMap::kTypeId, true, false));
    package.SerializeBytes(&mCurrentFrame, 4);
    // The frame is wrapped and the size applied only when the atlas pointer and index were read
    // without failure.
    if (package.IsReadFailing()) {
        return;
    }
    SetCurrentFrame(mCurrentFrame);
}
