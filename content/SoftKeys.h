#pragma once

// The two soft keys every scene package carries as its entries 1 and 2: a selection in a
// bottom corner of the screen holding the button (child 0) and the label (child 1, an indexed
// sprite over the soft-key package's labels). A scene package that depends on the soft-key
// package 0x1a0034 writes its root and both keys as entries 0 to 2 with
//
//   softkeys::AddSceneFrame(p, root);   // the root (keys inside), select, clear
//
// or places Key(...) selections itself.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

namespace softkeys {

// The package of the shared soft-key pictures and its entries.
constexpr uint32_t kPackage = packages::kSoftKeys;
constexpr int kLabelsEntry = 0;
constexpr int kButtonEntry = 1;

enum Side { kSelect, kClear };
// Label frames (the constants table's soft-key indexes).
enum Label : int32_t { kPause = 0, kHome = 1, kTick = 2, kLeftRight = 3, kBack = 4, kAdd = 5 };

// A soft key at its corner with a command and a label (select: the tick, clear: back).
inline std::shared_ptr<bundle::SelectionNode> Key(Side side, int16_t command) {
    using namespace bundle;
    const int16_t x = side == kSelect ? 0 : look::kScreenWidth - look::kSoftKeyWidth;
    const int16_t y = look::kScreenHeight - look::kSoftKeyHeight;
    const int16_t labelX = (look::kSoftKeyWidth - look::kSoftKeyLabelWidth) / 2;
    auto key = Selection({x, y, look::kSoftKeyWidth, look::kSoftKeyHeight}, command);
    key->Add(
        Sprite({0, 0, look::kSoftKeyWidth, look::kSoftKeyHeight}, From(kPackage, kButtonEntry)));
    key->Add(IndexedSprite({labelX, 0, look::kSoftKeyLabelWidth, look::kSoftKeyHeight},
                           From(kPackage, kLabelsEntry), side == kSelect ? kTick : kBack));
    return key;
}

// A soft key the screen has no use for: hidden, and written disabled, as a soft key is
// enabled exactly while it shows (the popups give a scene its keys back as they found them,
// enabled or not, and an enabled key shows).
inline std::shared_ptr<bundle::SelectionNode> UnusedKey(Side side) {
    return bundle::Hidden(Key(side, 0))->Disabled();
}

// Entries 0 to 2 of a scene package: the root viewport (entry 0) with both soft keys put in
// it, then the select key (entry 1, no command) and the clear key (entry 2, back).
inline void AddSceneFrame(bundle::Description& p, std::shared_ptr<bundle::ViewportNode> root) {
    auto select = Key(kSelect, 0);
    auto clear = Key(kClear, -68);
    root->Add(select);
    root->Add(clear);
    p.Add(root);
    p.Add(select);
    p.Add(clear);
}

} // namespace softkeys
