#pragma once

#include "graphics/PixelFormat.h"

#include <cstdint>

class Package;

// A colour table (package object type 33): `count` entries in one pixel format,
// indexed by the 8-bit pixels of the indexed formats.
class Palette {
public:
    Palette() = default;
    ~Palette();
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    PixelFormat::Type GetPixelFormat() const { return static_cast<PixelFormat::Type>(mFormat); }
    int NumBytesPerColor() const { return PixelFormat::GetBytesPerPixel(GetPixelFormat()); }
    int NumBytesInPalette() const { return mCount * NumBytesPerColor(); }
    // The size of a complete 256-entry palette, as a paletted texture upload needs it.
    int NumBytesInFilledPalette() const { return 256 * NumBytesPerColor(); }

    int16_t GetCount() const { return mCount; }
    const signed char* GetEntries() const { return mEntries; }
    uint8_t GetTag() const { return mTag; }

    // Replaces the entries with a heap copy of `count` entries of `format` read from
    // `bytes` (count times the format's bytes per pixel). A negative count is taken as 0.
    void SetEntries(PixelFormat::Type format, int16_t count, const void* bytes);

    // Reads: tag byte, count (int16), entry format (uint16), the entries placed in the
    // package buffer, and a trailing 32-bit value that is skipped. A negative count
    // fails the load.
    void OnSerialize(Package& package);

private:
    signed char* mEntries = nullptr;
    int16_t mCount = 0;
    int32_t mFormat = 0;
    uint8_t mTag = 0;
};
