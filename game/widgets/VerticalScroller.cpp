/*
 * Lays a scroller's elements out in a column and fits its content viewport and arrow bar to the
 * row pitch. The pitch comes from element 0's height plus the spacing, and decides whether the
 * list overflows and how many rows fit. When it overflows, the bar is placed by style, the content
 * viewport is cut to whole rows, and the elements are stacked from top and left with each one's
 * own height.
 */
#include "game/widgets/VerticalScroller.h"

#include "game/widgets/ScrollerParts.h"

void VerticalScroller::Initialize(Scroller* scroller, int32_t spacing, int32_t style, int top,
                                  int left) {
    Viewport* content = ScrollerParts::ContentOf(scroller);
    if (content == nullptr) {
        return;
    }
    const int32_t width = scroller->GetWidth();
    const int32_t height = scroller->GetHeight();
    const int32_t count = scroller->GetNumElements();
    const Component* first = scroller->GetElementAt(0);
    // Only the first element's height is used for the pitch; the stacking below advances by each
    // element's real height.
    const int32_t firstHeight = count > 0 && first != nullptr ? first->GetHeight() : 0;
    const int32_t pitch = firstHeight + spacing;
    // With no elements this is −spacing, which is why the overflow check also asks for count > 0.
    const int32_t total = count * firstHeight + (count - 1) * spacing;
    // Example: 10 rows of 30 with spacing 4 in a height of 200 gives pitch 34, total 336, 5 whole
    // rows, and an overflowing list.
    const int32_t rows = pitch > 0 ? height / pitch : 0;
    const bool overflows = count > 0 && height < total;

    ScrollerParts bar(scroller);
    int32_t barHeight = 0;
    if (bar.Exists()) {
        bar.bar->SetVisible(overflows);
        if (overflows) {
            const int16_t upWidth = bar.previous->GetWidth();
            const int16_t upHeight = bar.previous->GetHeight();
            switch (style) {
            // The bar becomes a column of the arrow's width down the right edge, rows·pitch high
            // (170 in the example), with the next arrow at its foot.
            case kRightColumn:
                bar.bar->SetRect(static_cast<int16_t>(width - upWidth), 0, upWidth,
                                 static_cast<int16_t>(rows * pitch));
                bar.previous->SetTopLeft(0, 0);
                bar.next->SetTopLeft(0, static_cast<int16_t>(rows * pitch - upHeight));
                break;
            case kBottom:
                // The bar keeps its size and is moved down to the scroller's bottom edge.
                bar.bar->SetTopLeft(bar.bar->GetLeft(),
                                    static_cast<int16_t>(height - bar.bar->GetHeight()));
                break;
            case kOneRow:
                bar.bar->SetRect(bar.bar->GetLeft(), 0, upWidth,
                                 static_cast<int16_t>(pitch + 2 * upHeight));
                break;
            default:
                break;
            }
        }
        // The arrows are handed to the scroller whether or not the list overflows, and the bar's
        // height is read after its layout.
        scroller->SetPreviousArrow(bar.previous);
        scroller->SetNextArrow(bar.next);
        barHeight = bar.bar->GetHeight();
    }

    int32_t contentHeight = height;
    if (overflows) {
        switch (style) {
        case kRightColumn:
            // Whole rows less the trailing spacing: 5·34 − 4 = 166 in the example.
            contentHeight = rows * pitch - spacing;
            break;
        case kBottom:
            // The rows that fit above the bar: with a bar 20 high, (200 − 20)/34 = 5 rows, so
            // again 166.
            contentHeight = pitch > 0 ? ((height - barHeight) / pitch) * pitch - spacing : height;
            break;
        case kOneRow:
            contentHeight = firstHeight;
            break;
        default:
            break;
        }
    }
    content->SetSize(static_cast<int16_t>(width), static_cast<int16_t>(contentHeight));
    scroller->SetWindow(content);

    int32_t y = top;
    for (int32_t i = 0; i < count; ++i) {
        Component* element = scroller->GetElementAt(i);
        if (element == nullptr) {
            continue;
        }
        element->SetViewport(content);
        element->SetTopLeft(static_cast<int16_t>(left), static_cast<int16_t>(y));
        y += spacing + element->GetHeight();
    }
    // The scroll state is reset and the window put back at the top, so a list laid out again never
    // starts part way down.
    scroller->ResetScroller();
    content->OffsetTo(0, 0);
}
