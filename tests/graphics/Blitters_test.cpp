/*
 * Checks the blitters against a slow per-pixel model of the same rules. A seeded sweep builds
 * source images in five formats and runs both Reference and Blitters::Blit on identical random
 * destinations. It does this for every opacity, scale and rotation walk and transfer mode, and
 * demands identical colour and alpha planes plus the packed colour and key the blit stores in its
 * parameters. Selected and Draws decide which transfer, if any, a request reaches; Reference then
 * maps each destination pixel back through mirroring, quarter turns or 2x2 averaging and applies
 * it. Named tests pin single cases: saturation, floor rounding, packed keys, half-scale averaging,
 * quarter turns, undispatched formats and palette indices past the end.
 */
#include "graphics/Blitters.h"
#include "graphics/Palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using PF = PixelFormat;

// --- A slow per-pixel reference, written from the rules one pixel at a time ---------

int R(int p) {
    // Channels follow the 5-6-5 packing: red in bits 11 to 15, green in bits 5 to 10, blue in bits
    // 0 to 4.
    return (p >> 11) & 31;
}
int G(int p) {
    return (p >> 5) & 63;
}
int B(int p) {
    return p & 31;
}
// Packs without masking, so callers must keep r and b under 32 and g under 64 or the channels
// overlap.
uint16_t P(int r, int g, int b) {
    return uint16_t((r << 11) | (g << 5) | b);
}

// Division by 256 rounding toward minus infinity, as an arithmetic shift right by 8 would; -3968
// gives -16 where plain division gives -15.
int FloorShift8(int v) {
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}
// Moves d toward s by a/256 of the gap. Source 0 onto red 31 at a=128 gives 31 +
// floor(128*-31/256) = 31 + floor(-15.5) = 15, the case TransferCases names.
int BlendChannel(int d, int s, int a) {
    return d + FloorShift8(a * (s - d));
}
uint16_t Blend(int d, int s, int a) {
    return P(BlendChannel(R(d), R(s), a), BlendChannel(G(d), G(s), a), BlendChannel(B(d), B(s), a));
}

enum class Src { RGB565, I8RGB565, RGBA5658, I8RGBA5658, A8 };

struct Image {
    Src kind = Src::RGB565;
    int w = 0, h = 0;
    std::vector<uint16_t> colour; // RGB565 pixels (direct formats)
    std::vector<uint8_t> bytes;   // indices, masks or the alpha plane
    std::vector<uint8_t> entries; // palette entries
    // Built by FillRandom from entries for the indexed kinds and handed to the blit; the reference
    // reads entries directly.
    Palette palette;
};

struct Pixel {
    // c is an RGB565 value and a an alpha from 0 to 255; opaque kinds report 255.
    int c, a;
};

Pixel Fetch(const Image& im, int x, int y) {
    // Row-major index with w as the pitch, so x and y must lie inside the w by h image.
    const int i = y * im.w + x;
    switch (im.kind) {
    case Src::RGB565:
        return {im.colour[i], 255};
    case Src::RGBA5658:
        return {im.colour[i], im.bytes[i]};
    case Src::I8RGB565: {
        const int k = im.bytes[i];
        // Two bytes per entry, low byte first.
        return {im.entries[2 * k] | (im.entries[2 * k + 1] << 8), 255};
    }
    case Src::I8RGBA5658: {
        const int k = im.bytes[i];
        // Three bytes per entry: the colour low byte first, then alpha.
        return {im.entries[3 * k] | (im.entries[3 * k + 1] << 8), im.entries[3 * k + 2]};
    }
    case Src::A8:
        // A mask carries only coverage; its colour comes from the request.
        return {0, im.bytes[i]};
    }
    return {0, 0};
}

// ModeCount bounds the sweep loop and the length of kModeNames, which must list names in the same
// order.
enum Mode { Replace, Additive, Key, ReplaceRGB, Multiply, Screen, ModeCount };
const char* const kModeNames[] = {"replace", "additive", "key", "replaceRGB", "multiply", "screen"};

bool IsFamily5658(Src s) {
    return s == Src::RGBA5658 || s == Src::I8RGBA5658;
}

// The transfer a request selects, in the order the flags are looked at.
Mode Selected(Src s, Mode m) {
    // Additive wins for every source, even those that Draws then rejects.
    if (m == Additive) {
        return Additive;
    }
    // Alpha-carrying sources ignore key, multiply and screen and fall back to their alpha blend.
    if (IsFamily5658(s)) {
        return m == ReplaceRGB ? ReplaceRGB : Replace; // Replace stands for the alpha blend
    }
    if (s == Src::A8) {
        return Replace; // the mask blend
    }
    return m;
}

// full means opacity 255. RGB565 draws multiply, screen and replaceRGB only at full opacity, an
// indexed RGB565 source replaces only at full opacity, and additive on an alpha or mask source
// draws nothing.
bool Draws(Src s, bool full, Mode m) {
    switch (s) {
    case Src::RGB565:
        return full || m == Replace || m == Key || m == Additive;
    case Src::I8RGB565:
        return m == Key || m == Additive || (full && m == Replace);
    case Src::RGBA5658:
        return m == Replace || (full && m == ReplaceRGB);
    case Src::I8RGBA5658:
    case Src::A8:
        return m == Replace;
    }
    return false;
}

struct Request {
    int opacity;
    // Scales use 0x10000 for one and 0x8000 for a half, negative for a mirror; rotation counts
    // quarter turns.
    int scaleX, scaleY, rotation;
    Mode mode;
    // srcW and srcH are read only by the rotations; the half-scale path reads a 2*dstW by 2*dstH
    // block from srcX, srcY.
    int dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH;
    Color888 colour, keyColour;
};

void Reference(const Image& im, const Request& q, std::vector<uint16_t>& dst,
               std::vector<uint8_t>& dstAlpha, int dstPitch) {
    const bool full = q.opacity == 255;
    const Mode mode = Selected(im.kind, q.mode);
    if (q.opacity == 0 || !Draws(im.kind, full, mode)) {
        return;
    }
    // Half scale is recognised from scaleX alone, with scaleY and rotation unchecked, so the
    // sweep's half walk with scaleY 0x10000 and rotation 3 is modelled as a plain half.
    const bool half = q.scaleX == 0x8000;
    if (!half) {
        // Any other scale, such as 2 or a vertical half under a unit horizontal scale, draws
        // nothing.
        if (q.scaleX != 0x10000 && q.scaleX != -0x10000) {
            return;
        }
        if ((q.scaleY != 0x10000 && q.scaleY != -0x10000) || q.rotation < 0 || q.rotation > 3) {
            return;
        }
    }
    // Packing drops the low bits, so red 0xFD and 0xF8 both pack to 31.
    const int colourPixel = P(q.colour.red >> 3, q.colour.green >> 2, q.colour.blue >> 3);
    const int keyPixel = P(q.keyColour.red >> 3, q.keyColour.green >> 2, q.keyColour.blue >> 3);
    for (int i = 0; i < q.dstH; ++i) {
        for (int j = 0; j < q.dstW; ++j) {
            Pixel s;
            if (half) {
                Pixel p[4];
                for (int k = 0; k < 4; ++k) {
                    // k walks the 2x2 block: bit 0 picks the column, bit 1 the row.
                    p[k] = Fetch(im, q.srcX + 2 * j + (k & 1), q.srcY + 2 * i + (k >> 1));
                }
                // Channel averages truncate: reds 31, 31, 31, 30 give 123/4 = 30, as
                // HalfScaleAveragesRoundingDown expects.
                s.c = P((R(p[0].c) + R(p[1].c) + R(p[2].c) + R(p[3].c)) / 4,
                        (G(p[0].c) + G(p[1].c) + G(p[2].c) + G(p[3].c)) / 4,
                        (B(p[0].c) + B(p[1].c) + B(p[2].c) + B(p[3].c)) / 4);
                if (im.kind == Src::A8) {
                    // A mask's alpha is averaged as a 3-bit top field and a 5-bit low field, each
                    // truncated: masks 0, 0, 0, 255 give 7/4 = 1 and 31/4 = 7, so (1 << 5) | 7 =
                    // 39.
                    int top = 0, low = 0;
                    for (const Pixel& x : p) {
                        top += x.a >> 5;
                        low += x.a & 31;
                    }
                    s.a = ((top / 4) << 5) | (low / 4);
                } else {
                    // Other alphas round to nearest through the +2.
                    s.a = (p[0].a + p[1].a + p[2].a + p[3].a + 2) / 4;
                }
            } else {
                // Mirroring is applied in destination space before the turn.
                const int jj = q.scaleX < 0 ? q.dstW - 1 - j : j;
                const int ii = q.scaleY < 0 ? q.dstH - 1 - i : i;
                int col = jj, row = ii;
                // Rotation 1 maps destination (jj, ii) to source column srcW-1-ii, row jj; a
                // two-pixel row a, b into a one-by-two destination writes b then a.
                if (q.rotation == 1) {
                    col = q.srcW - 1 - ii;
                    row = jj;
                } else if (q.rotation == 2) {
                    col = q.srcW - 1 - jj;
                    row = q.srcH - 1 - ii;
                } else if (q.rotation == 3) {
                    col = ii;
                    row = q.srcH - 1 - jj;
                }
                s = Fetch(im, q.srcX + col, q.srcY + row);
            }
            // dstPitch counts pixels and indexes both the colour and the alpha plane.
            const int at = (q.dstX + j) + (q.dstY + i) * dstPitch;
            const int d = dst[at];
            const int o = q.opacity;
            // Alpha sources in their alpha blend take this path; a mask tints with the request
            // colour instead of a source colour.
            if (im.kind == Src::A8 || (IsFamily5658(im.kind) && mode == Replace)) {
                const int c = im.kind == Src::A8 ? colourPixel : s.c;
                // Partial opacity scales alpha by o/256 truncated, so 255*254/256 = 253 and the
                // direct write happens only at full opacity; alpha 0 leaves the pixel alone.
                const int a = full ? s.a : s.a * o / 256;
                if (a == 255) {
                    dst[at] = uint16_t(c);
                } else if (a != 0) {
                    dst[at] = Blend(d, c, a);
                }
                continue;
            }
            switch (mode) {
            case Replace:
                dst[at] = full ? uint16_t(s.c) : Blend(d, s.c, o);
                break;
            case Key:
                // The key compares packed 565 values, so the low bits of keyColour never matter.
                if (s.c != keyPixel) {
                    dst[at] = full ? uint16_t(s.c) : Blend(d, s.c, o);
                }
                break;
            case Additive: {
                // Each source channel is scaled by o/256 truncated before the saturating add: red
                // 31 at 128 adds 15.
                const int sr = full ? R(s.c) : o * R(s.c) / 256;
                const int sg = full ? G(s.c) : o * G(s.c) / 256;
                const int sb = full ? B(s.c) : o * B(s.c) / 256;
                dst[at] =
                    P(std::min(R(d) + sr, 31), std::min(G(d) + sg, 63), std::min(B(d) + sb, 31));
                break;
            }
            case Multiply:
                // Divides by the channel maxima, so a white source leaves the destination
                // unchanged and a black one clears it.
                dst[at] = P(R(d) * R(s.c) / 31, G(d) * G(s.c) / 63, B(d) * B(s.c) / 31);
                break;
            case Screen:
                // Divides by 32 and 64 rather than the maxima: black over black gives 31 - 961/32
                // = 1 in red and blue and 63 - 3969/64 = 1 in green, 0x0821.
                dst[at] =
                    P(31 - (31 - R(s.c)) * (31 - R(d)) / 32, 63 - (63 - G(s.c)) * (63 - G(d)) / 64,
                      31 - (31 - B(s.c)) * (31 - B(d)) / 32);
                break;
            case ReplaceRGB:
                // Writes the request colour, not the source colour; alpha sources also copy their
                // alpha into the destination alpha plane.
                dst[at] = uint16_t(colourPixel);
                if (IsFamily5658(im.kind)) {
                    dstAlpha[at] = uint8_t(s.a);
                }
                break;
            default:
                break;
            }
        }
    }
}

// --- The comparison ---------------------------------------------------------------------

void FillRandom(Image& im, Src kind, int w, int h, std::mt19937& rng) {
    im.kind = kind;
    im.w = w;
    im.h = h;
    std::uniform_int_distribution<int> any(0, 0xFFFF);
    const int n = w * h;
    // Few distinct values, so that key matches and alpha 0 / 255 occur often.
    auto alpha = [&] {
        // A quarter of alphas are 0, a quarter 255, the rest any byte.
        const int v = any(rng) % 4;
        return v == 0 ? 0 : v == 1 ? 255 : any(rng) & 0xFF;
    };
    // Half of colours come from these three, so repeats and key matches are common.
    const uint16_t common[] = {0xF800, 0x0000, 0xFFFF};
    auto colour = [&] {
        const int v = any(rng) % 6;
        return v < 3 ? common[v] : uint16_t(any(rng));
    };
    switch (kind) {
    case Src::RGB565:
    case Src::RGBA5658:
        // RGB565 also gets an alpha byte per pixel, which Fetch never reads for that kind.
        for (int i = 0; i < n; ++i) {
            im.colour.push_back(colour());
            im.bytes.push_back(uint8_t(alpha()));
        }
        break;
    case Src::I8RGB565:
    case Src::I8RGBA5658: {
        const int size = kind == Src::I8RGB565 ? 2 : 3;
        // All 256 entries are filled, so every index byte lands inside the palette.
        for (int k = 0; k < 256; ++k) {
            const uint16_t c = colour();
            im.entries.push_back(uint8_t(c & 0xFF));
            im.entries.push_back(uint8_t(c >> 8));
            if (size == 3) {
                im.entries.push_back(uint8_t(alpha()));
            }
        }
        // The palette is built from the same bytes Fetch reads, so both sides see identical
        // entries.
        im.palette.SetEntries(size == 2 ? PF::RGB565 : PF::RGBA5658, 256, im.entries.data());
        for (int i = 0; i < n; ++i) {
            im.bytes.push_back(uint8_t(any(rng)));
        }
        break;
    }
    case Src::A8:
        for (int i = 0; i < n; ++i) {
            im.bytes.push_back(uint8_t(alpha()));
        }
        break;
    }
}

// Maps each model kind to the pixel format Blitters::Blit dispatches on.
PF::Type FormatOf(Src s) {
    switch (s) {
    case Src::RGB565:
        return PF::RGB565;
    case Src::I8RGB565:
        return PF::I8_RGB565;
    case Src::RGBA5658:
        return PF::RGBA5658;
    case Src::I8RGBA5658:
        return PF::I8_RGBA5658;
    case Src::A8:
        return PF::A8;
    }
    return PF::RGB565;
}

TEST(Blitters, EveryCombinationMatchesThePerPixelReference) {
    // A fixed seed makes every run identical, so a failing combination reproduces.
    std::mt19937 rng(1234);
    const Src kinds[] = {Src::RGB565, Src::I8RGB565, Src::RGBA5658, Src::I8RGBA5658, Src::A8};
    // Covers none, full, the values next to each and two midpoints.
    const int opacities[] = {255, 0, 1, 128, 254, 77};
    struct Walk {
        int scaleX, scaleY, rotation;
    };
    // Two half-scale walks, then sixteen mirror and turn walks, then four that draw nothing: 22 in
    // all, which the final count relies on.
    std::vector<Walk> walks = {{0x8000, 0x8000, 0}, {0x8000, 0x10000, 3}};
    for (int sx : {0x10000, -0x10000}) {
        for (int sy : {0x10000, -0x10000}) {
            for (int r = 0; r < 4; ++r) {
                walks.push_back({sx, sy, r});
            }
        }
    }
    // Requests that draw nothing: other scales, a fifth rotation, a vertical scale
    // other than 1 or -1.
    walks.push_back({0x20000, 0x10000, 0});
    walks.push_back({0x10000, 0x10000, 4});
    walks.push_back({0x10000, 0x8000, 0});
    walks.push_back({-0x10000, 0x20000, 1});

    // Unit walks read up to column 7 and row 6, half walks up to column 10 and row 7, all inside
    // 11 by 9; writes end by column 9 and row 10, inside 24 by 20.
    constexpr int kSrcW = 11, kSrcH = 9, kPitch = 24, kDstRows = 20;
    int combinations = 0, drawn = 0;
    for (Src kind : kinds) {
        Image im;
        FillRandom(im, kind, kSrcW, kSrcH, rng);
        for (int opacity : opacities) {
            for (const Walk& walk : walks) {
                for (int m = 0; m < ModeCount; ++m) {
                    Request q{};
                    q.opacity = opacity;
                    q.scaleX = walk.scaleX;
                    q.scaleY = walk.scaleY;
                    q.rotation = walk.rotation;
                    q.mode = Mode(m);
                    q.srcX = 1;
                    q.srcY = 2;
                    q.dstX = 3;
                    q.dstY = 4;
                    if (walk.scaleX == 0x8000) {
                        // Five by three destination pixels from a ten by six block; srcW and srcH
                        // stay zero because the half path ignores them.
                        q.dstW = (kSrcW - 1) / 2;
                        q.dstH = (kSrcH - 2) / 2;
                    } else {
                        q.srcW = 7;
                        q.srcH = 5;
                        // Quarter turns swap the destination dimensions.
                        const bool turned = walk.rotation == 1 || walk.rotation == 3;
                        q.dstW = turned ? q.srcH : q.srcW;
                        q.dstH = turned ? q.srcW : q.srcH;
                    }
                    q.colour = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
                    // The key is the colour of a source pixel, so that it matches.
                    const Pixel k = Fetch(im, 2, 3);
                    // Random low red bits vanish in packing, so a match needs the blit to compare
                    // packed values.
                    q.keyColour = {uint8_t(R(k.c) << 3 | (rng() & 7)), uint8_t(G(k.c) << 2),
                                   uint8_t(B(k.c) << 3)};

                    // Random contents make both untouched pixels and blends observable.
                    std::vector<uint16_t> dst(kPitch * kDstRows);
                    std::vector<uint8_t> dstAlpha(dst.size());
                    for (auto& v : dst) {
                        v = uint16_t(rng());
                    }
                    for (auto& v : dstAlpha) {
                        v = uint8_t(rng());
                    }
                    std::vector<uint16_t> expected = dst;
                    std::vector<uint8_t> expectedAlpha = dstAlpha;
                    Reference(im, q, expected, expectedAlpha, kPitch);

                    BlitParams p;
                    p.dst = dst.data();
                    p.dstAlpha = dstAlpha.data();
                    p.dstX = int16_t(q.dstX);
                    p.dstY = int16_t(q.dstY);
                    p.dstWidth = int16_t(q.dstW);
                    p.dstHeight = int16_t(q.dstH);
                    p.dstPitch = kPitch;
                    const bool indexed = kind == Src::I8RGB565 || kind == Src::I8RGBA5658;
                    // Direct sources pass their colour vector; indexed and mask sources pass the
                    // byte plane.
                    if (kind == Src::RGB565 || kind == Src::RGBA5658) {
                        p.src = im.colour.data();
                    } else {
                        p.src = im.bytes.data();
                    }
                    // Only RGBA5658 has a separate alpha plane; indexed 5658 takes alpha from its
                    // palette.
                    p.srcAlpha = kind == Src::RGBA5658 ? im.bytes.data() : nullptr;
                    p.palette = indexed ? &im.palette : nullptr;
                    p.srcX = int16_t(q.srcX);
                    p.srcY = int16_t(q.srcY);
                    p.srcWidth = int16_t(q.srcW);
                    p.srcHeight = int16_t(q.srcH);
                    p.srcPitch = kSrcW;
                    p.scaleX = q.scaleX;
                    p.scaleY = q.scaleY;
                    p.rotation = BlitParams::Rotation(q.rotation);
                    p.opacity = uint8_t(q.opacity);
                    p.color = q.colour;
                    p.keyColor = q.keyColour;
                    // Replace is a request with none of these flags set.
                    p.additive = q.mode == Additive;
                    p.key = q.mode == Key;
                    p.replaceRGB = q.mode == ReplaceRGB;
                    p.multiply = q.mode == Multiply;
                    p.screen = q.mode == Screen;
                    // Kept to count the combinations that changed colour pixels.
                    const std::vector<uint16_t> before = dst;
                    Blitters::Blit(FormatOf(kind), p);

                    SCOPED_TRACE(testing::Message()
                                 << "source " << int(kind) << " opacity " << opacity << " scale "
                                 << std::hex << walk.scaleX << "/" << walk.scaleY << std::dec
                                 << " rotation " << walk.rotation << " " << kModeNames[m]);
                    // ASSERT stops at the first mismatching combination, which the trace names.
                    ASSERT_EQ(dst, expected);
                    ASSERT_EQ(dstAlpha, expectedAlpha);
                    // Blit must store the packed colour and key in p even for combinations that
                    // draw nothing.
                    EXPECT_EQ(p.colorPixel,
                              P(q.colour.red >> 3, q.colour.green >> 2, q.colour.blue >> 3));
                    EXPECT_EQ(p.keyPixel, P(q.keyColour.red >> 3, q.keyColour.green >> 2,
                                            q.keyColour.blue >> 3));
                    ++combinations;
                    drawn += dst != before;
                }
            }
        }
    }
    // 5 kinds, 6 opacities, 22 walks and 6 modes make 3960 combinations.
    EXPECT_EQ(combinations, 5 * 6 * 22 * 6);
    // Guards against a sweep where most combinations leave the destination unchanged and so match
    // trivially.
    EXPECT_GT(drawn, combinations / 4); // the reference is not vacuous
}

// --- Named cases -----------------------------------------------------------------------

struct One {
    uint16_t src, dst;
    uint8_t opacity;
    Mode mode;
    uint16_t expected;
};

// Leaves scale, rotation and positions at BlitParams defaults; the named cases need those to be an
// unrotated unit copy at the origin.
uint16_t BlitOne(const One& c) {
    uint16_t s = c.src, d = c.dst;
    BlitParams p;
    p.dst = &d;
    p.src = &s;
    p.dstWidth = p.dstHeight = 1;
    p.srcWidth = p.srcHeight = 1;
    p.dstPitch = p.srcPitch = 1;
    p.opacity = c.opacity;
    p.additive = c.mode == Additive;
    p.multiply = c.mode == Multiply;
    p.screen = c.mode == Screen;
    Blitters::Blit(PF::RGB565, p);
    return d;
}

TEST(Blitters, TransferCases) {
    // Screen of black onto black gives 1 per channel because of the /32 and /64 divisors; multiply
    // by white is the identity.
    const One cases[] = {
        {0xF800, 0x0800, 255, Additive, 0xF800}, // red saturates
        {0x07E0, 0x0020, 255, Additive, 0x07E0}, // green saturates
        {0x001F, 0x0001, 255, Additive, 0x001F}, // blue saturates
        {0xF800, 0x0000, 128, Replace, 0x7800},  // half of red 31 is 15
        {0x0000, 0xF800, 128, Replace, 0x7800},  // floor of the negative half
        {0x0000, 0x0000, 255, Screen, 0x0821},   {0xFFFF, 0x1234, 255, Screen, 0xFFFF},
        {0xFFFF, 0x1234, 255, Multiply, 0x1234}, {0x0000, 0x1234, 255, Multiply, 0x0000},
        {0xFFFF, 0x1234, 128, Multiply, 0x1234}, // partial multiply draws nothing
        {0xFFFF, 0x1234, 0, Replace, 0x1234},
    };
    for (const One& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.src << " onto " << c.dst);
        EXPECT_EQ(BlitOne(c), c.expected);
    }
}

TEST(Blitters, KeyComparesPackedColours) {
    const uint16_t src[2] = {0xF800, 0x07E0};
    uint16_t dst[2] = {0x1111, 0x1111};
    BlitParams p;
    p.dst = dst;
    p.src = src;
    p.dstWidth = 2;
    p.dstHeight = 1;
    p.dstPitch = p.srcPitch = 2;
    p.key = true;
    p.keyColor = {0xFD, 0x01, 0x02}; // packs to 0xF800 like (0xF8, 0, 0)
    // The first source pixel equals the packed key and is skipped; the second is copied.
    Blitters::Blit(PF::RGB565, p);
    EXPECT_EQ(dst[0], 0x1111);
    EXPECT_EQ(dst[1], 0x07E0);
    EXPECT_EQ(p.keyPixel, 0xF800);
}

TEST(Blitters, HalfScaleAveragesRoundingDown) {
    const uint16_t src[4] = {P(31, 0, 0), P(31, 0, 0), P(31, 0, 0), P(30, 0, 0)};
    uint16_t dst = 0;
    BlitParams p;
    p.dst = &dst;
    p.src = src;
    p.dstWidth = p.dstHeight = 1;
    p.dstPitch = 1;
    p.srcPitch = 2;
    p.scaleX = p.scaleY = 0x8000;
    Blit_RGB565(p);
    // Rounding to nearest would give 31 from the average 30.75.
    EXPECT_EQ(R(dst), 30);

    // Full coverage writes the colour; one 255 among four averages to 39 under the split-field
    // rule, not 64.
    const uint8_t masks[2][4] = {{255, 255, 255, 255}, {0, 0, 0, 255}};
    const uint8_t expected[2] = {255, 39};
    for (int k = 0; k < 2; ++k) {
        // The mask blends white onto black: the result's blue is the mask scaled.
        uint16_t d = 0;
        p.dst = &d;
        p.src = masks[k];
        p.color = {255, 255, 255};
        Blitters::Blit(PF::A8, p);
        // White over black at alpha 39 gives blue floor(39*31/256) = 4.
        EXPECT_EQ(B(d), expected[k] == 255 ? 31 : (expected[k] * 31) >> 8) << k;
    }
}

TEST(Blitters, QuarterTurnsOfATwoPixelRow) {
    const uint16_t a = 0x1111, b = 0x2222;
    const uint16_t src[2] = {a, b};
    for (int rotation : {1, 3}) {
        uint16_t dst[2] = {0, 0};
        BlitParams p;
        p.dst = dst;
        p.src = src;
        p.srcWidth = 2;
        p.srcHeight = 1;
        p.dstWidth = 1;
        p.dstHeight = 2;
        p.dstPitch = 1;
        p.srcPitch = 2;
        p.rotation = BlitParams::Rotation(rotation);
        Blitters::Blit(PF::RGB565, p);
        // Rotation 1 reads the row from its end, rotation 3 from its start.
        EXPECT_EQ(dst[0], rotation == 1 ? b : a);
        EXPECT_EQ(dst[1], rotation == 1 ? a : b);
    }
}

TEST(Blitters, UnsupportedFormatsAndMissingPlanesDrawNothing) {
    uint16_t src = 0xFFFF, dst = 0x1234;
    BlitParams p;
    p.dst = &dst;
    p.src = &src;
    p.dstWidth = p.dstHeight = 1;
    p.dstPitch = p.srcPitch = 1;
    p.color = {255, 0, 0};
    // RGBA8888 must leave both the destination and p unchanged.
    Blitters::Blit(PF::RGBA8888, p);
    EXPECT_EQ(dst, 0x1234);
    EXPECT_EQ(p.colorPixel, 0); // nothing was dispatched

    // RGBA5658 without its alpha plane.
    Blitters::Blit(PF::RGBA5658, p);
    // The format is dispatched, as the packed colour shows, but without srcAlpha nothing is drawn.
    EXPECT_EQ(dst, 0x1234);
    EXPECT_EQ(p.colorPixel, 0xF800);
}

TEST(Blitters, IndicesPastThePaletteReadTransparentBlack) {
    const uint8_t entries[2 * 3] = {0xFF, 0xFF, 0xFF, 0x00, 0xF8, 0xFF};
    Palette palette;
    // Only two entries, so indices 2 and 200 fall past the end.
    palette.SetEntries(PF::RGBA5658, 2, entries);
    const uint8_t src[3] = {1, 2, 200};
    uint16_t dst[3] = {0x1234, 0x1234, 0x1234};
    BlitParams p;
    p.dst = dst;
    p.src = src;
    p.palette = &palette;
    p.dstWidth = 3;
    p.dstHeight = 1;
    p.dstPitch = p.srcPitch = 3;
    Blitters::Blit(PF::I8_RGBA5658, p);
    // Index 1 must draw its opaque colour; indices past the palette must leave the destination as
    // it was.
    EXPECT_EQ(dst[0], 0xF800);
    EXPECT_EQ(dst[1], 0x1234);
    EXPECT_EQ(dst[2], 0x1234);
}

} // namespace
