/*
 * Lays out the selector from its first element's size and treats every item as that wide. The
 * content window is centred and one item wide, the arrows flank it, and each element sits at its
 * index times the item width. The selector is then given the window, its scroll is reset and
 * `index` is selected.
 */
#include "game/widgets/HorizontalSelector.h"

#include "game/widgets/ScrollerParts.h"
#include "graphics/Selector.h"
#include "graphics/Text.h"

void HorizontalSelector::Initialize(Selector* selector, int32_t index) {
    Viewport* content = ScrollerParts::ContentOf(selector);
    const Component* first = selector != nullptr ? selector->GetElementAt(0) : nullptr;
    // A null selector, a missing content viewport or a missing first element leaves everything
    // untouched.
    if (content == nullptr || first == nullptr) {
        return;
    }
    const int32_t width = selector->GetWidth();
    const int32_t height = selector->GetHeight();
    const int16_t itemWidth = first->GetWidth();
    const int16_t itemHeight = first->GetHeight();
    const int16_t itemTop = first->GetTop();
    // A 240-wide selector with 100-wide items puts the window at x = 70.
    const auto centreX = static_cast<int16_t>((width - itemWidth) / 2);

    content->SetRect(centreX, 0, itemWidth, itemHeight);
    ScrollerParts bar(selector);
    if (bar.Exists()) {
        bar.bar->SetRect(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height));
        const auto arrowTop =
            static_cast<int16_t>(itemTop + (itemHeight - bar.previous->GetHeight()) / 2);
        bar.previous->SetTopLeft(static_cast<int16_t>(centreX - bar.previous->GetWidth()),
                                 arrowTop);
        // With the window at 70 and 100 wide, next goes to x = 170 and previous to 70 minus its
        // own width.
        bar.next->SetTopLeft(static_cast<int16_t>(centreX + itemWidth), arrowTop);
        selector->SetNextArrow(bar.next);
        selector->SetPreviousArrow(bar.previous);
    }
    for (int32_t i = 0; i < selector->GetNumElements(); ++i) {
        Component* element = selector->GetElementAt(i);
        if (element == nullptr) {
            continue;
        }
        element->SetViewport(content);
        // Item i sits at i times the item width, so the window shows exactly one; a null element
        // is skipped and leaves a gap.
        element->SetTopLeft(static_cast<int16_t>(i * itemWidth), itemTop);
        Viewport* item = AsKind<Viewport>(element);
        if (item != nullptr && item->GetChildCount() > 0) {
            if (Text* text = AsKind<Text>(item->GetChild(0))) {
                text->SetTopLeft(text->GetLeft(),
                                 static_cast<int16_t>((itemHeight - text->GetHeight()) / 2));
            }
        }
    }
    selector->SetWindow(content);
    // The scroll is reset after the window changes and before the selection is made.
    selector->ResetScroller();
    selector->SetSingleSelection(index, false, false, true);
}
