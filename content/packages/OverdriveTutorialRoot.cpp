// Package 0x390072: the overdrive hint's own root.
//   0  the hint's root group (the game puts the banners' prompt node in it)

#include "content/HudScene.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(overdrive_tutorial_root) {
    Description p("overdrive-tutorial-root", packages::kOverdriveTutorialRoot);
    p.Add(hudscene::Group()); // 0
    return p;
}
