/*
 * Each function makes a new bundle::Image, draws rounded rectangles, triangles, circles and filled
 * rectangles on it in the look's colours, and returns it. Later shapes are drawn over earlier
 * ones. The functions share no state. The file-local Stroke turns a line segment into two
 * triangles, and the tick among the soft-key labels is drawn with it.
 */
#include "content/Art.h"

#include <algorithm>
#include <cmath>

#include "content/Look.h"

namespace art {

using bundle::Image;
using bundle::Opaque;

Image Hourglass() {
    Image image(48, 64);
    const auto frame = Opaque(look::kPanelEdge);
    const auto glass = Opaque(look::kText, 70);
    const auto sand = Opaque(look::kAccent);
    // The bars take rows 0-5 and 58-63. The glass between them runs from row 6 to row 58, and both
    // bulbs meet at (24, 32), the middle of the 48 x 64 picture.
    image.RoundedRect(4, 0, 40, 6, 3, frame);
    image.RoundedRect(4, 58, 40, 6, 3, frame);
    // The two bulbs meeting at the neck.
    image.Triangle(8, 6, 40, 6, 24, 32, glass);
    image.Triangle(8, 58, 40, 58, 24, 32, glass);
    // Sand: a little left on top, a heap below and the thread between.
    image.Triangle(16, 18, 32, 18, 24, 30, sand);
    image.Triangle(12, 57, 36, 57, 24, 44, sand);
    // The thread covers x 23-24 on either side of the neck's x 24. It runs from row 30 to row 46,
    // past the heap's apex at row 44, so it reaches into the heap.
    image.FillRect(23, 30, 2, 16, sand);
    return image;
}

Image NoteEmblem(int size, uint8_t opacity) {
    const bundle::Rgba ink{255, 255, 255, opacity};
    const float c = size / 2.0f;
    Image ring(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c;
            const float dy = y + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Only pixels whose centres lie between c - 5 and c - 1 from the middle are set: a
            // ring about 4 pixels wide, kept one pixel in from the edge. For size 48, c is 24, so
            // the distances run from 19 to 23.
            if (d < c - 1 && d > c - 5) {
                ring.Set(x, y, ink);
            }
        }
    }
    // For size 48 the head is centred at (18.24, 32.64) with radius 5.76. The stem starts at x 22
    // and row 12 and is 20 rows tall, so it ends by the head's middle. std::max keeps the stem 2
    // pixels wide when size / 24 would be smaller.
    ring.Circle(c - size * 0.12f, c + size * 0.18f, size * 0.12f, ink);
    ring.FillRect(static_cast<int>(c - size * 0.12f + size * 0.09f),
                  static_cast<int>(c - size * 0.25f), std::max(2, size / 24),
                  static_cast<int>(size * 0.43f), ink);
    return ring;
}

Image PopupHeader(int width, int height) {
    Image image(width, height);
    // The panel is 8 pixels taller than the picture, which equals the corner radius, so its lower
    // rounded corners lie below the last row.
    image.RoundedRect(0, 0, width, height + 8, 8, Opaque(look::kPanel));
    image.RoundedFrame(0, 0, width, height + 8, 8, 2, Opaque(look::kAccent));
    return image;
}

namespace {

// A thick line from (x0, y0) to (x1, y1) as two triangles.
void Stroke(Image& image, float x0, float y0, float x1, float y1, float width, bundle::Rgba c) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment returns before the division by length.
    if (length <= 0.0f) {
        return;
    }
    // (nx, ny) is (dx, dy) turned a quarter and scaled to half the width. For (0, 0) to (10, 0)
    // with width 4, n is (0, 2) and the quad's corners are (0, 2), (10, 2), (10, -2) and (0, -2).
    const float nx = -dy / length * width / 2;
    const float ny = dx / length * width / 2;
    image.Triangle(x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, c);
    image.Triangle(x0 + nx, y0 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, c);
}

} // namespace

Image SoftKeyLabels(int cell, int height) {
    Image strip(cell * 6, height);
    const auto ink = Opaque(look::kText);
    const float cy = height / 2.0f;
    const float s = height * 0.3f; // half the size of an icon
    for (int i = 0; i < 6; ++i) {
        // Each icon is laid out in units of s around the middle of its own cell. With height 40, s
        // is 12 and an icon spans about 2 s, or 24 pixels.
        const float cx = cell * i + cell / 2.0f;
        switch (i) {
        case 0: // pause
            // The bars are 0.7 s wide. The left one ends at cx - 0.3 s and the right one starts at
            // cx + 0.3 s, leaving a gap centred on cx.
            strip.RoundedRect(static_cast<int>(cx - s), static_cast<int>(cy - s),
                              static_cast<int>(s * 0.7f), static_cast<int>(2 * s), 1, ink);
            strip.RoundedRect(static_cast<int>(cx + s * 0.3f), static_cast<int>(cy - s),
                              static_cast<int>(s * 0.7f), static_cast<int>(2 * s), 1, ink);
            break;
        case 1: // home
            strip.Triangle(cx - s * 1.2f, cy, cx + s * 1.2f, cy, cx, cy - s * 1.1f, ink);
            strip.FillRect(static_cast<int>(cx - s * 0.75f), static_cast<int>(cy),
                           static_cast<int>(s * 1.5f), static_cast<int>(s), ink);
            break;
        case 2: // select
            Stroke(strip, cx - s, cy, cx - s * 0.25f, cy + s * 0.8f, s * 0.45f, ink);
            Stroke(strip, cx - s * 0.25f, cy + s * 0.8f, cx + s * 1.1f, cy - s, s * 0.45f, ink);
            break;
        case 3: // left-right
            strip.Triangle(cx - s * 1.4f, cy, cx - s * 0.3f, cy - s, cx - s * 0.3f, cy + s, ink);
            strip.Triangle(cx + s * 1.4f, cy, cx + s * 0.3f, cy - s, cx + s * 0.3f, cy + s, ink);
            break;
        case 4: // back
            strip.Triangle(cx - s * 1.2f, cy, cx - s * 0.2f, cy - s, cx - s * 0.2f, cy + s, ink);
            strip.FillRect(static_cast<int>(cx - s * 0.3f), static_cast<int>(cy - s * 0.3f),
                           static_cast<int>(s * 1.5f), static_cast<int>(s * 0.6f), ink);
            break;
        default: // add
            // The + 1 keeps each bar at least one pixel thick when s * 0.4 truncates to 0, which
            // happens for heights of 8 or less.
            strip.FillRect(static_cast<int>(cx - s), static_cast<int>(cy - s * 0.2f),
                           static_cast<int>(2 * s), static_cast<int>(s * 0.4f) + 1, ink);
            strip.FillRect(static_cast<int>(cx - s * 0.2f), static_cast<int>(cy - s),
                           static_cast<int>(s * 0.4f) + 1, static_cast<int>(2 * s), ink);
            break;
        }
    }
    return strip;
}

Image SoftKeyButton(int width, int height) {
    Image image(width, height);
    image.RoundedRect(0, 0, width, height, 8, Opaque(look::kPanel, 230));
    image.RoundedFrame(0, 0, width, height, 8, 2, Opaque(look::kPanelEdge));
    return image;
}

Image ResultsBanner() {
    Image image(320, 96);
    image.RoundedRect(6, 4, 308, 88, 10.0f, Opaque(look::kText));
    return image;
}

Image ResultsCross() {
    Image image(24, 24);
    image.Triangle(2, 2, 22, 20, 20, 22, Opaque(look::kText));
    image.Triangle(2, 2, 4, 0, 22, 20, Opaque(look::kText));
    image.Triangle(22, 2, 2, 20, 4, 22, Opaque(look::kText));
    image.Triangle(22, 2, 20, 0, 2, 20, Opaque(look::kText));
    return image;
}

} // namespace art
