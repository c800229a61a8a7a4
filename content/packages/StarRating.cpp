// Package 0x3a0074: the five stars of both game scenes, flat stars in the head-up display's
// 3D plane under the score (22 pixels each, from x 204, y 40).
//   0      the star group (the five stars, each under a translation that hops when it flashes)
//   1-5    the stars' flash animations (a hop of 333 ms)
//   6-10   the stars' second time systems, each holding 11-15
//   11-15  the flash controllers: the opacity (channel 6) of the star's appearance, bright
//          and back over 333 ms; the game points them at its flash copies
//   16-20  the stars' appearances (the empty star), 21-25 the star meshes
//   26-37  the textures: 26 the empty star, 27-36 the star filled 1 to 10 tenths (from the
//          bottom), 37 the full star

#include <cmath>

#include "content/HudScene.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int kSize = 32;
constexpr int16_t kStarPixels = 20;
constexpr int16_t kLeft = 204;
constexpr int16_t kTop = 40;
constexpr int16_t kStep = 22;

// A five-pointed star of `size` pixels: its points and the inner corners between them.
void DrawStar(Image& image, Rgba colour, float inset) {
    const float c = kSize / 2.0f;
    const float outer = c - 1.0f - inset;
    const float inner = outer * 0.45f;
    for (int k = 0; k < 5; ++k) {
        const float a = -3.14159265f / 2 + k * 2 * 3.14159265f / 5;
        const float b1 = a - 3.14159265f / 5;
        const float b2 = a + 3.14159265f / 5;
        image.Triangle(c, c, c + std::cos(b1) * inner, c + std::sin(b1) * inner,
                       c + std::cos(a) * outer, c + std::sin(a) * outer, colour);
        image.Triangle(c, c, c + std::cos(a) * outer, c + std::sin(a) * outer,
                       c + std::cos(b2) * inner, c + std::sin(b2) * inner, colour);
    }
}

// The star filled to `tenths` from the bottom (0 empty, 10 full).
Image Star(int tenths) {
    const Rgb empty{70, 72, 96};
    Image star(kSize, kSize);
    DrawStar(star, Opaque(look::kShadow, 200), 0.0f);
    DrawStar(star, Opaque(empty), 1.5f);
    if (tenths > 0) {
        Image full(kSize, kSize);
        DrawStar(full, Opaque(look::kAccent), 1.5f);
        const int top = kSize - kSize * tenths / 10;
        for (int y = top; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                star.Blend(x, y, full.At(x, y));
            }
        }
    }
    return star;
}

} // namespace

TARNWICK_PACKAGE(star_rating) {
    Description p("star-rating", packages::kStarRating);
    std::vector<Obj> textures;
    for (int tenths = 0; tenths <= 10; ++tenths) {
        textures.push_back(hudscene::TextureOf(Bitmap(Star(tenths), BitmapFormat::kRgba4444)));
    }
    // The full star: the filled one with a light rim.
    Image full = Star(10);
    full.Circle(kSize / 2.0f, kSize / 2.0f, 3.0f, Opaque({255, 240, 190}));
    textures.push_back(hudscene::TextureOf(Bitmap(full, BitmapFormat::kRgba4444)));

    std::vector<Obj> appearances, meshes, hops, flashes, controllers, clocks;
    for (int i = 0; i < 5; ++i) {
        appearances.push_back(hudscene::AlphaAppearance(textures[0]));
        meshes.push_back(hudscene::Quad(
            {static_cast<int16_t>(kLeft + i * kStep), kTop, kStarPixels, kStarPixels},
            appearances.back()));
        hops.push_back(hudscene::Translate(meshes.back(), {}));
        flashes.push_back(
            hudscene::MoveAnimation(hops.back(), {{0, 0, 0}, {166, 0, 4}, {333, 0, 0}}));
        controllers.push_back(
            Animate(appearances.back(), Channel::kOpacity, {{0, 0}, {166, 255}, {333, 0}}));
        clocks.push_back(Clock({controllers.back()}));
    }
    p.Add(hudscene::Group(hops)); // 0
    for (const auto* list : {&flashes, &clocks, &controllers, &appearances, &meshes, &textures}) {
        for (const Obj& o : *list) {
            p.Add(o); // 1-5, 6-10, 11-15, 16-20, 21-25, 26-37
        }
    }
    return p;
}
