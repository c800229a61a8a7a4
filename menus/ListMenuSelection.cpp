/*
 * Builds and restyles the parts of one list-menu row. InitializeLayout sizes the row, then makes
 * the background, the bottom line and the texts from the rows package, each attached to the row as
 * its viewport. The caption setters and UpdateLayout only act on parts that exist, so
 * InitializeLayout must run first.
 */
#include "menus/ListMenuSelection.h"

#include "framework/String.h"
#include "game/PackageEntries.h"
#include "graphics/Bitmap.h"
#include "graphics/DisplayContext.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"

namespace {

constexpr int32_t kLineBitmap = 0;
constexpr int32_t kSelectedBitmap = 1;
constexpr int32_t kCenterFont = 4;
constexpr int32_t kSelectedFont = 5;
constexpr int32_t kBottomFont = 8;
constexpr int16_t kMargin = 12;
constexpr int16_t kTextWidth = 302 - kMargin;

// Takes ownership either way: a row without that text deletes the caption at once.
void SetCaptionOf(Text* text, String* caption) {
    if (text != nullptr) {
        text->SetCaption(caption, false);
    } else {
        delete caption;
    }
}

} // namespace

ListMenuSelection::ListMenuSelection() {
    SetEnabledState(true);
}

ListMenuSelection::~ListMenuSelection() = default; // the children go with the viewport

Text* ListMenuSelection::NewText(int16_t x, int16_t y, int16_t width, int16_t height,
                                 const Font* font, int alignment) {
    auto* text = new Text();
    text->SetRect(x, y, width, height);
    if (font != nullptr) {
        text->SetFont(font);
    }
    text->SetAlignment(static_cast<DisplayContext::Alignment>(alignment));
    text->SetPassThrough(true);
    text->SetViewport(this);
    return text;
}

void ListMenuSelection::InitializeLayout() {
    // Sizing comes first because every position below is derived from GetHeight, which a subtype
    // can change through SetLayoutSize.
    SetLayoutSize();
    const PackageId rows = static_cast<PackageId>(kRowsPackage);
    const int16_t h = GetHeight();
    if (Bitmap* picture = PackageEntries::As<Bitmap>(rows, kSelectedBitmap)) {
        mBackground = new Sprite();
        mBackground->SetBitmap(picture);
        mBackground->SetRect(0, 0, kWidth, h);
        mBackground->SetPassThrough(true);
        mBackground->SetVisible(false);
        mBackground->SetViewport(this);
    }
    if (Bitmap* line = PackageEntries::As<Bitmap>(rows, kLineBitmap)) {
        mLine = new Sprite();
        mLine->SetBitmap(line);
        mLine->SetRect(0, static_cast<int16_t>(h - 2), kWidth, 2);
        mLine->SetPassThrough(true);
        mLine->SetViewport(this);
    }
    // A selected font set before this call is kept.
    if (mSelectedFont == nullptr) {
        mSelectedFont = PackageEntries::As<Font>(rows, kSelectedFont);
    }
    const Font* centre = PackageEntries::As<Font>(rows, kCenterFont);
    const Font* bottom = PackageEntries::As<Font>(rows, kBottomFont);
    // At the full height of 60 the top text sits at y 4 and a centre text is made at y 24. A
    // shorter row puts the top text at y 1 and has no centre text, so a centre caption given to it
    // is deleted.
    const bool tall = h >= kHeight;
    mTopLeft = NewText(kMargin, tall ? 4 : 1, kTextWidth, 22, GetTopLeftTextFont(), 0);
    if (tall) {
        mCenterLeft = NewText(kMargin, 24, kTextWidth, 18, centre, 0);
    }
    // For h 60 both bottom texts span y 41 to 58, just above the line at y 58. The left one covers
    // x 12 to 157, and the right-aligned one covers x 160 to 305.
    mBottomLeft = NewText(kMargin, static_cast<int16_t>(h - 19), kTextWidth / 2, 17, bottom, 0);
    mBottomRight = NewText(kWidth / 2, static_cast<int16_t>(h - 19), kTextWidth / 2, 17, bottom,
                           DisplayContext::kAlignRight);
}

const Font* ListMenuSelection::GetTopLeftTextFont() const {
    // Falls back to the unselected font, which may be null, when the row is a group row or no
    // selected font was loaded.
    return (IsSelected() && !mGroup && mSelectedFont != nullptr) ? mSelectedFont : mUnselectedFont;
}

void ListMenuSelection::UpdateLayout() {
    // A null font leaves the text's current font in place.
    if (mTopLeft != nullptr && GetTopLeftTextFont() != nullptr) {
        mTopLeft->SetFont(GetTopLeftTextFont());
    }
    if (mBackground != nullptr) {
        mBackground->SetVisible(IsSelected() && !mGroup);
    }
    Invalidate();
}

void ListMenuSelection::SetTopLeftTextString(String* text) {
    SetCaptionOf(mTopLeft, text);
}

void ListMenuSelection::SetCenterLeftTextString(String* text) {
    SetCaptionOf(mCenterLeft, text);
}

void ListMenuSelection::SetBottomLeftTextString(String* text) {
    SetCaptionOf(mBottomLeft, text);
}

void ListMenuSelection::SetBottomRightTextString(String* text) {
    SetCaptionOf(mBottomRight, text);
}

void ListMenuSelection::SetComponentPresenceInSelection(Component* part, bool present) {
    if (part == nullptr) {
        return;
    }
    part->SetVisible(present);
    part->SetViewport(present ? this : nullptr);
}
