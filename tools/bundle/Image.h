#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An RGBA image drawn by program for the bundle's art: flat colours, gradients, rounded
// panels with soft edges, outlines and simple shapes. Coordinates are pixels, y down; drawing
// outside the image is clipped. Colours blend over what is there ("over" compositing).
namespace bundle {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    bool operator==(const Rgba&) const = default;
};

inline Rgba Opaque(Rgb c, uint8_t alpha = 255) {
    return {c.r, c.g, c.b, alpha};
}

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Rgba At(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
    void Set(int x, int y, Rgba c);
    // Lays c over the pixel with the given coverage (0..1).
    void Blend(int x, int y, Rgba c, float coverage = 1.0f);

    void Fill(Rgba c);
    void FillRect(int x, int y, int w, int h, Rgba c);
    // Top to bottom from `top` to `bottom` colour.
    void VerticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom);
    // A rectangle with rounded corners of radius r, anti-aliased edges.
    void RoundedRect(int x, int y, int w, int h, float r, Rgba c);
    // The outline of a rounded rectangle, `thickness` pixels wide.
    void RoundedFrame(int x, int y, int w, int h, float r, float thickness, Rgba c);
    // A filled circle, anti-aliased.
    void Circle(float cx, float cy, float radius, Rgba c);
    // A filled triangle, anti-aliased by 4 x 4 supersampling.
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c);
    // Copies another image over this one at (x, y), blending.
    void Draw(const Image& source, int x, int y);

    // Whether every pixel is fully opaque.
    bool IsOpaque() const;
    const std::vector<Rgba>& Pixels() const { return mPixels; }

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<Rgba> mPixels;
};

} // namespace bundle
