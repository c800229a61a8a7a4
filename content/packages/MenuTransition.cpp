// Package 0x8001: the transition every menu plays over itself. Entry 0 is the viewport laid
// over the whole screen, entry 1 the opening animation (the veil fades out in 433 ms), entry 2
// the closing animation, played backwards (the veil fades back in).

#include "content/Look.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(menu_transition) {
    Description p("menu-transition", packages::kMenuTransition);
    const auto veil = Shape(look::kScreen, look::kBackground, 0);
    p.Add(PassThrough(Viewport(look::kScreen)->Add(PassThrough(veil))));
    const std::vector<Key> fade = {{0, 255}, {look::kMenuTransitionMs, 0}};
    const auto window = std::make_pair(int16_t{0}, static_cast<int16_t>(look::kMenuTransitionMs));
    p.Add(Sequence({Animate(veil, Channel::kOpacity, fade)}, {window}));
    p.Add(Sequence({Animate(veil, Channel::kOpacity, fade)}, {window}));
    return p;
}
