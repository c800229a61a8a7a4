/*
 * Lays out one list row from its member sprites, its texts and two clipping ticker viewports.
 * GetEntryPoints reads three fonts from the row package. Initialize makes new tickers and marks
 * the row with its subtype. It then runs InitializeLayout for the pictures, captions and fixed
 * places, and UpdateLayout for which parts show and which fonts they use. Last, it hands the
 * viewports to the tickers. A shown part has the row as its viewport and a hidden part is
 * detached, so both the destructor and OnDelete release the tickers and then detach every part.
 */
#include "menus/lists/ListMenuSelection.h"

#include "game/PackageEntries.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Palette.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/TWFacade.h"

namespace {

constexpr int32_t kTopLineEntry = 0;
constexpr int32_t kFillEntry = 1;
constexpr int32_t kGroupEntry = 2;
constexpr int32_t kCenterLeftFontEntry = 4;
constexpr int32_t kSelectedTopLeftFontEntry = 5;
constexpr int32_t kSelectedBottomLeftFontEntry = 8;
constexpr int32_t kPaletteTypeId = 33;
constexpr int16_t kTopTextWidth = 312;
constexpr int16_t kTopTickerTop = 4;
constexpr int16_t kGroupTickerLeft = 20;
constexpr int16_t kGroupTop = 6;
constexpr int16_t kCenterTickerTop = 22;
constexpr int16_t kBottomTop = 40;
constexpr int32_t kTickerPauseMs = 1000;
constexpr int32_t kTickerIntervalMs = 33;
constexpr int32_t kTickerStep = 1;

// Every picture, font and palette is read from the list-row package. The cast turns its constant
// into the PackageId that the entry lookups take.
PackageId RowPackage() {
    return static_cast<PackageId>(ListMenuSelection::kPackage);
}

int16_t WidthOf(const Font* font, const String& s) {
    // A missing font or an empty string gives width 0 without asking the font.
    if (font == nullptr || s.GetLength() == 0) {
        return 0;
    }
    return static_cast<int16_t>(font->GetLineWidth(s, 0, -1, true, true));
}

} // namespace

ListMenuSelection::ListMenuSelection() = default;

ListMenuSelection::~ListMenuSelection() {
    // The parts are members: they leave the row (and each other) before the viewports go.
    ReleaseTickers();
    DetachParts();
}

void ListMenuSelection::ReleaseTickers() {
    // Each ticker is unhooked from its viewport before it is deleted, and its member is set to
    // null. A later call from Initialize, OnDelete or the destructor then finds nothing to do.
    for (TextTickerView** ticker : {&mTopTicker, &mCenterTicker}) {
        if (*ticker != nullptr) {
            (*ticker)->SetTickerViewport(nullptr);
            delete *ticker;
            *ticker = nullptr;
        }
    }
}

void ListMenuSelection::GetEntryPoints() {
    // Three fonts come from fixed package entries. The unselected top-left font is given instead
    // through SetUnselectedFont.
    mSelectedTopLeftFont = PackageEntries::As<Font>(RowPackage(), kSelectedTopLeftFontEntry);
    mCenterLeftFont = PackageEntries::As<Font>(RowPackage(), kCenterLeftFontEntry);
    mSelectedBottomLeftFont = PackageEntries::As<Font>(RowPackage(), kSelectedBottomLeftFontEntry);
}

void ListMenuSelection::Initialize() {
    // Tickers from an earlier Initialize are deleted first, so a second Initialize replaces them
    // instead of adding a second pair.
    ReleaseTickers();
    mTopTicker = new TextTickerView(false, false, kTickerPauseMs, kTickerIntervalMs, kTickerStep);
    mCenterTicker =
        new TextTickerView(false, false, kTickerPauseMs, kTickerIntervalMs, kTickerStep);
    SetEnabledState(true);
    SetClipping(true);
    // ListMenu::OnMsg uses this subtype code to tell a list row from other selections.
    SetSubtypeCode(kSubtype);
    // InitializeLayout must run before UpdateLayout. It sets the captions, sizes and
    // mShownTopLeftCaption, which UpdateLayout then shows, places and measures.
    InitializeLayout();
    UpdateLayout();
    // The tickers are given their viewports last, after UpdateLayout has sized those viewports.
    UpdateTickers(mTopTicker, mCenterTicker);
}

void ListMenuSelection::SetTextCaption(Text& text, const Font* font, const String& s,
                                       int16_t height) {
    text.SetFont(font);
    // The caption is a new copy of s, so a later change to the row's string does not show until
    // the layout is built again.
    text.SetCaption(new String(s), false);
    // The text is exactly as wide as its caption. UpdateTickerViewportSize compares this width
    // with the viewport width.
    text.SetSize(WidthOf(font, s), height);
}

void ListMenuSelection::InitializeLayout() {
    mFillSprite.SetBitmap(PackageEntries::As<Bitmap>(RowPackage(), kFillEntry));
    // The fill starts under the 2-pixel top line and is 320 x 60 at y 2. Together they cover the
    // 62-pixel selected height.
    mFillSprite.SetRect(0, kTopLineHeight, kWidth, kFillHeight);
    mTopLineSprite.SetBitmap(PackageEntries::As<Bitmap>(RowPackage(), kTopLineEntry));
    mTopLineSprite.SetRect(0, 0, kWidth, kTopLineHeight);
    if (mGroup) {
        Bitmap* group = PackageEntries::As<Bitmap>(RowPackage(), kGroupEntry);
        const TWFacade* facade = TWFacade::Get();
        // The group picture gets the group palette (entry 15, type 33) only in a leaderboard
        // session. Otherwise it keeps its own palette.
        if (group != nullptr && facade != nullptr &&
            facade->GetCurrentSessionType() == TWTypes::kLeaderboard) {
            group->SetPalette(
                PackageEntries::As<Palette>(RowPackage(), kGroupPaletteEntry, kPaletteTypeId));
        }
        mGroupSprite.SetBitmap(group);
        if (group != nullptr) {
            // The sprite is sized to the picture only when a picture was found.
            mGroupSprite.SizeToBitmap();
        }
        mGroupSprite.SetTopLeft(0, kTopLineHeight);
    }
    const Font* font = GetTopLeftTextFont();
    SetTextCaption(mBottomLeftText, font, mBottomLeftString, kTextHeight);
    mBottomLeftText.SetAlignment(DisplayContext::kAlignLeft);
    // A group row puts its bottom-left text at the top, with its right edge at x 302. For example,
    // a 100-pixel caption starts at x 202. Other rows put it at x 30, y 40.
    if (mGroup) {
        mBottomLeftText.SetTopLeft(static_cast<int16_t>(kTextRight - mBottomLeftText.GetWidth()),
                                   kGroupTop);
    } else {
        mBottomLeftText.SetTopLeft(kTextLeft, kBottomTop);
    }
    SetTextCaption(mBottomRightText, font, mBottomRightString, kTextHeight);
    mBottomRightText.SetAlignment(DisplayContext::kAlignRight);
    // The right edge sits at x 302, so a 72-pixel caption starts at x 230.
    mBottomRightText.SetTopLeft(static_cast<int16_t>(kTextRight - mBottomRightText.GetWidth()),
                                kBottomTop);
    mTopTickerViewport.SetClipping(true);
    // The width of 312 holds only until UpdateLayout, which resizes the text to its caption's
    // width.
    mTopLeftText.SetRect(0, 0, kTopTextWidth, kTextHeight);
    mTopLeftText.SetViewport(&mTopTickerViewport);
    mCenterTickerViewport.SetClipping(true);
    mCenterTickerViewport.SetTopLeft(kTextLeft, kCenterTickerTop);
    SetTextCaption(mCenterLeftText, mCenterLeftFont, mCenterLeftString, kTextHeight);
    mCenterLeftText.SetTopLeft(0, 0);
    mCenterLeftText.SetViewport(&mCenterTickerViewport);
    // The string is copied, so a later SetTopLeftTextString shows only after InitializeLayout runs
    // again.
    mShownTopLeftCaption = mTopLeftString;
}

void ListMenuSelection::SetComponentPresenceInSelection(Component* component, bool present) {
    // A null part is ignored.
    if (component == nullptr) {
        return;
    }
    component->SetVisible(present);
    if (present) {
        // The part is attached only when it is not attached yet, and detached only when it is
        // attached.
        if (component->GetViewport() != this) {
            component->SetViewport(this);
        }
    } else if (component->GetViewport() != nullptr) {
        component->SetViewport(nullptr);
    }
}

void ListMenuSelection::UpdateLayout() {
    // A group row shows its group picture, the top ticker and the bottom-left text. An ordinary
    // row shows the centre ticker, both bottom texts and, only while it is selected, the fill.
    // Every row shows the top line.
    const bool selected = GetSelectedItem();
    const bool group = mGroup;
    SetComponentPresenceInSelection(&mTopLineSprite, true);
    SetComponentPresenceInSelection(&mFillSprite, selected && !group);
    SetComponentPresenceInSelection(&mGroupSprite, group);
    SetComponentPresenceInSelection(&mTopTickerViewport, true);
    SetComponentPresenceInSelection(&mCenterTickerViewport, !group);
    SetComponentPresenceInSelection(&mBottomLeftText, true);
    SetComponentPresenceInSelection(&mBottomRightText, !group);

    const Font* font = GetTopLeftTextFont();
    mTopLeftText.SetFont(font);
    // The caption is rebuilt from mShownTopLeftCaption on every call, so a change a subclass makes
    // to it shows here. The width follows the caption and the height is kept.
    mTopLeftText.SetCaption(new String(mShownTopLeftCaption), false);
    mTopLeftText.SetSize(WidthOf(font, mShownTopLeftCaption), mTopLeftText.GetHeight());
    if (group) {
        // A group row moves the top ticker to x 20, y 6, and other rows move it to x 30, y 4.
        mTopTickerViewport.SetTopLeft(kGroupTickerLeft, kGroupTop);
    } else {
        mTopTickerViewport.SetTopLeft(kTextLeft, kTopTickerTop);
    }
    // The selected bottom-left font is used only on a selected row that is not a group row.
    mBottomLeftText.SetFont(selected && !group ? mSelectedBottomLeftFont : GetBottomTextFont());
    mCenterLeftText.SetFont(font);
    mBottomRightText.SetFont(GetBottomTextFont());
    // The viewport sizes depend on the left positions set just above, so they are computed after
    // them. SetLayoutSize then gives the row its final size.
    UpdateTickerViewportSize();
    SetLayoutSize();
}

void ListMenuSelection::UpdateTickerViewportSize() {
    // Each viewport reaches from its left edge to x 302. That is 272 pixels wide at x 30 and 282
    // at x 20.
    mTopTickerViewport.SetSize(static_cast<int16_t>(kTextRight - mTopTickerViewport.GetLeft()),
                               mTopLeftText.GetHeight());
    mCenterTickerViewport.SetSize(
        static_cast<int16_t>(kTextRight - mCenterTickerViewport.GetLeft()),
        mCenterLeftText.GetHeight());
    const int16_t top = mTopLeftText.GetWidth();
    const int16_t centre = mCenterLeftText.GetWidth();
    // Only when both texts overflow are both widened to the larger width, so the two tickers cover
    // the same distance. For example, widths 400 and 350 in 272-pixel viewports both become 400,
    // while widths 400 and 200 stay as they are.
    if (top > mTopTickerViewport.GetWidth() && centre > mCenterTickerViewport.GetWidth()) {
        const int16_t wider = top > centre ? top : centre;
        mTopLeftText.SetSize(wider, mTopLeftText.GetHeight());
        mCenterLeftText.SetSize(wider, mCenterLeftText.GetHeight());
    }
}

void ListMenuSelection::UpdateTickers(TextTickerView* top, TextTickerView* centre) {
    // A null ticker is skipped.
    if (top != nullptr) {
        top->SetTickerViewport(&mTopTickerViewport);
    }
    if (centre != nullptr) {
        centre->SetTickerViewport(&mCenterTickerViewport);
    }
}

void ListMenuSelection::DetachParts() {
    // All nine parts are listed so that the destructor and OnDelete can hide and detach every one
    // of them the same way.
    Component* parts[] = {&mTopTickerViewport, &mCenterTickerViewport, &mTopLineSprite,
                          &mFillSprite,        &mGroupSprite,          &mTopLeftText,
                          &mCenterLeftText,    &mBottomLeftText,       &mBottomRightText};
    for (Component* part : parts) {
        part->SetVisible(false);
        if (part->GetViewport() != nullptr) {
            part->SetViewport(nullptr);
        }
    }
}

void ListMenuSelection::OnDelete() {
    ReleaseTickers();
    DetachParts();
    // The pictures and fonts belong to the list-row package: a row kept after its list let
    // the package go holds none of them.
    for (Sprite* sprite : {&mTopLineSprite, &mFillSprite, &mGroupSprite}) {
        sprite->SetBitmap(nullptr);
    }
    for (Text* text : {&mTopLeftText, &mCenterLeftText, &mBottomLeftText, &mBottomRightText}) {
        text->SetFont(nullptr);
    }
}
