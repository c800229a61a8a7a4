/*
 * Holds a palette's entry bytes. SetEntries replaces them with a heap copy of count times the
 * format's bytes per colour. OnSerialize reads the header and points the entries at data placed in
 * the package.
 */
#include "graphics/Palette.h"

#include "framework/ObjectManager.h"
#include "framework/Package.h"

#include <cstring>

Palette::~Palette() {
    SafeReleaseBlock(mEntries);
}

void Palette::SetEntries(PixelFormat::Type format, int16_t count, const void* bytes) {
    SafeReleaseBlock(mEntries);
    mFormat = format;
    mCount = count < 0 ? 0 : count;
    const int size = NumBytesInPalette();
    if (size > 0) {
        mEntries = new signed char[size];
        std::memcpy(mEntries, bytes, size);
    }
}

void Palette::OnSerialize(Package& package) {
    package.SerializeBytes(&mTag, 1);
    package.SerializeBytes(&mCount, 2);
    uint16_t format = 0;
    package.SerializeBytes(&format, 2);
    mFormat = format;
    if (mCount < 0) {
        mCount = 0;
        package.FailLoad();
        return;
    }
    const int32_t size = NumBytesInPalette();
    // If PlaceData returns null, the palette is left empty with a count of 0, and the load is not
    // failed.
    mEntries = static_cast<signed char*>(package.PlaceData(size));
    if (mEntries == nullptr) {
        mCount = 0;
        return;
    }
    package.SerializeBytes(mEntries, size);
    // The trailing 32 bits are read only to move past them; their value is thrown away.
    int32_t skipped = 0;
    package.SerializeBytes(&skipped, 4);
}
