// Package 0x37806f: the band's overdrive multiplier banner of live bands, a flat banner in
// the head-up display's 3D plane above the overdrive meter.
//   0-3  the banners of x2, x4, x6 and x8 (translations holding their quads)
//   4-7  their animations, in the same order (the banner drops in over 300 ms)
//   8    the banner group (the game puts one banner in it)
//   9    the banners' texture: the four captions one above the other

#include "content/HudScene.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(band_multiplier) {
    Description p("band-multiplier", packages::kBandMultiplier);
    const Obj texture = hudscene::TextureOf(
        hudscene::TextBitmap({{"Band x2", "Band x2", "Banda x2", "Groupe x2", "Band x2"},
                              {"Band x4", "Band x4", "Banda x4", "Groupe x4", "Band x4"},
                              {"Band x6", "Band x6", "Banda x6", "Groupe x6", "Band x6"},
                              {"Band x8", "Band x8", "Banda x8", "Groupe x8", "Band x8"}},
                             128, 32, 18, look::kAccent, Opaque(look::kPanel, 220)));
    const Obj appearance = hudscene::AlphaAppearance(texture);
    std::vector<Obj> banners;
    for (int k = 0; k < 4; ++k) {
        banners.push_back(hudscene::Translate(
            hudscene::Quad({96, 150, 128, 32}, appearance, hudscene::RowOf(k, 4)), {}));
    }
    for (const Obj& banner : banners) {
        p.Add(banner); // 0-3
    }
    for (const Obj& banner : banners) {
        p.Add(hudscene::MoveAnimation(banner, {{0, 0, 60}, {300, 0, 0}})); // 4-7
    }
    p.Add(hudscene::Group()); // 8
    p.Add(texture);           // 9
    return p;
}
