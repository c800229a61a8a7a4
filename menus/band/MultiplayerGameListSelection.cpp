/*
 * Draws one row of the game list. The row is a panel of a left cap, a tiled middle and a mirrored
 * right cap plus an icon, all frames of one atlas from the list's package, with the host's device
 * name cut to fit. GetEntryPoints binds the atlas and sizes the panel, Initialize attaches the
 * parts and sets the name, and UpdateLayout swaps to the selected frames and centres the name box.
 * LeaveParts detaches the parts on deletion and destruction.
 */
#include "menus/band/MultiplayerGameListSelection.h"

#include "framework/Device.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"
#include "graphics/Text.h"

namespace {

constexpr int32_t kCapFrame = 0;
constexpr int32_t kMiddleFrame = 1;
constexpr int32_t kSelectedCapFrame = 3;
constexpr int32_t kSelectedMiddleFrame = 4;
constexpr int32_t kIconFrame = 6;
constexpr int16_t kIconX = 80;
constexpr int16_t kNameX = 10;

} // namespace

MultiplayerGameListSelection::~MultiplayerGameListSelection() {
    LeaveParts();
}

void MultiplayerGameListSelection::LeaveParts() {
    // Safe to run twice (OnDelete, then the destructor): a part without a viewport is not touched
    // again.
    for (IndexedSprite* part : {&mLeftCap, &mMiddle, &mRightCap, &mIcon}) {
        if (part->GetViewport() != nullptr) {
            part->SetViewport(nullptr);
        }
        // The atlas belongs to the game list's package.
        part->SetBitmapMap(nullptr);
    }
}

void MultiplayerGameListSelection::GetEntryPoints() {
    BitmapMap* pieces =
        PackageEntries::As<BitmapMap>(static_cast<PackageId>(kListPackage), kPiecesEntry);
    for (IndexedSprite* part : {&mLeftCap, &mMiddle, &mRightCap, &mIcon}) {
        part->SetBitmapMap(pieces);
        // All parts take the row opacity; the icon alone is then made fully opaque.
        part->SetOpacity(kOpacity);
    }
    mIcon.SetOpacity(255);
    mLeftCap.SetCurrentFrame(kCapFrame);
    const int16_t capWidth = mLeftCap.GetWidth();
    const int16_t capHeight = mLeftCap.GetHeight();
    mMiddle.SetTileableX(true);
    mMiddle.SetCurrentFrame(kMiddleFrame);
    // The middle fills the panel between the caps. Example: a panel of 300 with caps of 12 gives a
    // middle of 276 at x 12 and the right cap at x 288.
    mMiddle.SetRect(capWidth, 0, static_cast<int16_t>(kPanelWidth - 2 * capWidth), capHeight);
    mRightCap.SetCurrentFrame(kCapFrame);
    // The same cap frame, mirrored, closes the right end.
    mRightCap.SetFlipX(true);
    mRightCap.SetTopLeft(static_cast<int16_t>(capWidth + mMiddle.GetWidth()), 0);
    mIcon.SetCurrentFrame(kIconFrame);
    SetUnselectedFont(PackageEntries::As<Font>(static_cast<PackageId>(kPackage), kRowFontEntry));
    ListMenuSelection::GetEntryPoints();
}

void MultiplayerGameListSelection::Initialize() {
    for (IndexedSprite* part : {&mLeftCap, &mMiddle, &mRightCap, &mIcon}) {
        part->SetViewport(this);
        // Parts are sent to the back so they lie under the row's own texts.
        part->SendToBack();
    }
    SetBottomLeftTextString(String());
    String name(ShownDeviceName(mDeviceName));
    // The shown name is shortened with an ellipsis to the name width in the unselected font.
    Utilities::UpdateLongStringWithEllipsis(&name, GetTopLeftTextUnselectedFont(), kNameWidth);
    SetTopLeftTextString(name);
    ListMenuSelection::Initialize();
}

void MultiplayerGameListSelection::UpdateLayout() {
    ListMenuSelection::UpdateLayout();
    const bool selected = GetSelectedItem();
    // Selection only swaps frames; the caps keep their width, so the middle and right cap are
    // re-placed from the left cap's width.
    mLeftCap.SetCurrentFrame(selected ? kSelectedCapFrame : kCapFrame);
    mRightCap.SetCurrentFrame(selected ? kSelectedCapFrame : kCapFrame);
    mMiddle.SetCurrentFrame(selected ? kSelectedMiddleFrame : kMiddleFrame);
    mMiddle.SetTopLeft(mLeftCap.GetWidth(), 0);
    mRightCap.SetTopLeft(static_cast<int16_t>(mMiddle.GetLeft() + mMiddle.GetWidth()), 0);
    mIcon.SetTopLeft(kIconX, 0);
    // The name: the unselected font in both states, its first line's size, centred in height.
    Text& name = GetTopLeftText();
    const Font* font = GetTopLeftTextFont();
    name.SetFont(font);
    const String& shown = ShownTopLeftCaption();
    const int16_t width = font != nullptr && shown.GetLength() > 0
                              ? static_cast<int16_t>(font->GetLineWidth(shown, 0, -1, true, true))
                              : 0;
    const int16_t height =
        font != nullptr ? static_cast<int16_t>(font->GetLineHeight()) : name.GetHeight();
    name.SetSize(width, height);
    Viewport& box = GetTopTickerViewport();
    // The box is centred in height. Example: a row of 40 with a line height of 16 gives y 12.
    box.SetRect(kNameX, static_cast<int16_t>(GetHeight() / 2 - height / 2), kNameWidth, height);
}

void MultiplayerGameListSelection::SetLayoutSize() {
    // The row is as tall as the cap frame.
    SetSize(kWidth, mLeftCap.GetHeight());
}

void MultiplayerGameListSelection::OnDelete() {
    ListMenuSelection::OnDelete();
    // The base deletion runs first, then the parts are detached and lose the atlas.
    LeaveParts();
}
