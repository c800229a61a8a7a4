// Package 0x1a0034: the pictures of the soft keys every scene shows in its bottom corners.
//   0 the labels, one cell per label frame: 0 pause, 1 home, 2 select, 3 left-right, 4 back,
//     5 add
//   1 the button behind a label
// The soft keys themselves are entries 1 and 2 of each scene package (content/SoftKeys.h).

#include "content/SoftKeys.h"
#include "content/Art.h"

using namespace bundle;

TARNWICK_PACKAGE(soft_keys) {
    Description p("soft-keys", softkeys::kPackage);
    p.Add(Atlas(art::SoftKeyLabels(look::kSoftKeyLabelWidth, look::kSoftKeyHeight),
                look::kSoftKeyLabelWidth));
    p.Add(Bitmap(art::SoftKeyButton(look::kSoftKeyWidth, look::kSoftKeyHeight)));
    return p;
}
