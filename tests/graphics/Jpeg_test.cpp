#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "framework/ObjectManager.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegDecoder.h"
#include "tests/support/JpegFixtures.h"

namespace {

using Bytes = test::JpegBytes;

Bytes Compress(int width, int height, int components, const std::vector<unsigned char>& pixels,
               bool progressive = false, int quality = 100) {
    return test::CompressJpeg(width, height, components, pixels, progressive, quality);
}

using test::StartOfScan;

std::vector<unsigned char> Gradient(int width, int height, int components) {
    std::vector<unsigned char> p(static_cast<size_t>(width) * height * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                p[(static_cast<size_t>(y) * width + x) * components + c] =
                    static_cast<unsigned char>((x * 37 + y * 91 + c * 80) & 0xFF);
            }
        }
    }
    return p;
}

std::vector<unsigned char> Uniform(int width, int height, unsigned char r, unsigned char g,
                                   unsigned char b) {
    std::vector<unsigned char> p;
    for (int i = 0; i < width * height; ++i) {
        p.insert(p.end(), {r, g, b});
    }
    return p;
}

// The RGB565 pixels libjpeg itself produces for the bytes (RGB output, full decode).
std::vector<uint16_t> Reference565(const Bytes& bytes) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(static_cast<size_t>(cinfo.output_width) * 3);
    std::vector<uint16_t> out;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (size_t x = 0; x < cinfo.output_width; ++x) {
            const unsigned char* p = &row[x * 3];
            out.push_back(
                static_cast<uint16_t>(((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3)));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

BitmapImplementor* Decode(const Bytes& bytes) {
    return CreateImageFromJPGData(reinterpret_cast<signed char const*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
}

std::vector<uint16_t> PixelsOf(const BitmapImplementor& bitmap) {
    const auto* p = reinterpret_cast<const uint16_t*>(bitmap.GetPixels());
    return std::vector<uint16_t>(p, p + bitmap.GetWidth() * bitmap.GetHeight());
}

// Rewrites the frame header's height and width.
void SetFrameSize(Bytes& bytes, int width, int height) {
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<unsigned char>(height >> 8);
            bytes[i + 6] = static_cast<unsigned char>(height);
            bytes[i + 7] = static_cast<unsigned char>(width >> 8);
            bytes[i + 8] = static_cast<unsigned char>(width);
            return;
        }
    }
    FAIL() << "no frame header";
}

TEST(Jpeg, DecodableImagesGiveFullSizeBitmapsWithLibjpegPixels) {
    const Bytes progressive = Compress(40, 24, 3, Gradient(40, 24, 3), true);
    const Bytes baseline = Compress(37, 29, 3, Gradient(37, 29, 3), false, 75);
    struct Case {
        const char* name;
        Bytes bytes;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        {"baseline colour 3x2", Compress(3, 2, 3, Gradient(3, 2, 3)), 3, 2},
        {"greyscale", Compress(5, 4, 1, Gradient(5, 4, 1)), 5, 4},
        {"progressive", progressive, 40, 24},
        {"progressive cut after its first scan",
         Bytes(progressive.begin(),
               progressive.begin() + static_cast<long>(StartOfScan(progressive, 1))),
         40, 24},
        {"baseline cut inside its scan data",
         Bytes(baseline.begin(),
               baseline.begin() +
                   static_cast<long>(StartOfScan(baseline, 0) +
                                     (baseline.size() - StartOfScan(baseline, 0)) / 2)),
         37, 29},
        {"larger than one 4096-byte chunk", Compress(200, 150, 3, Gradient(200, 150, 3)), 200, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapImplementor* bitmap = Decode(c.bytes);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetPixelFormat(), PixelFormat::RGB565);
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
        EXPECT_EQ(bitmap->GetTotalWidth(), c.width);
        EXPECT_EQ(bitmap->GetTotalHeight(), c.height);
        EXPECT_EQ(bitmap->GetTexture(), -1);
        EXPECT_EQ(PixelsOf(*bitmap), Reference565(c.bytes));
        SafeRelease(bitmap);
    }
}

TEST(Jpeg, GreyscaleRowsAreExpandedToEqualChannels) {
    std::vector<unsigned char> grey(16 * 16, 200);
    BitmapImplementor* bitmap = Decode(Compress(16, 16, 1, grey));
    ASSERT_NE(bitmap, nullptr);
    // 200 = 11001 000 in red and blue, 110010 00 in green.
    EXPECT_EQ(PixelsOf(*bitmap), std::vector<uint16_t>(16 * 16, (25 << 11) | (50 << 5) | 25));
    SafeRelease(bitmap);
}

TEST(Jpeg, ColoursConvertToRgb565) {
    struct Case {
        unsigned char r, g, b;
        uint16_t expected;
    };
    // The last is a dark colour below one step of every channel, away from the rounding of
    // the colour transform.
    const Case cases[] = {{255, 255, 255, 0xFFFF}, {255, 0, 0, 0xF800}, {4, 1, 4, 0x0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        BitmapImplementor* bitmap = Decode(Compress(16, 16, 3, Uniform(16, 16, c.r, c.g, c.b)));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(PixelsOf(*bitmap), std::vector<uint16_t>(16 * 16, c.expected));
        SafeRelease(bitmap);
    }
}

TEST(Jpeg, UndecodableDataGivesNoBitmap) {
    std::mt19937 random(1234);
    Bytes noise(3000);
    for (auto& b : noise) {
        b = static_cast<unsigned char>(random());
    }
    Bytes oversized = Compress(8, 8, 3, Gradient(8, 8, 3));
    SetFrameSize(oversized, 5000, 5000);
    Bytes tooWide = Compress(8, 8, 3, Gradient(8, 8, 3));
    SetFrameSize(tooWide, 4097, 1);
    const Bytes headerOnly = [] {
        Bytes b = Compress(8, 8, 3, Gradient(8, 8, 3));
        b.resize(StartOfScan(b, 0));
        return b;
    }();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"random bytes", noise},
        {"start-of-image marker only", {0xFF, 0xD8}},
        {"oversized header", oversized},
        {"one side above the limit", tooWide},
        {"header without any scan", headerOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), nullptr);
    }
    EXPECT_EQ(CreateImageFromJPGData(nullptr, 0), nullptr);
}

TEST(Jpeg, SizeLimitIsASetting) {
    const Bytes bytes = Compress(20, 10, 3, Gradient(20, 10, 3));
    EXPECT_EQ(GetJpegMaxDimension(), 4096);
    SetJpegMaxDimension(19);
    EXPECT_EQ(Decode(bytes), nullptr);
    SetJpegMaxDimension(20);
    BitmapImplementor* bitmap = Decode(bytes);
    EXPECT_NE(bitmap, nullptr);
    SafeRelease(bitmap);
    SetJpegMaxDimension(1 << 20);
    EXPECT_EQ(GetJpegMaxDimension(), 32767);
    SetJpegMaxDimension(4096);
}

TEST(Jpeg, SkippedSegmentsAcrossChunksAreSteppedOver) {
    // A large application segment (skipped by the decoder) that straddles the first chunk.
    Bytes plain = Compress(9, 7, 3, Gradient(9, 7, 3));
    Bytes padded(plain.begin(), plain.begin() + 2);
    const int payload = 6000;
    padded.insert(padded.end(), {0xFF, 0xEF, static_cast<unsigned char>((payload + 2) >> 8),
                                 static_cast<unsigned char>((payload + 2) & 0xFF)});
    padded.insert(padded.end(), payload, 0x5A);
    padded.insert(padded.end(), plain.begin() + 2, plain.end());
    BitmapImplementor* bitmap = Decode(padded);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelsOf(*bitmap), Reference565(plain));
    SafeRelease(bitmap);
}

// A flood of small scans (here a refinement of every block, repeated) is refused instead of
// being decoded scan after scan; files within the limits still decode in full.
TEST(Jpeg, ProgressiveFilesWithTooManyScansAreRefused) {
    const Bytes grey = Compress(64, 48, 1, Gradient(64, 48, 1), true); // 6 full scans
    struct Case {
        int copies;
        bool decodes;
    };
    const Case cases[] = {
        {0, true},
        {10, true},    // 16 passes over the image: the most accepted
        {11, false},   // one more
        {1000, false}, // a flood: refused before decoding starts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        const Bytes bytes = test::RepeatLastScan(grey, c.copies);
        ASSERT_EQ(StartOfScan(bytes, 6 + c.copies - 1) < bytes.size(), true);
        BitmapImplementor* bitmap = Decode(bytes);
        EXPECT_EQ(c.decodes, bitmap != nullptr);
        if (bitmap != nullptr) {
            EXPECT_EQ(PixelsOf(*bitmap), Reference565(bytes));
        }
        SafeRelease(bitmap);
    }
    // A colour flood as well (its scans cover a part of the image each).
    const Bytes colour = Compress(40, 24, 3, Gradient(40, 24, 3), true);
    EXPECT_EQ(Decode(test::RepeatLastScan(colour, 1000)), nullptr);
}

// The work a file may cost is planned from its headers before anything is decoded: a flood
// of scans, grey or colour, is refused having made the library walk no block at all, however
// large the picture. A file within the limits is decoded with the work it announced: here
// 16 passes over the 32 x 32 blocks of a 256 x 256 grey picture.
TEST(Jpeg, AScanFloodIsRefusedBeforeAnyScanIsDecoded) {
    const Bytes grey = Compress(256, 256, 1, Gradient(256, 256, 1), true); // 6 full scans
    const Bytes colour = Compress(64, 48, 3, Gradient(64, 48, 3), true);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case floods[] = {
        {"grey, 17 passes", test::RepeatLastScan(grey, 11)},
        {"grey, 56 passes", test::RepeatLastScan(grey, 50)},
        {"grey, 1006 scans", test::RepeatLastScan(grey, 1000)},
        {"colour, 40 scans", test::RepeatLastScan(colour, 30)},
    };
    for (const Case& c : floods) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), nullptr);
        EXPECT_EQ(GetLastJpegDecodeWork().scans, 0);
        EXPECT_EQ(GetLastJpegDecodeWork().blocks, 0);
    }
    BitmapImplementor* bitmap = Decode(test::RepeatLastScan(grey, 10));
    ASSERT_NE(bitmap, nullptr);
    SafeRelease(bitmap);
    EXPECT_EQ(GetLastJpegDecodeWork().scans, 16);
    EXPECT_EQ(GetLastJpegDecodeWork().blocks, 16 * 32 * 32);
}

// The file without its Adobe segment (the one that marks inverted inks).
Bytes WithoutAdobeSegment(const Bytes& bytes) {
    for (size_t i = 2; i + 3 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xEE) {
            const size_t length = (static_cast<size_t>(bytes[i + 2]) << 8) | bytes[i + 3];
            Bytes out(bytes.begin(), bytes.begin() + static_cast<long>(i));
            out.insert(out.end(), bytes.begin() + static_cast<long>(i + 2 + length), bytes.end());
            return out;
        }
    }
    return bytes;
}

// CMYK pictures come out in their real colours: the inks (and black) take light away.
TEST(Jpeg, CmykColoursConvertToRgb) {
    struct Case {
        const char* name;
        unsigned char c, m, y, k;
        bool adobe; // the compressor writes the segment; without it the inks are not inverted
        uint16_t expected;
    };
    const Case cases[] = {
        {"no ink", 0, 0, 0, 0, true, 0xFFFF},
        {"magenta and yellow: red", 0, 255, 255, 0, true, 0xF800},
        {"cyan and magenta: blue", 255, 255, 0, 0, true, 0x001F},
        {"cyan and yellow: green", 255, 0, 255, 0, true, 0x07E0},
        {"black", 0, 0, 0, 255, true, 0x0000},
        {"half black", 0, 0, 0, 127, true, (16 << 11) | (32 << 5) | 16},
        // Stored inverted by the compressor, read plainly: the complement of the inks.
        {"plain inks: red", 255, 0, 0, 255, false, 0xF800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pixels;
        for (int i = 0; i < 16 * 16; ++i) {
            pixels.insert(pixels.end(), {c.c, c.m, c.y, c.k});
        }
        Bytes bytes = Compress(16, 16, 4, pixels);
        if (!c.adobe) {
            bytes = WithoutAdobeSegment(bytes);
        }
        BitmapImplementor* bitmap = Decode(bytes);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(PixelsOf(*bitmap), std::vector<uint16_t>(16 * 16, c.expected));
        SafeRelease(bitmap);
    }
}

} // namespace
