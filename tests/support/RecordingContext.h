#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "graphics/DisplayContext.h"

namespace test {

// A display context whose primitives draw nothing, on a 320 x 480 screen with the clip
// rectangle set to the whole screen. It measures the cost of the device-independent drawing
// code, and is the base of contexts that look at what reaches the primitives.
class NullContext : public DisplayContext {
public:
    explicit NullContext(const VideoMode& mode = VideoMode(320, 480, 16)) : DisplayContext(mode) {
        SetAbsoluteClippingRect(0, 0, mode.width, mode.height);
    }

    void DrawRGB(int*, int, int, int, int, int, int, bool) override {}
    void DrawRectangle(int16_t, int16_t, int16_t, int16_t, bool, int, int, int, int) override {}
    void DrawRoundRectangle(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, bool,
                            const Color888&, int) override {}
    void DrawTriangle(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, bool, const Color888&,
                      int) override {}
    void DrawLine(int16_t, int16_t, int16_t, int16_t, const Color888&, int) override {}
    void DrawPixel(int16_t, int16_t, const Color888&, int) override {}
    void DrawArc(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, bool, const Color888&,
                 int) override {}
    void Clear(const Color888&) override {}
    void ClearFullscreen(const Color888&) override {}
    void DrawAbsoluteBitmapSection(const Bitmap&, int, int, int, int, int, int, int) override {}
    void DrawAbsoluteBitmapSection(const Bitmap&, int, int, int, int, int, int, BmpTransform,
                                   int16_t) override {}
    int GetDisplayAPI() const override { return 0; }
};

// A display context that records, in order and with their arguments, the calls that reach
// its primitives, so the drawing code can be checked without a screen.
class RecordingContext : public NullContext {
public:
    // A bitmap section, from either form of DrawAbsoluteBitmapSection (a flags word is split
    // into its transform code and opacity), with the no-clip switch in force when it came.
    struct Section {
        const Bitmap* bitmap;
        int x, y, srcX, srcY, w, h;
        int transform;
        int opacity;
        bool noClip;
    };
    // A rectangle as passed (drawing-origin coordinates), with the origin and the clip
    // rectangle (x, y, width, height) in force when it came.
    struct Rectangle {
        int x, y, w, h;
        bool filled;
        int r, g, b, opacity;
        int originX, originY;
        int clip[4];
    };
    struct Line {
        int x1, y1, x2, y2;
    };
    struct Pixel {
        int x, y;
    };

    using NullContext::NullContext;

    void DrawRectangle(int16_t x, int16_t y, int16_t w, int16_t h, bool filled, int r, int g, int b,
                       int opacity) override {
        rectangles.push_back({x,
                              y,
                              w,
                              h,
                              filled,
                              r,
                              g,
                              b,
                              opacity,
                              GetOriginX(),
                              GetOriginY(),
                              {GetClipX(), GetClipY(), GetClipWidth(), GetClipHeight()}});
    }
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Color888&, int) override {
        lines.push_back({x1, y1, x2, y2});
    }
    void DrawPixel(int16_t x, int16_t y, const Color888&, int) override {
        pixels.push_back({x, y});
    }
    void ClearFullscreen(const Color888& color) override { fullscreenClears.push_back(color); }
    void DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX, int srcY, int w,
                                   int h, int flags) override {
        sections.push_back(
            {&bitmap, x, y, srcX, srcY, w, h, (flags >> 16) & 7, flags & 0xFF, IsNoClip()});
    }
    void DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX, int srcY, int w,
                                   int h, BmpTransform transform, int16_t opacity) override {
        sections.push_back({&bitmap, x, y, srcX, srcY, w, h, transform, opacity, IsNoClip()});
    }

    // The distinct positions of the recorded pixels.
    std::set<std::pair<int, int>> PixelPositions() const {
        std::set<std::pair<int, int>> positions;
        for (const Pixel& p : pixels) {
            positions.insert({p.x, p.y});
        }
        return positions;
    }

    std::vector<Section> sections;
    std::vector<Rectangle> rectangles;
    std::vector<Line> lines;
    std::vector<Pixel> pixels;
    std::vector<Color888> fullscreenClears;
};

} // namespace test
