// Package 0x36806d: the head-up display of both game scenes. It holds no entries of its own:
// it brings in the display's packages (texts, background, band multiplier, crowd meter, the
// tutorial's root, the score box, the stars and the banners) with the game scene that needs it.

#include "songs/PackageIdsGenerated.h"
#include "tools/bundle/Objects.h"

using namespace bundle;

TARNWICK_PACKAGE(gameplay_hud) {
    Description p("gameplay-hud", packages::kGameplayHud);
    p.DependsOn({packages::kGameplayTexts, packages::kAnimatedBackground, packages::kBandMultiplier,
                 packages::kCrowdMeter, packages::kPackage113, packages::kOverdriveTutorialRoot,
                 packages::kScoreBox, packages::kStarRating, packages::kHudBanners});
    return p;
}
