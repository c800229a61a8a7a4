/*
 * Reads atlases and their element tables from packages, and turns an element index with a
 * position, mirroring, opacity and tiling into a draw call on a display context. BitmapMapBlob
 * holds a count and a packed array of 16-byte records. BitmapMap refers to a blob and to the atlas
 * bitmap, both read as package references. GetElementDraw works out where the section lands and
 * builds the flags word. DrawElementAt passes that result to DrawBitmapSection, or to
 * DrawTiledBitmapSection when tiling. A missing blob or an out-of-range index gives zeros, false
 * or no drawing rather than an error.
 */
#include "graphics/BitmapMap.h"

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/Bitmap.h"
#include "graphics/DisplayContext.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// BitmapMapBlob

BitmapMapBlob::~BitmapMapBlob() {
    SafeReleaseBlock(mRecords);
}

// The count is read as two bytes straight into the int16. Every failure path sets the count back
// to 0, so GetElement returns null for every index afterwards.
void BitmapMapBlob::OnSerialize(Package& package) {
    package.SerializeBytes(&mCount, 2);
    if (package.IsReadFailing()) {
        mCount = 0;
        return;
    }
    // A negative count cannot size a table. It fails the whole load, not just this blob.
    if (mCount < 0) {
        mCount = 0;
        package.FailLoad();
        return;
    }
    // The byte size is count times 16. For example, 3 records need 48 bytes.
    const int32_t size = int32_t{mCount} * static_cast<int32_t>(sizeof(BitmapMapElement));
    // The records are read into space the package places for them. When no space is given, the
    // blob stays empty.
    void* at = package.PlaceData(size);
    if (at == nullptr) {
        mCount = 0;
        return;
    }
    package.SerializeBytes(at, size);
    mRecords = static_cast<BitmapMapElement*>(at);
}

// The old table is released first. A negative count or a null array leaves an empty table.
// Otherwise the records are copied, so the caller's array is not kept.
void BitmapMapBlob::SetElements(const BitmapMapElement* records, int16_t count) {
    SafeReleaseBlock(mRecords);
    mCount = count < 0 || records == nullptr ? 0 : count;
    if (mCount > 0) {
        mRecords = new BitmapMapElement[static_cast<size_t>(mCount)];
        std::memcpy(mRecords, records, sizeof(BitmapMapElement) * static_cast<size_t>(mCount));
    }
}

// ---------------------------------------------------------------------------------------------
// BitmapMap

BitmapMap::~BitmapMap() {
    SafeRelease(mBlob);
    SafeRelease(mBitmap);
}

ClassRecord const* BitmapMap::AsClass() {
    return LinkClass(kTypeId, nullptr);
}
ClassRecord const* BitmapMap::GetClass() const {
    return AsClass();
}

// Only the two references are read here, each by its package type id (52 for the blob, 21 for the
// bitmap). The element data arrives with the blob itself.
void BitmapMap::OnSerialize(Package& package) {
    mBlob =
        static_cast<BitmapMapBlob*>(package.SerializePointer(BitmapMapBlob::kTypeId, false, false));
    mBitmap = static_cast<Bitmap*>(package.SerializePointer(Bitmap::kTypeId, true, false));
}

namespace {
const BitmapMapElement* ElementOf(const BitmapMapBlob* blob, int i) {
    return blob != nullptr ? blob->GetElement(i) : nullptr;
}
} // namespace

// Each generated getter returns 0 both for a missing element and for a field that holds 0. A
// caller cannot tell these cases apart without GetBitmapCount.
#define TARNWICK_ELEMENT_GETTER(Name, field)                                                       \
    int16_t BitmapMap::Name(int i) const {                                                         \
        const BitmapMapElement* e = ElementOf(mBlob, i);                                           \
        return e != nullptr ? e->field : int16_t{0};                                               \
    }
TARNWICK_ELEMENT_GETTER(GetPublicSizeXAt, publicSizeX)
TARNWICK_ELEMENT_GETTER(GetPublicSizeYAt, publicSizeY)
TARNWICK_ELEMENT_GETTER(GetOffsetXAt, offsetX)
TARNWICK_ELEMENT_GETTER(GetOffsetYAt, offsetY)
TARNWICK_ELEMENT_GETTER(GetSourceLeftAt, sourceLeft)
TARNWICK_ELEMENT_GETTER(GetSourceTopAt, sourceTop)
TARNWICK_ELEMENT_GETTER(GetSourceWidthAt, sourceWidth)
TARNWICK_ELEMENT_GETTER(GetSourceHeightAt, sourceHeight)
#undef TARNWICK_ELEMENT_GETTER

int BitmapMap::GetBitmapCount() const {
    return mBlob != nullptr ? mBlob->GetBitmapCount() : 0;
}

bool BitmapMap::GetElementDraw(int index, int16_t x, int16_t y, bool flipX, bool flipY,
                               int16_t opacity, bool tileX, bool tileY, ElementDraw& out) const {
    const BitmapMapElement* e = ElementOf(mBlob, index);
    if (e == nullptr) {
        return false;
    }
    // The transform code is 3 for both mirrors, 2 for horizontal only and 1 for vertical only.
    const int transform = flipX && flipY ? 3 : flipX ? 2 : flipY ? 1 : 0;
    int32_t flags = static_cast<uint16_t>(opacity) & ~0x1F0000;
    // The opacity fills the low 16 bits, the transform sits at bit 16 and the tile flags at bits
    // 19 and 20. For example, opacity 200 with flipX and tileY gives 200 | 2<<16 | 1<<20 =
    // 1179848.
    flags |= transform << kTransformShift;
    if (tileX) {
        flags |= kTileXFlag;
    }
    if (tileY) {
        flags |= kTileYFlag;
    }
    out.flags = flags;
    // A mirrored element keeps its place mirrored inside the cell.
    out.x = static_cast<int16_t>(flipX ? x + e->publicSizeX - e->sourceWidth - e->offsetX
                                       : x + e->offsetX);
    out.y = static_cast<int16_t>(flipY ? y + e->publicSizeY - e->sourceHeight - e->offsetY
                                       : y + e->offsetY);
    out.sourceLeft = e->sourceLeft;
    out.sourceTop = e->sourceTop;
    out.sourceWidth = e->sourceWidth;
    out.sourceHeight = e->sourceHeight;
    return true;
}

void BitmapMap::DrawElementAt(int index, DisplayContext& dc, int16_t x, int16_t y,
                              int16_t areaWidth, int16_t areaHeight, bool flipX, bool flipY,
                              int16_t opacity, bool tileX, bool tileY) const {
    ElementDraw draw;
    // Without an atlas bitmap, or with an index out of range, nothing is drawn.
    if (mBitmap == nullptr ||
        !GetElementDraw(index, x, y, flipX, flipY, opacity, tileX, tileY, draw)) {
        return;
    }
    // Without tiling, areaWidth and areaHeight are not used.
    if (!tileX && !tileY) {
        dc.DrawBitmapSection(*mBitmap, draw.x, draw.y, draw.sourceLeft, draw.sourceTop,
                             draw.sourceWidth, draw.sourceHeight, draw.flags);
        return;
    }
    // Tiling repeats the cell (publicSizeX x publicSizeY, the element at its offset) over the
    // area; cells at the area's edges are cut.
    dc.DrawTiledBitmapSection(*mBitmap, GetPublicSizeXAt(index), GetPublicSizeYAt(index),
                              static_cast<int16_t>(draw.x - x), static_cast<int16_t>(draw.y - y),
                              draw.sourceLeft, draw.sourceTop, draw.sourceWidth, draw.sourceHeight,
                              x, y, areaWidth, areaHeight, draw.flags);
}

void BitmapMap::DrawElementAt(int index, DisplayContext& dc, int16_t x, int16_t y, bool flipX,
                              bool flipY, int16_t opacity) const {
    // This overload is the untiled draw, with an area of 0 x 0.
    DrawElementAt(index, dc, x, y, 0, 0, flipX, flipY, opacity, false, false);
}
