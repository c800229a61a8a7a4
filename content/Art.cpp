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
    image.RoundedRect(4, 0, 40, 6, 3, frame);
    image.RoundedRect(4, 58, 40, 6, 3, frame);
    // The two bulbs meeting at the neck.
    image.Triangle(8, 6, 40, 6, 24, 32, glass);
    image.Triangle(8, 58, 40, 58, 24, 32, glass);
    // Sand: a little left on top, a heap below and the thread between.
    image.Triangle(16, 18, 32, 18, 24, 30, sand);
    image.Triangle(12, 57, 36, 57, 24, 44, sand);
    image.FillRect(23, 30, 2, 16, sand);
    return image;
}

Image NoteEmblem(int size) {
    const bundle::Rgba ink{255, 255, 255, 60};
    const float c = size / 2.0f;
    Image ring(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - c;
            const float dy = y + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < c - 1 && d > c - 5) {
                ring.Set(x, y, ink);
            }
        }
    }
    ring.Circle(c - size * 0.12f, c + size * 0.18f, size * 0.12f, ink);
    ring.FillRect(static_cast<int>(c - size * 0.12f + size * 0.09f),
                  static_cast<int>(c - size * 0.25f), std::max(2, size / 24),
                  static_cast<int>(size * 0.43f), ink);
    return ring;
}

Image PopupHeader(int width, int height) {
    Image image(width, height);
    image.RoundedRect(0, 0, width, height + 8, 8, Opaque(look::kPanel));
    image.RoundedFrame(0, 0, width, height + 8, 8, 2, Opaque(look::kAccent));
    return image;
}

} // namespace art
