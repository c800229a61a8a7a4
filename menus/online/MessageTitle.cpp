/*
 * Lays out a message-screen title: the song title in upper case becomes the caption, and the text
 * is sized to the caption's pixel width. The ticker is attached to the viewport, and the title is
 * centred only when the ticker has no need to scroll.
 */
#include "menus/online/MessageTitle.h"

#include "framework/String.h"
#include "game/Utilities.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/widgets/TextTickerView.h"

void LayOutMessageTitle(const String& songTitle, Text* title, Viewport* viewport,
                        TextTickerView* ticker) {
    if (title == nullptr) {
        return;
    }
    String caption(songTitle);
    caption.ToUpper();
    title->SetCaption(new String(caption), false);
    const Font* font = title->GetFont();
    // Without a font the width is 0, so the text collapses and centring uses the viewport's full
    // width.
    const int16_t width =
        font != nullptr ? static_cast<int16_t>(Utilities::TextWidth(caption, *font)) : 0;
    title->SetSize(width, title->GetHeight());
    if (ticker != nullptr) {
        ticker->SetTickerViewport(viewport);
    }
    const bool scrolls = ticker != nullptr && viewport != nullptr && ticker->NeedsToTick();
    // A 240-wide viewport with a 180-pixel caption gives left 30. With no ticker, a 300-pixel
    // caption still centres, at -30.
    const int16_t left = viewport != nullptr && !scrolls
                             ? static_cast<int16_t>((viewport->GetWidth() - width) / 2)
                             : 0;
    title->SetTopLeft(left, title->GetTop());
}
