#pragma once

#include <cstdint>

class Scroller;

// Stacks a scroller's elements vertically in its content viewport (child 0), with a spacing,
// from a top and a left position, and places its scroll bar (when it has one) by a layout
// style: 0 a column down the right edge, 1 along the bottom, 2 one row high, any other value
// where the package put it. The bar shows only when the list is taller than the scroller, and
// the content viewport is then cut to whole rows. A null scroller, one without a content
// viewport or without elements, and elements of no height are handled without dividing by 0.
class VerticalScroller {
public:
    enum LayoutStyle : int32_t { kRightColumn = 0, kBottom = 1, kOneRow = 2 };

    static void Initialize(Scroller* scroller, int32_t spacing, int32_t style, int top, int left);
};
