#pragma once

#include <cstdint>

#include "graphics/Component.h"

class Bitmap;
class BitmapMap;

// A component that draws a bitmap, mirrored, tiled over its rectangle and at an opacity
// (package type 53).
//
// Ownership: the sprite owns the bitmap it was read with from its package and a bitmap handed
// over with SetOwnedBitmap; it releases such a bitmap by the release rule when another one
// replaces it and when the sprite is destroyed. A bitmap shown with SetBitmap stays its
// caller's (a package's picture, a picture several rows share): the sprite never frees it,
// and a package-owned one is left to its package's release rule at destruction as before.
class Sprite : public Component {
public:
    static constexpr int kTypeId = 53;

    // Bits of the drawing flags word above the opacity.
    static constexpr int kFlipYBit = 0x10000;
    static constexpr int kFlipXBit = 0x20000;
    static constexpr int kTileXBit = 0x80000;
    static constexpr int kTileYBit = 0x100000;
    static constexpr int kFlagBitsMask = 0x1F0000;

    Sprite() = default;
    ~Sprite() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void ControlValue(int channel, bool set, Controller* controller) override;
    void OnDraw(DisplayContext& context) const override;
    // Resizes to the whole image (a bitmap must be set).
    virtual void SizeToBitmap();

    // Shows a bitmap its caller keeps; an untiled sprite takes the bitmap's total size. A
    // bitmap the sprite owned and that this one replaces is released.
    void SetBitmap(Bitmap* bitmap);
    // As SetBitmap, and the sprite takes the bitmap over (null: none).
    void SetOwnedBitmap(Bitmap* bitmap);
    Bitmap* GetBitmap() const { return mBitmap; }
    bool OwnsBitmap() const { return mOwnsBitmap; }
    void SetOpacity(int16_t opacity);
    int16_t GetOpacity() const { return mOpacity; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool GetFlipX() const { return mFlipX; }
    bool GetFlipY() const { return mFlipY; }
    // Tiling changes show at the next redraw.
    void SetTileableX(bool tile) { mTileX = tile; }
    void SetTileableY(bool tile) { mTileY = tile; }
    bool IsTileableX() const { return mTileX; }
    bool IsTileableY() const { return mTileY; }

    // The drawing flags word: opacity, mirror and tiling bits.
    int GetDrawFlags() const;

    // Package form after the Component fields: bitmap reference (type 21, with type byte),
    // flags (bit 0 tile x, 1 tile y, 2 flip x, 3 flip y), opacity (unsigned byte). The stored
    // rectangle is kept.
    void OnSerialize(Package& package);

protected:
    // Stores the bitmap, releasing the one it replaces when the sprite owned it.
    void ReplaceBitmap(Bitmap* bitmap, bool owned);

    Bitmap* mBitmap = nullptr;
    // Whether mBitmap is the sprite's to release.
    bool mOwnsBitmap = false;
    bool mTileX = false;
    bool mTileY = false;
    bool mFlipX = false;
    bool mFlipY = false;
    int16_t mOpacity = 255;
};

// A sprite that draws one frame (element) of a bitmap atlas and can be animated frame by frame
// (package type 90). The atlas is owned like a sprite's bitmap.
class IndexedSprite : public Sprite {
public:
    static constexpr int kTypeId = 90;

    IndexedSprite() = default;
    ~IndexedSprite() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void ControlValue(int channel, bool set, Controller* controller) override;
    void OnDraw(DisplayContext& context) const override;
    void SizeToBitmap() override;

    // Selects a frame (the index wraps into the atlas's frames, negative indexes too) and
    // takes its public size on the untiled axes. Nothing without an atlas; an atlas without
    // frames keeps frame 0 and draws nothing.
    void SetCurrentFrame(int32_t index);
    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    void SetBitmapMap(BitmapMap* atlas);
    BitmapMap* GetBitmapMap() const { return mAtlas; }

    // Package form: the Sprite form, then the atlas reference (type 37, with type byte) and
    // the current frame (int32).
    void OnSerialize(Package& package);

private:
    // The frame an index selects in an atlas of `count` frames.
    static int32_t WrapFrame(int32_t index, int32_t count);

    BitmapMap* mAtlas = nullptr;
    int32_t mCurrentFrame = 0;
};

// Adds the rows of Sprite (53) and IndexedSprite (90) to the object reader's type table and
// links their class records. Repeated calls are harmless.
void RegisterSpriteTypes();
