// Package 0: the hourglass. Entry 0 is the viewport the application shows over everything
// while packages load: a dimmed screen and the hourglass in a panel at its centre.

#include "content/Art.h"
#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(hourglass) {
    Description p("hourglass", packages::kHourglass);
    const Box panel{112, 184, 96, 112};
    p.Add(Viewport(look::kScreen)
              ->Add(Shape(look::kScreen, look::kShadow, 140))
              ->Add(Shape(panel, look::kPanel, 230))
              ->Add(Sprite({136, 208, 48, 64}, Bitmap(art::Hourglass()))));
    return p;
}
