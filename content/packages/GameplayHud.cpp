// Package 0x36806d: the head-up display of both game scenes. It holds no entries of its own:
// it brings in the display's packages (texts, background, band multiplier, crowd meter, the
// tutorial's root, the score box, the stars and the banners) with the game scene that needs it.

#include "tools/bundle/Objects.h"

using namespace bundle;

TARNWICK_PACKAGE(gameplay_hud) {
    Description p("gameplay-hud", 0x36806d);
    p.DependsOn({0x80548084, 0x37006e, 0x37806f, 0x380070, 0x388071, 0x390072, 0x398073, 0x3a0074,
                 0x804d0075});
    return p;
}
