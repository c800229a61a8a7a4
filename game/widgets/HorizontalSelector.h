#pragma once

#include <cstdint>

class Selector;

// Lays out a selector that shows one item at a time: its content viewport (child 0) becomes a
// window exactly one item wide, centred; the items stand side by side in it; the scroll bar
// (when there is one) covers the selector with the left and right arrows beside the window;
// and item `index` is selected (without taking the focus or notifying). A text that is an
// item's first child is centred vertically in the item. Null or empty selectors are ignored.
class HorizontalSelector {
public:
    static void Initialize(Selector* selector, int32_t index);
};
