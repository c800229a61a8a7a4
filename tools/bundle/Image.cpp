/*
 * Paints an RGBA pixel grid in straight, non-premultiplied alpha. Every shape routine works out a
 * coverage value for each pixel and passes it to Blend, which clips to the image and composites
 * "over" the existing pixel. Soft edges come from signed distances sampled at pixel centres and
 * turned into a coverage ramp one pixel wide. Triangles use 4 x 4 supersampling instead.
 */
#include "tools/bundle/Image.h"

#include <algorithm>
#include <cmath>

namespace bundle {

Image::Image(int width, int height, Rgba fill)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, fill) {}

void Image::Set(int x, int y, Rgba c) {
    // Writes outside the image are dropped silently, the same way Blend clips.
    if (x >= 0 && y >= 0 && x < mWidth && y < mHeight) {
        mPixels[static_cast<size_t>(y) * mWidth + x] = c;
    }
}

void Image::Blend(int x, int y, Rgba c, float coverage) {
    // Zero or negative coverage leaves the pixel untouched, and coverage above 1 is clamped below.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0.0f) {
        return;
    }
    Rgba& d = mPixels[static_cast<size_t>(y) * mWidth + x];
    const float sa = (c.a / 255.0f) * std::min(coverage, 1.0f);
    const float da = d.a / 255.0f;
    // Standard "over" alpha. A half-transparent source (sa about 0.5) laid over an opaque pixel
    // gives oa = 0.5 + 1 x 0.5 = 1.
    const float oa = sa + da * (1.0f - sa);
    // Both the source and the destination are fully transparent here, so the pixel is cleared
    // instead of dividing by zero.
    if (oa <= 0.0f) {
        d = {};
        return;
    }
    auto mix = [&](uint8_t s, uint8_t t) {
        // Each channel is weighted by its share of the output alpha and then divided by oa, which
        // keeps the result in straight alpha.
        return static_cast<uint8_t>(std::lround((s * sa + t * da * (1.0f - sa)) / oa));
    };
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(std::lround(oa * 255))};
}

void Image::Fill(Rgba c) {
    std::fill(mPixels.begin(), mPixels.end(), c);
}

void Image::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            // FillRect blends rather than overwrites, so translucent colours compose with what is
            // underneath.
            Blend(i, j, c);
        }
    }
}

void Image::VerticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int j = 0; j < h; ++j) {
        // Dividing by h - 1 makes the first row exactly `top` and the last exactly `bottom`. With
        // h = 5, t runs 0, 0.25, 0.5, 0.75, 1, and a single row gets `top`.
        const float t = h > 1 ? static_cast<float>(j) / (h - 1) : 0.0f;
        auto lerp = [t](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::lround(a + (b - a) * t));
        };
        const Rgba c{lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b),
                     lerp(top.a, bottom.a)};
        for (int i = x; i < x + w; ++i) {
            Blend(i, y + j, c);
        }
    }
}

namespace {

// Signed distance from (px, py) to a rounded rectangle (negative inside).
float RoundedDistance(float px, float py, float x, float y, float w, float h, float r) {
    // Rounded-box distance: shrink the box by r on each side, measure to that inner box, then
    // subtract r.
    const float cx = x + w / 2.0f;
    const float cy = y + h / 2.0f;
    const float qx = std::fabs(px - cx) - (w / 2.0f - r);
    const float qy = std::fabs(py - cy) - (h / 2.0f - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float Coverage(float distance) {
    // Linear ramp over the pixel centre's distance: -0.5 or less gives full coverage, 0 gives
    // half, and 0.5 or more gives none.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

} // namespace

void Image::RoundedRect(int x, int y, int w, int h, float r, Rgba c) {
    // Clamping r to half the shorter side keeps the inner box of RoundedDistance from getting a
    // negative size.
    r = std::min({r, w / 2.0f, h / 2.0f});
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const float d =
                RoundedDistance(i + 0.5f, j + 0.5f, static_cast<float>(x), static_cast<float>(y),
                                static_cast<float>(w), static_cast<float>(h), r);
            // Distances are taken at pixel centres, hence the + 0.5 on each coordinate.
            Blend(i, j, c, Coverage(d));
        }
    }
}

void Image::RoundedFrame(int x, int y, int w, int h, float r, float thickness, Rgba c) {
    r = std::min({r, w / 2.0f, h / 2.0f});
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const float d =
                RoundedDistance(i + 0.5f, j + 0.5f, static_cast<float>(x), static_cast<float>(y),
                                static_cast<float>(w), static_cast<float>(h), r);
            // Inside the band between the edge and `thickness` pixels in.
            const float band = std::max(d, -d - thickness);
            // With thickness 2, a pixel at d = -1 gets max(-1, -1) = -1, so full coverage. A pixel
            // at d = -3 gets max(-3, 1) = 1, so none.
            Blend(i, j, c, Coverage(band));
        }
    }
}

void Image::Circle(float cx, float cy, float radius, Rgba c) {
    // The box is widened by one pixel past the radius so the pixels of the soft edge are visited
    // too.
    const int x0 = static_cast<int>(std::floor(cx - radius - 1));
    const int x1 = static_cast<int>(std::ceil(cx + radius + 1));
    const int y0 = static_cast<int>(std::floor(cy - radius - 1));
    const int y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy) - radius;
            Blend(i, j, c, Coverage(d));
        }
    }
}

void Image::Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c) {
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // `area` is twice the signed area. Dividing by it makes the three weights non-negative inside
    // for either winding order, and a zero area (degenerate triangle) draws nothing.
    const float area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0.0f) {
        return;
    }
    const int minX = static_cast<int>(std::floor(std::min({x0, x1, x2})));
    const int maxX = static_cast<int>(std::ceil(std::max({x0, x1, x2})));
    const int minY = static_cast<int>(std::floor(std::min({y0, y1, y2})));
    const int maxY = static_cast<int>(std::ceil(std::max({y0, y1, y2})));
    for (int j = minY; j <= maxY; ++j) {
        for (int i = minX; i <= maxX; ++i) {
            int inside = 0;
            for (int s = 0; s < 16; ++s) {
                // Samples sit at offsets 0.125, 0.375, 0.625 and 0.875 within the pixel. A sample
                // exactly on an edge counts as inside.
                const float px = i + (s % 4 + 0.5f) / 4.0f;
                const float py = j + (s / 4 + 0.5f) / 4.0f;
                const float a = edge(x1, y1, x2, y2, px, py) / area;
                const float b = edge(x2, y2, x0, y0, px, py) / area;
                const float g = edge(x0, y0, x1, y1, px, py) / area;
                if (a >= 0 && b >= 0 && g >= 0) {
                    ++inside;
                }
            }
            Blend(i, j, c, inside / 16.0f);
        }
    }
}

void Image::Draw(const Image& source, int x, int y) {
    for (int j = 0; j < source.Height(); ++j) {
        for (int i = 0; i < source.Width(); ++i) {
            // Each source pixel is laid on at full coverage, so the source's own alpha decides the
            // mix, and anything outside this image is clipped.
            Blend(x + i, y + j, source.At(i, j));
        }
    }
}

bool Image::IsOpaque() const {
    // An empty image counts as opaque, because all_of holds over an empty range.
    return std::all_of(mPixels.begin(), mPixels.end(), [](Rgba p) { return p.a == 255; });
}

} // namespace bundle
