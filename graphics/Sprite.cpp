/*
 * Implements Sprite: keeps track of whether its bitmap is its own to release, builds the drawing
 * flags word from opacity, mirroring and tiling, draws plainly or tiled, and reads its package
 * form. Registration adds the Sprite and IndexedSprite rows to the type table.
 */
#include "graphics/Sprite.h"

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "graphics/Bitmap.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/Messages.h"

ClassRecord const* Sprite::AsClass() {
    return LinkClass(kTypeId, Component::AsClass());
}

ClassRecord const* Sprite::GetClass() const {
    return AsClass();
}

Sprite::~Sprite() {
    // A package's bitmap goes back to its package by the release rule whoever showed it here;
    // a heap bitmap is freed only when it is the sprite's own.
    if (mOwnsBitmap || ObjectManager::GetInstance()->GetOwner(mBitmap) != nullptr) {
        SafeRelease(mBitmap);
    }
}

void Sprite::ReplaceBitmap(Bitmap* bitmap, bool owned) {
    // Passing the current bitmap again keeps its ownership and never releases it.
    if (bitmap != mBitmap) {
        if (mOwnsBitmap) {
            SafeRelease(mBitmap);
        }
        mBitmap = bitmap;
        mOwnsBitmap = false;
    }
    // Ownership only grows for the same bitmap. After SetOwnedBitmap(b), a later SetBitmap(b)
    // keeps it owned. A null bitmap always clears ownership.
    mOwnsBitmap = bitmap != nullptr && (mOwnsBitmap || owned);
    // Only a sprite untiled on both axes takes the bitmap's size.
    if (bitmap != nullptr && !mTileX && !mTileY) {
        SetSize(bitmap->GetTotalWidth(), bitmap->GetTotalHeight());
    }
}

void Sprite::SetBitmap(Bitmap* bitmap) {
    ReplaceBitmap(bitmap, false);
}

void Sprite::SetOwnedBitmap(Bitmap* bitmap) {
    ReplaceBitmap(bitmap, true);
}

void Sprite::SizeToBitmap() {
    if (mBitmap != nullptr) {
        SetSize(mBitmap->GetTotalWidth(), mBitmap->GetTotalHeight());
    }
}

void Sprite::SetOpacity(int16_t opacity) {
    if (opacity != mOpacity) {
        mOpacity = opacity;
        Invalidate();
    }
}

void Sprite::SetFlipX(bool flip) {
    if (flip != mFlipX) {
        mFlipX = flip;
        Invalidate();
    }
}

void Sprite::SetFlipY(bool flip) {
    if (flip != mFlipY) {
        mFlipY = flip;
        Invalidate();
    }
}

int Sprite::GetDrawFlags() const {
    // Opacity goes in the low bits, with the flag bit range cleared. Example: opacity 128 with
    // flip X gives 0x20080.
    int flags = static_cast<int>(mOpacity) & ~kFlagBitsMask;
    flags |= mFlipX ? kFlipXBit : 0;
    flags |= mFlipY ? kFlipYBit : 0;
    flags |= mTileX ? kTileXBit : 0;
    flags |= mTileY ? kTileYBit : 0;
    return flags;
}

void Sprite::ControlValue(int channel, bool set, Controller* controller) {
    if (channel != Channel::kOpacity) {
        Component::ControlValue(channel, set, controller);
        return;
    }
    if (controller == nullptr) {
        return;
    }
    if (set) {
        SetOpacity(static_cast<int16_t>(controller->GetLongValue()));
    } else {
        controller->SetValue(static_cast<int32_t>(mOpacity));
    }
}

void Sprite::OnDraw(DisplayContext& context) const {
    if (mBitmap == nullptr || mOpacity == 0) {
        return;
    }
    const int flags = GetDrawFlags();
    if (mTileX || mTileY) {
        const int16_t w = mBitmap->GetTotalWidth();
        const int16_t h = mBitmap->GetTotalHeight();
        // Tiled drawing repeats the whole bitmap over the component rectangle.
        context.DrawTiledBitmapSection(*mBitmap, w, h, 0, 0, 0, 0, w, h, GetLeft(), GetTop(),
                                       GetWidth(), GetHeight(), flags);
        return;
    }
    // Untiled drawing takes a section from the bitmap's top-left corner, sized to the component.
    context.DrawBitmapSection(*mBitmap, GetLeft(), GetTop(), 0, 0, GetWidth(), GetHeight(), flags);
}

void Sprite::OnSerialize(Package& package) {
    Component::OnSerialize(package);
    mBitmap = static_cast<Bitmap*>(package.SerializePointer(Bitmap::kTypeId, true, false));
    // A bitmap read from the package counts as the sprite's own.
    mOwnsBitmap = mBitmap != nullptr;
    uint8_t flags = 0;
    package.SerializeBytes(&flags, 1);
    mTileX = (flags & 1) != 0;
    mTileY = (flags & 2) != 0;
    mFlipX = (flags & 4) != 0;
    mFlipY = (flags & 8) != 0;
    uint8_t opacity = 255;
    package.SerializeBytes(&opacity, 1);
    mOpacity = opacity;
}

void RegisterSpriteTypes() {
    TypeTable::RegisterClass<Sprite>(Sprite::kTypeId, Component::kTypeId);
    TypeTable::RegisterClass<IndexedSprite>(IndexedSprite::kTypeId, Sprite::kTypeId);
    IndexedSprite::AsClass();
}
