// Package 0xb0016: how the entries of a sub-menu fly in when it opens.
//   0 the placeholder the entry controller is written against (the menu retargets it)
//   1 the entry controller: fades the list's first child in over the menu transition
//   2-5 the descriptors of groups 0 to 3, each an array of int32:
//       key count, unused, channel, animated child of each entry, stagger per entry (ms),
//       then value and time (ms from the opening) of every key; every key but the first is
//       staggered by the entry's index, so entry 6 of a full list arrives at 700 ms.

#include "content/Look.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int32_t kStagger = 33;
// The last key of the seventh entry lands at 700 ms.
constexpr int32_t kArrival = 700 - 6 * kStagger;

} // namespace

TARNWICK_PACKAGE(sub_menu_animation) {
    Description p("sub-menu-animation", packages::kSubMenuAnimation);
    const auto placeholder = Hidden(Viewport({0, 0, look::kScreenWidth, look::kScreenHeight}));
    p.Add(placeholder);
    p.Add(Animate(placeholder, Channel::kOpacity, {{0, 0}, {look::kMenuTransitionMs, 255}}));
    // Group 0: the entry's label slides in from the right edge.
    p.Add(Int32Array({2, 0, Channel::kPosition, 0, kStagger, look::kScreenWidth, 0, 0, kArrival}));
    // Group 1: the label fades in as it slides.
    p.Add(Int32Array({3, 0, Channel::kOpacity, 0, kStagger, 0, 0, 96, 200, 255, kArrival}));
    // Group 2: the entry's second child (an icon, when it has one) fades in a little later.
    p.Add(Int32Array({2, 0, Channel::kOpacity, 1, kStagger, 0, 100, 255, kArrival}));
    // Group 3: the entry's third child (a marker frame, when it has one) steps to frame 1.
    p.Add(Int32Array({2, 0, Channel::kFrame, 2, kStagger, 0, 0, 1, kArrival}));
    return p;
}
