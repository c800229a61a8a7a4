#pragma once

#include "framework/ClassRecord.h"

#include <cstdint>

class Bitmap;
class DisplayContext;
class Package;

// One element of an atlas: 16 bytes, eight little-endian int16, the same in packages and in
// memory.
struct BitmapMapElement {
    int16_t sourceLeft;
    int16_t sourceTop;
    int16_t sourceWidth;
    int16_t sourceHeight;
    int16_t offsetX; // where the pixels start inside the logical cell
    int16_t offsetY;
    int16_t publicSizeX; // the size of the logical cell
    int16_t publicSizeY;
};
static_assert(sizeof(BitmapMapElement) == 16);

// The element table of an atlas (package type 52).
class BitmapMapBlob {
public:
    static constexpr int kTypeId = 52;

    BitmapMapBlob() = default;
    ~BitmapMapBlob();
    BitmapMapBlob(const BitmapMapBlob&) = delete;
    BitmapMapBlob& operator=(const BitmapMapBlob&) = delete;

    void OnSerialize(Package& package);
    int GetBitmapCount() const { return mCount; }
    // Record i, null when i is out of range.
    const BitmapMapElement* GetElement(int i) const {
        return i >= 0 && i < mCount && mRecords != nullptr ? &mRecords[i] : nullptr;
    }
    // Replaces the table with a heap copy of `count` records.
    void SetElements(const BitmapMapElement* records, int16_t count);

private:
    int16_t mCount = 0;
    BitmapMapElement* mRecords = nullptr;
};

// An atlas (package type 37): rectangular elements (sprite frames, glyphs) cut from one
// bitmap, each placed at an offset inside a logical cell.
class BitmapMap {
public:
    static constexpr int kTypeId = 37;

    // Draw flags word bits above the opacity.
    static constexpr int kTransformShift = 16;
    static constexpr int kTileXFlag = 1 << 19;
    static constexpr int kTileYFlag = 1 << 20;

    // How one element is drawn: the section of the atlas bitmap, where, and the flags word.
    struct ElementDraw {
        int16_t x = 0;
        int16_t y = 0;
        int16_t sourceLeft = 0;
        int16_t sourceTop = 0;
        int16_t sourceWidth = 0;
        int16_t sourceHeight = 0;
        int32_t flags = 0;
    };

    BitmapMap() = default;
    virtual ~BitmapMap();
    BitmapMap(const BitmapMap&) = delete;
    BitmapMap& operator=(const BitmapMap&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const;
    static ClassRecord const* AsClass();

    // Field getters of element i; 0 for an index out of range.
    virtual int16_t GetPublicSizeXAt(int i) const;
    virtual int16_t GetPublicSizeYAt(int i) const;
    virtual int16_t GetOffsetXAt(int i) const;
    virtual int16_t GetOffsetYAt(int i) const;
    virtual int16_t GetSourceLeftAt(int i) const;
    virtual int16_t GetSourceTopAt(int i) const;
    virtual int16_t GetSourceWidthAt(int i) const;
    virtual int16_t GetSourceHeightAt(int i) const;
    virtual int GetBitmapCount() const;
    // Draws element `index` at (x, y), mirrored and at an opacity; with tiling the cell repeats
    // over the area. An index out of range draws nothing.
    virtual void DrawElementAt(int index, DisplayContext& dc, int16_t x, int16_t y,
                               int16_t areaWidth, int16_t areaHeight, bool flipX, bool flipY,
                               int16_t opacity, bool tileX, bool tileY) const;
    virtual void DrawElementAt(int index, DisplayContext& dc, int16_t x, int16_t y, bool flipX,
                               bool flipY, int16_t opacity) const;

    void OnSerialize(Package& package);
    void SetBitmapMapBlob(BitmapMapBlob* blob) { mBlob = blob; }
    BitmapMapBlob* GetBitmapMapBlob() const { return mBlob; }
    Bitmap* GetBitmap() const { return mBitmap; }
    void SetBitmap(Bitmap* bitmap) { mBitmap = bitmap; }

    // Where and how element `index` is drawn at (x, y); false for an index out of range.
    bool GetElementDraw(int index, int16_t x, int16_t y, bool flipX, bool flipY, int16_t opacity,
                        bool tileX, bool tileY, ElementDraw& out) const;

private:
    BitmapMapBlob* mBlob = nullptr;
    Bitmap* mBitmap = nullptr;
};
