#pragma once

#include "graphics/PixelFormat.h"

#include <cstdint>

class Palette;

// One software blit: a rectangle of source pixels combined into a 16-bit RGB565
// destination (with an optional alpha plane), mirrored, turned by quarter turns or
// halved, by a transfer mode at a global opacity.
struct BlitParams {
    enum Rotation : int32_t {
        RotateNone = 0,
        RotateQuarterCounterClockwise = 1,
        RotateHalf = 2,
        RotateQuarterClockwise = 3,
    };

    BlitParams() = default;

    uint16_t* dst = nullptr;     // destination colour plane (RGB565)
    uint8_t* dstAlpha = nullptr; // destination alpha plane (RGBA5658 only)
    int16_t dstX = 0;
    int16_t dstY = 0;
    int16_t dstWidth = 0; // the loops run over dstWidth x dstHeight pixels
    int16_t dstHeight = 0;
    const void* src = nullptr;         // RGB565 pixels, 8-bit indices or an 8-bit mask
    const uint8_t* srcAlpha = nullptr; // source alpha plane (RGBA5658 only)
    int16_t srcX = 0;
    int16_t srcY = 0;
    int16_t srcWidth = 0; // place the starting corner of mirrored or turned reads
    int16_t srcHeight = 0;
    const Palette* palette = nullptr; // when set, the source holds indices into it
    bool additive = false;
    Color888 color;                  // constant colour of replaceRGB and of the A8 mask
    mutable uint16_t colorPixel = 0; // color as RGB565, written by the blit
    bool multiply = false;
    bool screen = false;
    bool replaceRGB = false;
    mutable uint16_t keyPixel = 0; // keyColor as RGB565, written by the blit
    int32_t scaleX = 0x10000;      // 16.16: 0x10000, -0x10000 (mirror) or 0x8000 (half)
    int32_t scaleY = 0x10000;
    Rotation rotation = RotateNone;
    int16_t dstPitch = 0; // destination row length in pixels
    int16_t srcPitch = 0; // source row length in pixels (bytes for 8-bit sources)
    uint8_t opacity = 255;
    Color888 keyColor; // the colour the key transfer skips
    bool key = false;
};

namespace Blitters {

// RGB565 and I8_RGB565 go to Blit_RGB565, RGBA5658 and I8_RGBA5658 to
// Blit_RGBA5658, A8 to Blit_A8RGB565; any other format does nothing. Whether the
// source is indexed is decided by params.palette.
void Blit(PixelFormat::Type format, const BlitParams& params);

} // namespace Blitters

// The three dispatchers. Each packs color and keyColor into colorPixel and
// keyPixel, then picks the routine by palette, opacity (0 draws nothing), scale
// (0x8000 halves; 0x10000 / -0x10000 with rotation 0-3 and a vertical scale of
// 0x10000 / -0x10000; anything else draws nothing) and transfer flags.
void Blit_RGB565(const BlitParams& params);
void Blit_RGBA5658(const BlitParams& params);
void Blit_A8RGB565(const BlitParams& params);
