// Feeds arbitrary bytes to the in-memory JPEG decoder; any bitmap it returns is released.
#include "framework/ObjectManager.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // Keeps decoded images small so the fuzzer spends its time in the parser.
    SetJpegMaxDimension(512);
    BitmapImplementor* bitmap =
        CreateImageFromJPGData(reinterpret_cast<signed char const*>(data), static_cast<int>(size));
    if (bitmap != nullptr) {
        SafeRelease(bitmap);
    }
    return 0;
}
