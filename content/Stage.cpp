/*
 * Draws the stage frames as images. VenueFrame picks one of three colour schemes, paints the wall
 * gradient, a truss, lamps with swinging beams and a crowd. ShowFrame paints a dark gradient, one
 * of four effects chosen by type, then a dark crowd. Beam and Crowd are shared by both. The frame
 * number alone drives the movement.
 */
#include "content/Stage.h"

#include <algorithm>
#include <cmath>

namespace stage {

using bundle::Image;
using bundle::Opaque;
using bundle::Rgb;
using bundle::Rgba;

namespace {

constexpr float kPi = 3.14159265f;

struct Scheme {
    Rgb wallTop, wallBottom, beam, crowd;
};

// Club, hall and arena.
constexpr Scheme kVenues[3] = {
    {{40, 14, 60}, {90, 30, 110}, {255, 120, 230}, {14, 6, 22}},
    {{10, 24, 60}, {30, 70, 140}, {140, 210, 255}, {6, 10, 24}},
    {{50, 10, 10}, {130, 40, 24}, {255, 200, 90}, {20, 6, 6}},
};

// A beam from (x, 0) downwards, swinging by `angle` radians, `spread` pixels wide at the floor.
void Beam(Image& image, float x, float angle, float spread, Rgba colour) {
    // Beams are 1.2 stage heights long, so the 0.35 rad swing still reaches past the bottom (cos
    // 0.35 × 288 ≈ 270 > 240).
    const float length = kStageHeight * 1.2f;
    const float ex = x + std::sin(angle) * length;
    const float ey = std::cos(angle) * length;
    image.Triangle(x, 0.0f, ex - spread / 2, ey, ex + spread / 2, ey, colour);
}

void Crowd(Image& image, Rgb colour, int frame) {
    // 23 figures at x 7, 21, … 315, which covers the 320 width.
    for (int k = 0; k < 23; ++k) {
        const float x = 7.0f + k * 14.0f;
        // Bob cycles 0, 2, 4 pixels, with neighbours out of step.
        const float bob = ((k + frame) % 3) * 2.0f;
        image.Circle(x, 212.0f - bob, 7.0f, Opaque(colour));
        image.FillRect(static_cast<int>(x) - 8, static_cast<int>(218 - bob), 16, 30,
                       Opaque(colour));
    }
}

} // namespace

Rgb FloorColour() {
    return {12, 10, 18};
}

Image VenueFrame(int venue, int variant, int frame) {
    // An out-of-range venue is clamped, so venue 5 draws the third scheme.
    const Scheme& s = kVenues[std::clamp(venue, 0, 2)];
    Image image(kStageWidth, kStageHeight);
    image.VerticalGradient(0, 0, kStageWidth, kStageHeight, Opaque(s.wallTop),
                           Opaque(s.wallBottom));
    // The truss with its lamps.
    image.FillRect(0, 6, kStageWidth, 6, Opaque({70, 70, 80}));
    const int lamps = variant == 0 ? 4 : 5;
    for (int k = 0; k < lamps; ++k) {
        // Lamps are evenly spaced: 4 lamps sit at x 40, 120, 200, 280.
        const float x = (k + 0.5f) * kStageWidth / lamps;
        // Quarter turns per frame give sin 0, 1, 0, −1, repeating every 4 frames. In variant 1,
        // lamp k is offset by 2k quarter turns, so neighbours swing opposite.
        const float phase = (frame + k * (variant + 1)) * kPi / 2;
        Beam(image, x, 0.35f * std::sin(phase), 60.0f, Opaque(s.beam, 70));
        image.Circle(x, 12.0f, 5.0f, Opaque(s.beam));
    }
    Crowd(image, s.crowd, frame);
    return image;
}

Image ShowFrame(int type, int frame) {
    Image image(kStageWidth, kStageHeight);
    image.VerticalGradient(0, 0, kStageWidth, kStageHeight, Opaque({8, 8, 14}),
                           Opaque({24, 20, 34}));
    switch (type) {
    case 1: // strobes: the whole stage flashes every other frame
        if (frame % 2 == 0) {
            image.FillRect(0, 0, kStageWidth, kStageHeight, Opaque({255, 255, 255}, 150));
        }
        break;
    case 2: // fire: flames rising from the stage's edge
        for (int k = 0; k < 8; ++k) {
            const float x = 20.0f + k * 40.0f;
            // Flames are 60 to 120 high, staggered by k.
            const float h = 60.0f + ((k + frame) % 4) * 20.0f;
            image.Triangle(x - 16, 200.0f, x + 16, 200.0f, x, 200.0f - h,
                           Opaque({255, 110, 20}, 220));
            image.Triangle(x - 8, 200.0f, x + 8, 200.0f, x, 200.0f - h / 2,
                           Opaque({255, 230, 90}, 230));
        }
        break;
    case 3: // smoke: grey clouds drifting
        for (int k = 0; k < 9; ++k) {
            // Clouds wrap over 360 pixels and shift left 20: k 8, frame 3 gives 403 mod 360 − 20 =
            // 23.
            const float x = std::fmod(k * 47.0f + frame * 9.0f, kStageWidth + 40.0f) - 20.0f;
            image.Circle(x, 150.0f + (k % 3) * 18.0f, 34.0f, Opaque({150, 150, 165}, 90));
        }
        break;
    // Any type but 1 to 3 draws lasers. Seven lines span −0.75 to 0.75 rad and jitter by ±0.06.
    default: // lasers: green lines fanning from the middle
        for (int k = 0; k < 7; ++k) {
            const float angle = (k - 3) * 0.25f + (frame % 2 == 0 ? 0.06f : -0.06f);
            Beam(image, kStageWidth / 2.0f, angle, 6.0f, Opaque({80, 255, 120}, 200));
        }
        break;
    }
    Crowd(image, {6, 6, 10}, frame);
    return image;
}

} // namespace stage
