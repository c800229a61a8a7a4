/*
 * Serialises the more-games data formats into byte vectors and draws the pictures they carry. The
 * Put helpers append little-endian integers, raw float bits and NUL-terminated text. Each Write
 * function builds its body first, so that a header holding counts and sizes can go ahead of it.
 * Compress and Decompress are the signature-marked run-length pair used for pictures and textures.
 * The Make functions produce RGB565 or RGBA pixels, and WriteFile puts a finished vector on disk.
 */
#include "MoreGamesWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace moregames_data {

namespace {

// Decompress returns any input that does not start with these eight bytes unchanged.
const uint8_t kSignature[8] = {0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24};

// Each unit goes out low byte first, and a zero unit ends the text, so u"Buy" takes 8 bytes.
void PutText16(Bytes& out, const std::u16string& text) {
    for (char16_t unit : text) {
        PutU16(out, unit);
    }
    PutU16(out, 0);
}

void PutText8(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Keeps the top 5, 6 and 5 bits of red, green and blue; 0xFF8040 gives (31 << 11) | (32 << 5) | 8
// = 0xFC08.
uint16_t To565(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF;
    const uint32_t g = (rgb >> 8) & 0xFF;
    const uint32_t b = rgb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Blends each channel from a at t = 0 to b at t = 1, rounding to nearest; t = 0.5 between 0x000000
// and 0xFFFFFF gives 0x808080.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

} // namespace

void PutU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// memcpy keeps the bit pattern unconverted, so 1.0f is stored as 0x3F800000.
void PutF32(Bytes& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

// Output is the signature, the raw length as u32, then pairs: a non-zero n followed by a byte
// repeated n times, or 0 followed by n and then n literal bytes. Runs of three or more, capped at
// 255, become repeat pairs; shorter runs gather into literal blocks of at most 255. For example,
// AAAAB gives 4 'A' 0 1 'B'.
Bytes Compress(const Bytes& raw) {
    Bytes out(kSignature, kSignature + 8);
    PutU32(out, static_cast<uint32_t>(raw.size()));
    size_t i = 0;
    Bytes literal;
    auto flush = [&] {
        for (size_t at = 0; at < literal.size(); at += 255) {
            const size_t n = std::min<size_t>(255, literal.size() - at);
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), literal.begin() + static_cast<long>(at),
                       literal.begin() + static_cast<long>(at + n));
        }
        literal.clear();
    };
    while (i < raw.size()) {
        size_t run = 1;
        while (i + run < raw.size() && raw[i + run] == raw[i] && run < 255) {
            ++run;
        }
        if (run >= 3) {
            flush();
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(raw[i]);
            i += run;
        } else {
            literal.push_back(raw[i]);
            ++i;
        }
    }
    flush();
    return out;
}

// Anything shorter than the 12-byte header or lacking the signature passes through as is.
// Otherwise every run and literal block is clamped to the declared length and to the bytes left in
// the input. Decoding stops at that length or when fewer than two bytes remain.
Bytes Decompress(const Bytes& packed) {
    Bytes out;
    if (packed.size() < 12 || std::memcmp(packed.data(), kSignature, 8) != 0) {
        return packed;
    }
    const uint32_t size = packed[8] | (packed[9] << 8) | (packed[10] << 16) |
                          (static_cast<uint32_t>(packed[11]) << 24);
    size_t in = 12;
    while (in + 2 <= packed.size() && out.size() < size) {
        const uint8_t n = packed[in];
        const uint8_t b = packed[in + 1];
        in += 2;
        if (n != 0) {
            out.insert(out.end(), std::min<size_t>(n, size - out.size()), b);
        } else {
            const size_t m = std::min<size_t>({b, packed.size() - in, size - out.size()});
            out.insert(out.end(), packed.begin() + static_cast<long>(in),
                       packed.begin() + static_cast<long>(in + m));
            in += b;
        }
    }
    return out;
}

// The header is three u16 values (record count, body length, options.flags), and a non-negative
// override replaces the counted value. Each record is three UTF-16 texts, five u32 values, then
// four 8-bit texts.
Bytes WriteCatalogue(const std::vector<GameRecord>& games, const CatalogueOptions& options) {
    Bytes body;
    for (const GameRecord& g : games) {
        PutText16(body, g.title);
        PutText16(body, g.description);
        PutText16(body, g.caption);
        PutU32(body, g.languageMask);
        PutU32(body, g.flags);
        PutU32(body, g.frontId);
        PutU32(body, g.backId);
        PutU32(body, g.buttonId);
        PutText8(body, g.storeURL);
        PutText8(body, g.extraText);
        PutText8(body, g.movieLink);
        PutText8(body, g.productText);
    }
    Bytes out;
    PutU16(out,
           static_cast<uint16_t>(options.countOverride >= 0 ? options.countOverride
                                                            : static_cast<int32_t>(games.size())));
    PutU16(out, static_cast<uint16_t>(options.bodyLengthOverride >= 0
                                          ? options.bodyLengthOverride
                                          : static_cast<int32_t>(body.size())));
    PutU16(out, options.flags);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Layout: u16 zero, u16 count, u32 text bytes, then a 12-byte record per string whose second u16
// is its byte length with terminator, so "Back" gives (4 + 1) * 2 = 10. The UTF-16 texts follow in
// the same order.
Bytes WriteStringBank(const std::vector<std::u16string>& strings) {
    Bytes records;
    Bytes data;
    for (const std::u16string& s : strings) {
        const uint32_t bytes = static_cast<uint32_t>((s.size() + 1) * 2);
        PutU16(records, 0);
        PutU16(records, static_cast<uint16_t>(bytes));
        PutU32(records, 0);
        PutU32(records, 0);
        PutText16(data, s);
    }
    Bytes out;
    PutU16(out, 0);
    PutU16(out, static_cast<uint16_t>(strings.size()));
    PutU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Layout: u32 count, u32 total data bytes, a 48-byte entry per texture, then the stored bytes of
// each texture in table order.
Bytes WriteTexturePack(const std::vector<TextureSpec>& textures) {
    Bytes table;
    Bytes data;
    for (const TextureSpec& t : textures) {
        const Bytes stored = t.compress ? Compress(t.pixels) : t.pixels;
        char name[32] = {};
        if (t.unterminatedName) {
            std::memset(name, 'x', sizeof name);
        } else {
            // snprintf keeps at most 31 characters plus NUL, and the zeroed array pads shorter
            // names; the unterminated case fills all 32 bytes with 'x'.
            std::snprintf(name, sizeof name, "%s", t.name.c_str());
        }
        table.insert(table.end(), name, name + 32);
        PutU32(table, static_cast<uint32_t>(t.storedSizeOverride >= 0
                                                ? t.storedSizeOverride
                                                : static_cast<int64_t>(stored.size())));
        PutU16(table, t.format);
        PutU16(table, t.flags);
        PutU16(table, t.width);
        PutU16(table, t.height);
        PutU32(table, 0);
        data.insert(data.end(), stored.begin(), stored.end());
    }
    Bytes out;
    PutU32(out, static_cast<uint32_t>(textures.size()));
    PutU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A 20-byte header (stored size, width, height, and u and v as float bits) goes before the pixels.
Bytes WritePicture(uint32_t width, uint32_t height, float u, float v, const Bytes& pixels,
                   bool compress) {
    const Bytes stored = compress ? Compress(pixels) : pixels;
    Bytes out;
    PutU32(out, static_cast<uint32_t>(stored.size()));
    PutU32(out, width);
    PutU32(out, height);
    PutF32(out, u);
    PutF32(out, v);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

// Writes the low 16 bits in base 26, least significant digit first, with digit d written as 'z' -
// d. Thus 26 gives mgimagezy.dat, 675 = 25 * 26 + 25 gives mgimageaa.dat, and 0 still yields one
// z.
std::string PictureFileName(uint32_t id) {
    uint32_t value = id & 0xFFFF;
    std::string name;
    do {
        name.push_back(static_cast<char>('z' - value % 26));
        value /= 26;
    } while (value != 0);
    return "mgimage" + name + ".dat";
}

// The colour runs from bottom at row 0 to top at the last row; a one-row picture uses t = 0 to
// avoid dividing by zero. A 4-pixel frame is 0xF0F0F0, and pixels within 11 of the x = row
// diagonal are mixed 35% towards white.
Bytes MakeCardPicture(uint32_t width, uint32_t height, uint32_t top, uint32_t bottom) {
    Bytes out;
    out.reserve(static_cast<size_t>(width) * height * 2);
    for (uint32_t row = 0; row < height; ++row) {
        // Rows are stored bottom first: row 0 is the picture's bottom.
        const float t =
            height > 1 ? static_cast<float>(row) / static_cast<float>(height - 1) : 0.0f;
        const uint32_t base = Mix(bottom, top, t);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t colour = base;
            const bool frame = x < 4 || row < 4 || x + 4 >= width || row + 4 >= height;
            // The difference is taken in signed form because row can exceed x.
            const int64_t diagonal = static_cast<int64_t>(x) - static_cast<int64_t>(row);
            if (frame) {
                colour = 0xF0F0F0;
            } else if (diagonal > -12 && diagonal < 12) {
                colour = Mix(base, 0xFFFFFF, 0.35f);
            }
            PutU16(out, To565(colour));
        }
    }
    return out;
}

Bytes MakeSolid565(uint32_t width, uint32_t height, uint32_t colour) {
    Bytes out;
    for (uint32_t i = 0; i < width * height; ++i) {
        PutU16(out, To565(colour));
    }
    return out;
}

// RGBA, size x size: pixels within radius (half the size minus one) of the centre are opaque, and
// the rest get alpha 0. The glyph is painted white only inside the disc, and an unknown kind
// leaves a plain disc.
Bytes MakeIcon(const std::string& kind, uint32_t size, uint32_t colour) {
    Bytes out;
    const float c = static_cast<float>(size) / 2.0f;
    const float radius = c - 1.0f;
    for (uint32_t row = 0; row < size; ++row) {
        // Bottom first: y measured downwards from the top for drawing.
        const float y = static_cast<float>(size - 1 - row) + 0.5f - c;
        for (uint32_t col = 0; col < size; ++col) {
            const float x = static_cast<float>(col) + 0.5f - c;
            const float r = std::hypot(x, y);
            uint32_t rgb = colour;
            uint8_t alpha = r <= radius ? 255 : 0;
            bool glyph = false;
            const float s = radius;
            if (kind == "play") {
                glyph = x > -0.3f * s && x < 0.45f * s && std::fabs(y) < (0.45f * s - x) * 0.75f;
            } else if (kind == "info") {
                glyph = (std::fabs(x) < 0.12f * s && y > -0.1f * s && y < 0.55f * s) ||
                        std::hypot(x, y + 0.4f * s) < 0.14f * s;
            } else if (kind == "exit") {
                glyph = (std::fabs(x - y) < 0.18f * s || std::fabs(x + y) < 0.18f * s) &&
                        std::fabs(x) < 0.5f * s && std::fabs(y) < 0.5f * s;
            } else if (kind == "arrow") {
                glyph = x < 0.4f * s && x > -0.4f * s && std::fabs(y) < (x + 0.4f * s) * 0.6f;
            }
            if (glyph && alpha != 0) {
                rgb = 0xFFFFFF;
            }
            out.push_back(static_cast<uint8_t>(rgb >> 16));
            out.push_back(static_cast<uint8_t>(rgb >> 8));
            out.push_back(static_cast<uint8_t>(rgb));
            out.push_back(alpha);
        }
    }
    return out;
}

// RGBA in a fixed colour (255, 255, 200). Alpha is (1 - r)^2 * 255, where r is the distance from
// the centre over half the size, so alpha is near 255 at the middle and 0 from r = 1 outwards,
// corners included.
Bytes MakeGlow(uint32_t size) {
    Bytes out;
    const float c = static_cast<float>(size) / 2.0f;
    for (uint32_t row = 0; row < size; ++row) {
        for (uint32_t col = 0; col < size; ++col) {
            const float r =
                std::hypot(static_cast<float>(col) + 0.5f - c, static_cast<float>(row) + 0.5f - c) /
                c;
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            out.push_back(255);
            out.push_back(255);
            out.push_back(200);
            out.push_back(static_cast<uint8_t>(std::lround(a * a * 255.0f)));
        }
    }
    return out;
}

// Truncates any existing file, so an empty vector still leaves an empty file. fclose runs even
// after a short write, and the result is true only if both the write and the close succeed.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace moregames_data
