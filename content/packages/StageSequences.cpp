// The frame sequences of the stage picture, each one entry: 0 the frames (320 x 240, one
// every 83 ms, looping).
//   0x3d007a, 0x3d807b  venue 0 (the club), variants 0 and 1
//   0x3c0078, 0x3c8079  venue 1 (the hall)
//   0x3b0076, 0x3b8077  venue 2 (the arena)
//   0x3e007c, 0x3e807d, 0x3f007e, 0x3f807f  the shared shows: strobes, fire, smoke, lasers

#include "content/Stage.h"
#include "songs/PackageIdsGenerated.h"
#include "tools/bundle/Objects.h"

using namespace bundle;

namespace {

template <class Draw> Description Frames(const char* name, uint32_t id, Draw draw) {
    Description p(name, id);
    Image strip(stage::kStageWidth * stage::kStageFrames, stage::kStageHeight);
    for (int f = 0; f < stage::kStageFrames; ++f) {
        strip.Draw(draw(f), f * stage::kStageWidth, 0);
    }
    p.Add(Atlas(strip, stage::kStageWidth, BitmapFormat::kRgb565));
    return p;
}

Description Venue(const char* name, uint32_t id, int venue, int variant) {
    return Frames(name, id, [=](int f) { return stage::VenueFrame(venue, variant, f); });
}

Description Show(const char* name, uint32_t id, int type) {
    return Frames(name, id, [=](int f) { return stage::ShowFrame(type, f); });
}

} // namespace

TARNWICK_PACKAGE(venue0_variant0) {
    return Venue("venue-0-0", packages::kVenue00, 0, 0);
}
TARNWICK_PACKAGE(venue0_variant1) {
    return Venue("venue-0-1", packages::kVenue01, 0, 1);
}
TARNWICK_PACKAGE(venue1_variant0) {
    return Venue("venue-1-0", packages::kVenue10, 1, 0);
}
TARNWICK_PACKAGE(venue1_variant1) {
    return Venue("venue-1-1", packages::kVenue11, 1, 1);
}
TARNWICK_PACKAGE(venue2_variant0) {
    return Venue("venue-2-0", packages::kVenue20, 2, 0);
}
TARNWICK_PACKAGE(venue2_variant1) {
    return Venue("venue-2-1", packages::kVenue21, 2, 1);
}
TARNWICK_PACKAGE(show_strobes) {
    return Show("show-strobes", packages::kShowStrobes, 1);
}
TARNWICK_PACKAGE(show_fire) {
    return Show("show-fire", packages::kShowFire, 2);
}
TARNWICK_PACKAGE(show_smoke) {
    return Show("show-smoke", packages::kShowSmoke, 3);
}
TARNWICK_PACKAGE(show_lasers) {
    return Show("show-lasers", packages::kShowLasers, 4);
}
