/*
 * Copies and blends rectangles into an RGB565 destination, with an optional 8-bit alpha plane
 * alongside it. Sources can be direct RGB565, paletted, RGB565 with an alpha plane, or an 8-bit
 * mask. Each public entry copies BlitParams into a Context through Prepare and decodes any palette
 * into look-up tables. It then descends PickOpacity, PickTransform, PickRotation and PickTransfer,
 * each fixing one template argument, until Blit_<F,O,T,X>::f walks the rows. Combinations rejected
 * by Draws compile to nothing, so those requests return having only packed the colours. Opacity 0,
 * or an unsupported scale or rotation, also draws nothing.
 */
#include "graphics/Blitters.h"

#include "graphics/Palette.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

// A family of small routines, one per combination of source format, opacity class,
// transform and transfer, so that nothing inside a pixel loop tests the mode. The
// dispatchers resolve the combination once per blit.

namespace {

// Scales are 16.16 fixed point: 0x10000 is 1.0 and 0x8000 is 0.5. Only ±1.0, and 0.5 horizontally,
// lead to a routine.
constexpr int kScaleOne = 0x10000;
constexpr int kScaleHalf = 0x8000;

// Keeps the top 5, 6 and 5 bits of each channel. For example, (255, 128, 0) becomes red 31, green
// 32, blue 0, which packs to 0xF800 | 0x0400 = 0xFC00.
uint16_t PackRGB565(const Color888& c) {
    return static_cast<uint16_t>(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
}

inline int Red(unsigned p) {
    return static_cast<int>(p >> 11);
}
inline int Green(unsigned p) {
    return static_cast<int>((p >> 5) & 63);
}
inline int Blue(unsigned p) {
    return static_cast<int>(p & 31);
}
// Each channel is masked, so an out-of-range value wraps within its own field instead of spilling
// into its neighbour. TransferAdditive clamps before packing for this reason.
inline uint16_t Pack(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 31) << 11) | ((g & 63) << 5) | (b & 31));
}

// d + floor(a * (s - d) / 256) per channel. Every product fits 16 bits (|s - d| <= 63,
// a <= 255), which lets rows run in 16-bit vector lanes.
inline int16_t BlendChannel(int d, int s, int a) {
    // For example, d=10, s=20, a=128 gives 1280>>8 = 5, so the result is 15. With d=20 and s=10
    // the product is -1280 and the result is again 15. With s-d = -1 and a = 1 the product is -1,
    // which shifts to -1, so the result is rounded toward minus infinity.
    const int16_t product = static_cast<int16_t>(a * static_cast<int16_t>(s - d));
    return static_cast<int16_t>(d + (product >> 8));
}

inline uint16_t BlendPixel(unsigned d, unsigned s, int a) {
    return Pack(BlendChannel(Red(d), Red(s), a), BlendChannel(Green(d), Green(s), a),
                BlendChannel(Blue(d), Blue(s), a));
}

// Everything a routine needs, resolved once per blit.
struct Context {
    // Pitches count elements, not bytes, because they index typed pointers. Each alpha plane is
    // indexed with the same offset as its colour plane, so it has the same pitch in entries.
    uint16_t* dst;
    uint8_t* dstAlpha;
    ptrdiff_t dstPitch;
    int dstX, dstY, width, height;
    const void* src;
    const uint8_t* srcAlpha;
    ptrdiff_t srcPitch;
    int srcX, srcY, srcWidth, srcHeight;
    // rotation is a quarter-turn count from 0 to 3. scaleY contributes only its sign, as a
    // vertical mirror.
    int scaleX, scaleY, rotation;
    int opacity;
    uint16_t colorPixel;
    uint16_t keyPixel;
    // Palette entries decoded once: colour and alpha for every index.
    uint16_t lutColor[256];
    uint8_t lutAlpha[256];
};

// The constants a transfer reads, copied into the routine so that nothing in a row
// loop has to be reloaded after a store.
struct Constants {
    int opacity;
    uint16_t colorPixel;
    uint16_t keyPixel;
};

// One source pixel after palette look-up (and averaging at half scale).
struct Sample {
    uint16_t c;
    uint8_t a;
};

// Each channel is averaged with truncation. For example, reds of 1, 1, 1 and 2 sum to 5, and 5>>2
// = 1.
inline uint16_t Average4(unsigned p0, unsigned p1, unsigned p2, unsigned p3) {
    return Pack((Red(p0) + Red(p1) + Red(p2) + Red(p3)) >> 2,
                (Green(p0) + Green(p1) + Green(p2) + Green(p3)) >> 2,
                (Blue(p0) + Blue(p1) + Blue(p2) + Blue(p3)) >> 2);
}

// Alpha is rounded to nearest instead. For example, 0, 0, 1 and 1 give (2+2)>>2 = 1.
inline uint8_t AverageAlpha4(unsigned a0, unsigned a1, unsigned a2, unsigned a3) {
    return static_cast<uint8_t>((a0 + a1 + a2 + a3 + 2) >> 2);
}

// --- Source formats -------------------------------------------------------------

enum class Family { RGB565, RGBA5658, A8 };

struct FormatRGB565 {
    static constexpr Family kFamily = Family::RGB565;
    static constexpr bool kIndexed = false;
    static const uint16_t* Px(const Context& c) { return static_cast<const uint16_t*>(c.src); }
    // A direct colour source counts as fully opaque, so TransferBlend reduces to a copy or an
    // opacity blend.
    static Sample At(const Context& c, ptrdiff_t i) { return {Px(c)[i], 255}; }
    // Reads pixel i, the pixel to its right and the two below it, srcPitch elements further on.
    // The caller must keep the whole 2 x 2 block inside the source.
    static Sample Half(const Context& c, ptrdiff_t i) {
        const uint16_t* p = Px(c);
        const ptrdiff_t n = c.srcPitch;
        return {Average4(p[i], p[i + 1], p[i + n], p[i + n + 1]), 255};
    }
};

struct FormatI8RGB565 {
    static constexpr Family kFamily = Family::RGB565;
    static constexpr bool kIndexed = true;
    static const uint8_t* Px(const Context& c) { return static_cast<const uint8_t*>(c.src); }
    // The index is looked up in the decoded table. Indices beyond the palette read black.
    static Sample At(const Context& c, ptrdiff_t i) { return {c.lutColor[Px(c)[i]], 255}; }
    static Sample Half(const Context& c, ptrdiff_t i) {
        const uint8_t* p = Px(c);
        const ptrdiff_t n = c.srcPitch;
        return {Average4(c.lutColor[p[i]], c.lutColor[p[i + 1]], c.lutColor[p[i + n]],
                         c.lutColor[p[i + n + 1]]),
                255};
    }
};

struct FormatRGBA5658 {
    static constexpr Family kFamily = Family::RGBA5658;
    static constexpr bool kIndexed = false;
    static const uint16_t* Px(const Context& c) { return static_cast<const uint16_t*>(c.src); }
    static Sample At(const Context& c, ptrdiff_t i) { return {Px(c)[i], c.srcAlpha[i]}; }
    static Sample Half(const Context& c, ptrdiff_t i) {
        const uint16_t* p = Px(c);
        const uint8_t* a = c.srcAlpha;
        const ptrdiff_t n = c.srcPitch;
        return {Average4(p[i], p[i + 1], p[i + n], p[i + n + 1]),
                AverageAlpha4(a[i], a[i + 1], a[i + n], a[i + n + 1])};
    }
};

struct FormatI8RGBA5658 {
    static constexpr Family kFamily = Family::RGBA5658;
    static constexpr bool kIndexed = true;
    static const uint8_t* Px(const Context& c) { return static_cast<const uint8_t*>(c.src); }
    static Sample At(const Context& c, ptrdiff_t i) {
        const uint8_t k = Px(c)[i];
        return {c.lutColor[k], c.lutAlpha[k]};
    }
    static Sample Half(const Context& c, ptrdiff_t i) {
        const uint8_t* p = Px(c);
        const ptrdiff_t n = c.srcPitch;
        const uint8_t k0 = p[i], k1 = p[i + 1], k2 = p[i + n], k3 = p[i + n + 1];
        return {Average4(c.lutColor[k0], c.lutColor[k1], c.lutColor[k2], c.lutColor[k3]),
                AverageAlpha4(c.lutAlpha[k0], c.lutAlpha[k1], c.lutAlpha[k2], c.lutAlpha[k3])};
    }
};

// An 8-bit mask that blends the constant colour into the destination.
struct FormatA8RGB565 {
    static constexpr Family kFamily = Family::A8;
    static constexpr bool kIndexed = false;
    static const uint8_t* Px(const Context& c) { return static_cast<const uint8_t*>(c.src); }
    // The colour is always the constant colour, and the mask byte serves as its alpha.
    static Sample At(const Context& c, ptrdiff_t i) { return {c.colorPixel, Px(c)[i]}; }
    static Sample Half(const Context& c, ptrdiff_t i) {
        const uint8_t* p = Px(c);
        const ptrdiff_t n = c.srcPitch;
        const unsigned m0 = p[i], m1 = p[i + 1], m2 = p[i + n], m3 = p[i + n + 1];
        // The top 3 bits and the low 5 bits are averaged as two separate fields.
        const unsigned top = ((m0 >> 5) + (m1 >> 5) + (m2 >> 5) + (m3 >> 5)) >> 2;
        const unsigned low = ((m0 & 31) + (m1 & 31) + (m2 & 31) + (m3 & 31)) >> 2;
        // For example, masks of 31, 32, 31 and 32 give top 0 and low 15, so the result is 15.
        // Averaging the whole bytes would give 31.
        return {c.colorPixel, static_cast<uint8_t>((top << 5) | low)};
    }
};

// --- Opacity classes --------------------------------------------------------------

struct OpacityFull {
    // PickOpacity chooses between these classes: 255 is full and 1 to 254 is partial.
    static constexpr bool kFull = true;
};
struct OpacityPartial {
    static constexpr bool kFull = false;
};

// --- Transforms: where destination pixel (j, i) reads its source --------------------

// Scale 1 or -1 horizontally (Scale), a quarter-turn count (Rotation), and a vertical
// mirror taken from the sign of scaleY.
template <class Format, int Scale, int Rotation> struct TransformScaleOneOrMinusOne {
    // The step along a destination row when it is a constant of the routine.
    static constexpr ptrdiff_t kConstStepJ = Rotation == 0   ? (Scale > 0 ? 1 : -1)
                                             : Rotation == 2 ? (Scale > 0 ? -1 : 1)
                                                             : 0;
    ptrdiff_t start;
    ptrdiff_t stepJ;
    ptrdiff_t stepI;

    // The mapping is affine, so differences of three sample points give constant steps. For
    // example, with rotation 1, Scale 1 and pitch 64, stepJ is 64 and stepI is -1.
    explicit TransformScaleOneOrMinusOne(const Context& c) {
        start = Index(c, 0, 0);
        stepJ = Index(c, 1, 0) - start;
        stepI = Index(c, 0, 1) - start;
    }

    // Mirroring is applied to destination coordinates first, then rotation maps them into the
    // source. For example, with rotation 2 and a 4 x 3 source, destination (0,0) reads source
    // column 3, row 2.
    static ptrdiff_t Index(const Context& c, int j, int i) {
        if (Scale < 0) {
            j = c.width - 1 - j;
        }
        if (c.scaleY < 0) {
            i = c.height - 1 - i;
        }
        const int w = c.srcWidth, h = c.srcHeight;
        int col = j, row = i;
        if (Rotation == 1) {
            col = w - 1 - i;
            row = j;
        } else if (Rotation == 2) {
            col = w - 1 - j;
            row = h - 1 - i;
        } else if (Rotation == 3) {
            col = i;
            row = h - 1 - j;
        }
        return (c.srcX + col) + static_cast<ptrdiff_t>(c.srcY + row) * c.srcPitch;
    }

    ptrdiff_t StepJ() const { return kConstStepJ != 0 ? kConstStepJ : stepJ; }
    static Sample Read(const Context& c, ptrdiff_t i) { return Format::At(c, i); }
};

// Half size: destination pixel (j, i) averages the 2 x 2 block at (srcX + 2j, srcY + 2i).
template <class Format> struct TransformScaleHalf {
    static constexpr ptrdiff_t kConstStepJ = 2;
    ptrdiff_t start;
    ptrdiff_t stepI;

    // Half scale does not consult scaleY or rotation, so mirroring and turning are ignored. Each
    // destination row advances two source rows.
    explicit TransformScaleHalf(const Context& c)
        : start(c.srcX + static_cast<ptrdiff_t>(c.srcY) * c.srcPitch), stepI(2 * c.srcPitch) {}

    ptrdiff_t StepJ() const { return kConstStepJ; }
    static Sample Read(const Context& c, ptrdiff_t i) { return Format::Half(c, i); }
};

// --- Transfers ----------------------------------------------------------------------

struct TransferReplace {
    static constexpr bool kReadsSource = true;
    // At partial opacity the source is blended over the destination with the opacity as alpha.
    template <class O> static void Apply(uint16_t& d, uint8_t*, Sample s, const Constants& c) {
        d = O::kFull ? s.c : BlendPixel(d, s.c, c.opacity);
    }
};

struct TransferKey {
    static constexpr bool kReadsSource = true;
    // The key is compared after palette look-up and, at half scale, after averaging. An averaged
    // block therefore matches only if its mean colour equals the key.
    template <class O> static void Apply(uint16_t& d, uint8_t*, Sample s, const Constants& c) {
        // Written as a select (not a skipped store) so that rows vectorise.
        const uint16_t v = O::kFull ? s.c : BlendPixel(d, s.c, c.opacity);
        d = s.c != c.keyPixel ? v : d;
    }
};

struct TransferAdditive {
    static constexpr bool kReadsSource = true;
    template <class O> static void Apply(uint16_t& d, uint8_t*, Sample s, const Constants& c) {
        // For example, a destination red of 20 plus a source red of 20 clamps to 31. At opacity
        // 128 the source's 20 first becomes 10, giving 30.
        int sr = Red(s.c), sg = Green(s.c), sb = Blue(s.c);
        if (!O::kFull) {
            sr = (c.opacity * sr) >> 8;
            sg = (c.opacity * sg) >> 8;
            sb = (c.opacity * sb) >> 8;
        }
        const int r = Red(d) + sr, g = Green(d) + sg, b = Blue(d) + sb;
        d = Pack(r > 31 ? 31 : r, g > 63 ? 63 : g, b > 31 ? 31 : b);
    }
};

struct TransferMultiply {
    static constexpr bool kReadsSource = true;
    template <class O> static void Apply(uint16_t& d, uint8_t*, Sample s, const Constants&) {
        // Opacity is ignored. For example, a red of 31 multiplied by a source red of 16 gives 16,
        // and black in either operand gives black.
        d = Pack(Red(d) * Red(s.c) / 31, Green(d) * Green(s.c) / 63, Blue(d) * Blue(s.c) / 31);
    }
};

struct TransferScreen {
    static constexpr bool kReadsSource = true;
    template <class O> static void Apply(uint16_t& d, uint8_t*, Sample s, const Constants&) {
        // Opacity is ignored. A full source channel (31 or 63) always yields full output in that
        // channel.
        d = Pack(31 - (((31 - Red(s.c)) * (31 - Red(d))) >> 5),
                 63 - (((63 - Green(s.c)) * (63 - Green(d))) >> 6),
                 31 - (((31 - Blue(s.c)) * (31 - Blue(d))) >> 5));
    }
};

// The constant colour; with an alpha plane the destination alpha takes the source's.
template <bool WithAlpha> struct TransferReplaceRGBOf {
    // Without an alpha plane the source is never read, and the row loop passes an empty sample.
    static constexpr bool kReadsSource = WithAlpha;
    template <class O> static void Apply(uint16_t& d, uint8_t* da, Sample s, const Constants& c) {
        d = c.colorPixel;
        if (WithAlpha) {
            *da = s.a;
        }
    }
};
using TransferReplaceRGB = TransferReplaceRGBOf<false>;
using TransferReplaceRGBAlpha = TransferReplaceRGBOf<true>;

// The source's own alpha (or the mask), scaled by the opacity when it is partial.
struct TransferBlend {
    static constexpr bool kReadsSource = true;
    template <class O> static void Apply(uint16_t& d, uint8_t*, Sample s, const Constants& c) {
        // At partial opacity a never reaches 255; for example, 255*254>>8 = 253. An alpha of 0
        // leaves the destination untouched.
        const int a = O::kFull ? s.a : (s.a * c.opacity) >> 8;
        const uint16_t blended = BlendPixel(d, s.c, a);
        d = a == 255 ? s.c : a != 0 ? blended : d;
    }
};

// Which combinations draw; the others only pack the colours.
template <class F, class O, class X> constexpr bool Draws() {
    constexpr bool full = O::kFull;
    if constexpr (F::kFamily == Family::RGB565 && !F::kIndexed) {
        return full || std::is_same_v<X, TransferReplace> || std::is_same_v<X, TransferKey> ||
               std::is_same_v<X, TransferAdditive>;
    } else if constexpr (F::kFamily == Family::RGB565) {
        return std::is_same_v<X, TransferKey> || std::is_same_v<X, TransferAdditive> ||
               (full && std::is_same_v<X, TransferReplace>);
    } else if constexpr (F::kFamily == Family::RGBA5658) {
        return std::is_same_v<X, TransferBlend> ||
               (full && !F::kIndexed && std::is_same_v<X, TransferReplaceRGBAlpha>);
    } else {
        return std::is_same_v<X, TransferBlend>;
    }
}

// --- The routines ---------------------------------------------------------------------

template <class F, class O, class T, class X> struct Blit_ {
    static void f(const Context& c) {
        if constexpr (Draws<F, O, X>()) {
            // A missing destination, a source or source alpha that the transfer would read, or a
            // destination alpha that ReplaceRGBAlpha writes, turns the whole blit into nothing.
            if (c.dst == nullptr || (X::kReadsSource && c.src == nullptr) ||
                (std::is_same_v<F, FormatRGBA5658> && X::kReadsSource && c.srcAlpha == nullptr) ||
                (std::is_same_v<X, TransferReplaceRGBAlpha> && c.dstAlpha == nullptr)) {
                return;
            }
            const T t(c);
            const ptrdiff_t stepJ = t.StepJ();
            const Constants k{c.opacity, c.colorPixel, c.keyPixel};
            const int width = c.width;
            for (int i = 0; i < c.height; ++i) {
                // The same offset addresses the colour plane and the destination alpha plane.
                const ptrdiff_t row = c.dstX + static_cast<ptrdiff_t>(c.dstY + i) * c.dstPitch;
                uint16_t* __restrict d = c.dst + row;
                uint8_t* da = c.dstAlpha != nullptr ? c.dstAlpha + row : nullptr;
                ptrdiff_t s = t.start + i * t.stepI;
                // A row copy uses memmove, so a source and destination within one buffer may
                // overlap.
                if constexpr (std::is_same_v<F, FormatRGB565> &&
                              std::is_same_v<X, TransferReplace> && O::kFull &&
                              T::kConstStepJ == 1) {
                    // A straight copy of a row.
                    std::memmove(d, FormatRGB565::Px(c) + s, sizeof(uint16_t) * c.width);
                } else if constexpr (!X::kReadsSource) {
                    for (int j = 0; j < width; ++j) {
                        X::template Apply<O>(d[j], nullptr, Sample{0, 0}, k);
                    }
                } else if constexpr (T::kConstStepJ != 0) {
                    if constexpr (std::is_same_v<F, FormatRGB565> && T::kConstStepJ == 1) {
                        // A contiguous row of direct pixels: a plain loop that vectorises.
                        const uint16_t* __restrict sp = FormatRGB565::Px(c) + s;
                        for (int j = 0; j < width; ++j) {
                            X::template Apply<O>(d[j], nullptr, Sample{sp[j], 255}, k);
                        }
                    } else {
                        for (int j = 0; j < width; ++j, s += T::kConstStepJ) {
                            X::template Apply<O>(d[j], da != nullptr ? da + j : nullptr,
                                                 T::Read(c, s), k);
                        }
                    }
                } else {
                    for (int j = 0; j < width; ++j, s += stepJ) {
                        X::template Apply<O>(d[j], da != nullptr ? da + j : nullptr, T::Read(c, s),
                                             k);
                    }
                }
            }
        } else {
            (void)c;
        }
    }
};

// --- Dispatch -------------------------------------------------------------------------

template <class F, class O, class T> void PickTransfer(const Context& c, const BlitParams& p) {
    // The flags are tested in precedence order: additive, then key, replaceRGB, multiply, screen,
    // and finally plain replace. Alpha and mask sources ignore key, multiply and screen.
    if constexpr (F::kFamily == Family::RGB565) {
        if (p.additive) {
            Blit_<F, O, T, TransferAdditive>::f(c);
        } else if (p.key) {
            Blit_<F, O, T, TransferKey>::f(c);
        } else if (p.replaceRGB) {
            Blit_<F, O, T, TransferReplaceRGB>::f(c);
        } else if (p.multiply) {
            Blit_<F, O, T, TransferMultiply>::f(c);
        } else if (p.screen) {
            Blit_<F, O, T, TransferScreen>::f(c);
        } else {
            Blit_<F, O, T, TransferReplace>::f(c);
        }
    } else if constexpr (F::kFamily == Family::RGBA5658) {
        if (p.additive) {
            Blit_<F, O, T, TransferAdditive>::f(c);
        } else if (p.replaceRGB) {
            Blit_<F, O, T, TransferReplaceRGBAlpha>::f(c);
        } else {
            Blit_<F, O, T, TransferBlend>::f(c);
        }
    } else {
        if (p.additive) {
            Blit_<F, O, T, TransferAdditive>::f(c);
        } else {
            Blit_<F, O, T, TransferBlend>::f(c);
        }
    }
}

template <class F, class O, int Scale> void PickRotation(const Context& c, const BlitParams& p) {
    // Any rotation count outside 0 to 3 returns without drawing.
    switch (c.rotation) {
    case 0:
        PickTransfer<F, O, TransformScaleOneOrMinusOne<F, Scale, 0>>(c, p);
        break;
    case 1:
        PickTransfer<F, O, TransformScaleOneOrMinusOne<F, Scale, 1>>(c, p);
        break;
    case 2:
        PickTransfer<F, O, TransformScaleOneOrMinusOne<F, Scale, 2>>(c, p);
        break;
    case 3:
        PickTransfer<F, O, TransformScaleOneOrMinusOne<F, Scale, 3>>(c, p);
        break;
    default:
        break; // not a quarter-turn count: nothing is drawn
    }
}

template <class F, class O> void PickTransform(const Context& c, const BlitParams& p) {
    // Half scale is chosen from scaleX alone, before scaleY is checked.
    if (c.scaleX == kScaleHalf) {
        PickTransfer<F, O, TransformScaleHalf<F>>(c, p);
        return;
    }
    if (c.scaleX != kScaleOne && c.scaleX != -kScaleOne) {
        return;
    }
    // The walk only knows whole-pixel steps: any other vertical scale draws nothing.
    if (c.scaleY != kScaleOne && c.scaleY != -kScaleOne) {
        return;
    }
    if (c.scaleX > 0) {
        PickRotation<F, O, 1>(c, p);
    } else {
        PickRotation<F, O, -1>(c, p);
    }
}

template <class F> void PickOpacity(const Context& c, const BlitParams& p) {
    // Opacity 0 returns before any routine is chosen.
    if (c.opacity == 0) {
        return;
    }
    if (c.opacity == 255) {
        PickTransform<F, OpacityFull>(c, p);
    } else {
        PickTransform<F, OpacityPartial>(c, p);
    }
}

// Packs the colours into the request (every dispatch does this, drawn or not) and
// copies what the routines read.
void Prepare(Context& c, const BlitParams& p) {
    // These packed colours are written back into the caller's params, so this happens even when
    // nothing is drawn.
    p.colorPixel = PackRGB565(p.color);
    p.keyPixel = PackRGB565(p.keyColor);
    c.dst = p.dst;
    c.dstAlpha = p.dstAlpha;
    c.dstPitch = p.dstPitch;
    c.dstX = p.dstX;
    c.dstY = p.dstY;
    c.width = p.dstWidth;
    c.height = p.dstHeight;
    c.src = p.src;
    c.srcAlpha = p.srcAlpha;
    c.srcPitch = p.srcPitch;
    c.srcX = p.srcX;
    c.srcY = p.srcY;
    c.srcWidth = p.srcWidth;
    c.srcHeight = p.srcHeight;
    c.scaleX = p.scaleX;
    c.scaleY = p.scaleY;
    c.rotation = p.rotation;
    c.opacity = p.opacity;
    c.colorPixel = p.colorPixel;
    c.keyPixel = p.keyPixel;
}

// Decodes the palette's entries: `entrySize` bytes each, RGB565 colour first and,
// with three bytes, alpha after it. Indices past the palette's entries read black
// with alpha 0 instead of memory beyond the table.
void DecodePalette(Context& c, const Palette& palette, int entrySize) {
    // Clearing the tables first makes any index without a palette entry read as black with alpha
    // 0.
    std::memset(c.lutColor, 0, sizeof c.lutColor);
    std::memset(c.lutAlpha, 0, sizeof c.lutAlpha);
    const signed char* e = palette.GetEntries();
    if (e == nullptr) {
        return;
    }
    const int bytes = palette.NumBytesInPalette();
    // Only whole entries are decoded. For example, 16 bytes of 3-byte entries give indices 0 to 4,
    // and the rest stay zero.
    for (int k = 0; k < 256 && (k + 1) * entrySize <= bytes; ++k) {
        const uint8_t* q = reinterpret_cast<const uint8_t*>(e) + k * entrySize;
        // Colours are stored little-endian, low byte first. Two-byte entries get alpha 255.
        c.lutColor[k] = static_cast<uint16_t>(q[0] | (q[1] << 8));
        c.lutAlpha[k] = entrySize >= 3 ? q[2] : 255;
    }
}

} // namespace

void Blit_RGB565(const BlitParams& params) {
    Context c;
    Prepare(c, params);
    // The palette pointer, not the format, decides whether source bytes are indices.
    if (params.palette != nullptr) {
        DecodePalette(c, *params.palette, 2);
        PickOpacity<FormatI8RGB565>(c, params);
    } else {
        PickOpacity<FormatRGB565>(c, params);
    }
}

void Blit_RGBA5658(const BlitParams& params) {
    Context c;
    Prepare(c, params);
    if (params.palette != nullptr) {
        DecodePalette(c, *params.palette, 3);
        PickOpacity<FormatI8RGBA5658>(c, params);
    } else {
        PickOpacity<FormatRGBA5658>(c, params);
    }
}

void Blit_A8RGB565(const BlitParams& params) {
    Context c;
    Prepare(c, params);
    PickOpacity<FormatA8RGB565>(c, params);
}

namespace Blitters {

void Blit(PixelFormat::Type format, const BlitParams& params) {
    // Each indexed format shares its entry with the direct format. Any other format draws nothing.
    switch (format) {
    case PixelFormat::RGB565:
    case PixelFormat::I8_RGB565:
        Blit_RGB565(params);
        break;
    case PixelFormat::RGBA5658:
    case PixelFormat::I8_RGBA5658:
        Blit_RGBA5658(params);
        break;
    case PixelFormat::A8:
        Blit_A8RGB565(params);
        break;
    default:
        break;
    }
}

} // namespace Blitters
