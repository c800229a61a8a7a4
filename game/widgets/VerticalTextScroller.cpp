/*
 * Puts a copy of a text into the scroller's element 0 at the scroller's size and sizes the content
 * viewport: cut to the lines that fit whole when asked, otherwise the full height.
 */
#include "game/widgets/VerticalTextScroller.h"

#include "framework/String.h"
#include "game/widgets/ScrollerParts.h"
#include "graphics/Font.h"
#include "graphics/Text.h"

void VerticalTextScroller::Initialize(Scroller* scroller, const String* text, bool wholeLines) {
    Viewport* content = ScrollerParts::ContentOf(scroller);
    if (content == nullptr || text == nullptr) {
        return;
    }
    // The window is set before the element is checked, so a scroller with no text element still
    // gets its content viewport as window.
    scroller->SetWindow(content);
    const int16_t width = scroller->GetWidth();
    const int16_t height = scroller->GetHeight();
    Text* block = AsKind<Text>(scroller->GetElementAt(0));
    if (block == nullptr) {
        return;
    }
    block->SetViewport(content);
    block->SetSize(width, height);
    block->SetCaption(new String(*text), true);
    const int32_t leading = block->GetFont() != nullptr ? block->GetFont()->GetLeading() : 0;
    // The line pitch without the font's leading is the unit used for fitting lines.
    const int32_t lineHeight = block->GetLineHeight() - leading;
    const int32_t visible = lineHeight > 0 ? height / lineHeight : 0;
    // Example: height 100 and a line height of 18 give 5 visible lines; with 7 lines of text the
    // content viewport is cut to 90.
    if (wholeLines && lineHeight > 0 && block->GetNbLines() > visible) {
        content->SetSize(width, static_cast<int16_t>(visible * lineHeight));
    } else {
        content->SetSize(width, height);
    }
    scroller->ResetScroller();
}
