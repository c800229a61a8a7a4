#pragma once

#include <cstdint>

// Integer rectangle: left x, top y, width and height. The right edge is x + width and the
// bottom edge y + height (both outside the rectangle).
struct VnRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;

    VnRect() = default;
    VnRect(int16_t x_, int16_t y_, int16_t w, int16_t h) : x(x_), y(y_), width(w), height(h) {}

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Contains(int px, int py) const {
        return px >= x && px < Right() && py >= y && py < Bottom();
    }
    friend bool operator==(VnRect const& a, VnRect const& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// Size as the package loader counts it (type id 40).
inline int GetSizeOfType(VnRect*) {
    return 8;
}

static_assert(sizeof(VnRect) == 8);
