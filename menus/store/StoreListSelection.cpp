/*
 * Builds and restyles one row of the song-pack store. The constructor makes a filled background, a
 * status icon and five texts, all placed in the row's own viewport. GetEntryPoints then takes the
 * fonts, the icon bitmap map and the texts from the packages. Initialize fills the captions from
 * the pack and sets the command. UpdateLayout restyles the row whenever OnMsg sees its selection
 * change. GetEntryPoints has to run before Initialize, or the size unit, status and badge texts
 * come out empty.
 */
#include "menus/store/StoreListSelection.h"

#include "framework/String.h"
#include "game/PackageEntries.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"
#include "graphics/Shape.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "menus/store/PackageText.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongPack.h"
#include "songs/TWTypes.h"

namespace {

// Entry numbers in the store-list package; each font comes in a plain and a selected form, chosen
// in UpdateLayout.
constexpr int32_t kStatusIconsEntry = 5;
constexpr int32_t kSelectedTopFontEntry = 6;
constexpr int32_t kTopFontEntry = 7;
constexpr int32_t kSelectedBottomFontEntry = 8;
constexpr int32_t kBottomFontEntry = 9;
constexpr int32_t kNotFreeText = 13;
constexpr int32_t kFreeText = 14;
constexpr int32_t kInstalledText = 15;
constexpr int32_t kSizeUnitText = 18;
constexpr int32_t kBadgeText = 139;
constexpr int32_t kBadgeFont = MenuFontsEntries::kMarker;

// Pixel positions inside the row; the three text lines start 18 apart (4, 22, 40), one kTextHeight
// each, so they stack without gaps.
constexpr int16_t kTextLeft = 55;
constexpr int16_t kTopTextY = 4;
constexpr int16_t kCentreTextY = 22;
constexpr int16_t kBottomTextY = 40;
constexpr int16_t kTextHeight = 18;
constexpr int16_t kIconX = 6;
constexpr int16_t kIconY = 14;
constexpr int16_t kBadgeWidth = 55;
constexpr int16_t kBadgeHeight = 18;
constexpr int16_t kBadgeCentreX = 27;
constexpr int16_t kBadgeY = 24;
constexpr int16_t kRightMargin = 8;

const char16_t kTitleSeparator[] = u" - ";
// The separator's length in char16_t units, which TitleSecondLine skips past; it has to match
// kTitleSeparator.
constexpr int32_t kTitleSeparatorLength = 3;

// The row's fill: dark, lighter while the row is selected.
constexpr Color888 kFill{26, 29, 44};
constexpr Color888 kSelectedFill{52, 58, 88};

} // namespace

StoreListSelection::StoreListSelection(const SongPack* pack) : mPack(pack) {
    SetRect(0, 0, kWidth, kHeight);
    SetEnabledState(true);
    mBackground = new Shape();
    // The fill starts one pixel down and is two pixels shorter than the row, leaving an unfilled
    // line at its top and bottom.
    mBackground->SetRect(0, 1, kWidth, kHeight - 2);
    mBackground->SetColor(kFill);
    mBackground->SetViewport(this);
    mStatusIcon = new IndexedSprite();
    mStatusIcon->SetTopLeft(kIconX, kIconY);
    mStatusIcon->SetViewport(this);
    // With the row 312 wide this gives 312 - 55 - 8 = 249 pixels for each text.
    const int16_t textWidth = kWidth - kTextLeft - kRightMargin;
    mTopLeft = NewText(kTextLeft, kTopTextY, textWidth);
    mCentreLeft = NewText(kTextLeft, kCentreTextY, textWidth);
    mBottomLeft = NewText(kTextLeft, kBottomTextY, textWidth);
    // The size shares the status text's rectangle on the bottom line; the status reads from the
    // left and the size is right-aligned.
    mBottomRight = NewText(kTextLeft, kBottomTextY, textWidth);
    mBottomRight->SetAlignment(DisplayContext::kAlignRight);
    // The badge's x is set in UpdateLayout, once the width of its text is known.
    mBadge = NewText(0, kBadgeY, kBadgeWidth);
    mBadge->SetSize(kBadgeWidth, kBadgeHeight);
}

StoreListSelection::~StoreListSelection() = default; // the viewport frees its children

Text* StoreListSelection::NewText(int16_t x, int16_t y, int16_t width) {
    auto* text = new Text();
    text->SetRect(x, y, width, kTextHeight);
    text->SetViewport(this);
    return text;
}

void StoreListSelection::SetCaption(Text* text, const String& caption) {
    // Each caption gets its own heap copy of the string.
    text->SetCaption(new String(caption), false);
}

int32_t StoreListSelection::OnMsg(Component* sender, int32_t id, int32_t param) {
    // Selection::OnMsg may change the selection, so the row compares the state before and after
    // and lays out again only on a real change.
    const bool wasSelected = IsSelected();
    const int32_t result = Selection::OnMsg(sender, id, param);
    if (IsSelected() != wasSelected) {
        UpdateLayout();
    }
    return result;
}

void StoreListSelection::GetEntryPoints() {
    mTopLeftFont = PackageEntries::As<Font>(PackageIds::kStoreList, kTopFontEntry);
    mTopLeftSelectedFont = PackageEntries::As<Font>(PackageIds::kStoreList, kSelectedTopFontEntry);
    mBottomFont = PackageEntries::As<Font>(PackageIds::kStoreList, kBottomFontEntry);
    mBottomSelectedFont =
        PackageEntries::As<Font>(PackageIds::kStoreList, kSelectedBottomFontEntry);
    mBadgeFont = PackageEntries::As<Font>(PackageIds::kMenuFonts, kBadgeFont);
    mSizeUnit = PackageText(PackageIds::kStoreList, kSizeUnitText);
    mStatusTexts[0] = PackageText(PackageIds::kStoreList, kNotFreeText);
    mStatusTexts[1] = PackageText(PackageIds::kStoreList, kFreeText);
    mStatusTexts[2] = PackageText(PackageIds::kStoreList, kInstalledText);
    mBadgeText = PackageText(PackageIds::kMenuTexts, kBadgeText);
    mStatusIcon->SetBitmapMap(
        PackageEntries::As<BitmapMap>(PackageIds::kStoreList, kStatusIconsEntry));
    // The second text keeps one font; the others follow the selection in UpdateLayout.
    mCentreLeft->SetFont(mTopLeftSelectedFont);
    mBadge->SetFont(mBadgeFont);
}

void StoreListSelection::Initialize() {
    InitializeLayout();
}

String StoreListSelection::TitleFirstLine(const String& title) {
    // A negative position means no separator, and the whole title goes on the first line. Only the
    // first separator splits: "A - B - C" gives "A" and "B - C".
    const int32_t at = title.FindSubstring(String(kTitleSeparator));
    return at < 0 ? title : title.Substring(0, at);
}

String StoreListSelection::TitleSecondLine(const String& title) {
    const int32_t at = title.FindSubstring(String(kTitleSeparator));
    if (at < 0) {
        return String();
    }
    // Skips the three separator characters, so "Rock - Vol 2" leaves "Vol 2" for the second line.
    const int32_t start = at + kTitleSeparatorLength;
    return title.Substring(start, title.GetLength() - start);
}

// Installed packs use frame 0 and record-only packs frame 1; every other pack type uses frame 4.
int32_t StoreListSelection::StatusFrame(int32_t packType) {
    switch (packType) {
    case TWTypes::kInstalledPack:
        return 0;
    case TWTypes::kRecordOnlyPack:
        return 1;
    default:
        return 4;
    }
}

void StoreListSelection::InitializeLayout() {
    if (mPack == nullptr) {
        return;
    }
    const String& title = mPack->GetTitle();
    SetCaption(mTopLeft, TitleFirstLine(title));
    SetCaption(mCentreLeft, TitleSecondLine(title));
    // The size is cast to int before it becomes text, so it shows whole megabytes followed by a
    // space and the package's unit text, if any.
    String size(static_cast<int>(mPack->GetSizeMB()));
    size += u" ";
    if (mSizeUnit != nullptr) {
        size += *mSizeUnit;
    }
    SetCaption(mBottomRight, size);
    // Installed takes precedence over free; a pack that is neither installed nor free gets the
    // first status text.
    const String* status = mPack->GetType() == TWTypes::kInstalledPack ? mStatusTexts[2]
                           : mPack->GetIsFree()                        ? mStatusTexts[1]
                                                                       : mStatusTexts[0];
    SetCaption(mBottomLeft, status != nullptr ? *status : String());
    SetCaption(mBadge, mBadgeText != nullptr ? *mBadgeText : String());
    // The command carries the pack id as an offset: pack 7 gives kFirstRowCommand + 7, so the menu
    // gets the id back by subtracting.
    SetCommand(static_cast<int16_t>(kFirstRowCommand + mPack->GetSongPackId()));
    UpdateLayout();
}

bool StoreListSelection::IsBadgeShown() const {
    // Only offered packs that the pack reports as new get the badge.
    return mPack != nullptr && mPack->GetType() == TWTypes::kOfferedPack && mPack->GetIsNew();
}

const Font* StoreListSelection::GetTopLeftTextFont() const {
    return IsSelected() ? mTopLeftSelectedFont : mTopLeftFont;
}

const Font* StoreListSelection::GetBottomTextFont() const {
    return IsSelected() ? mBottomSelectedFont : mBottomFont;
}

void StoreListSelection::UpdateLayout() {
    mBackground->SetColor(IsSelected() ? kSelectedFill : kFill);
    mTopLeft->SetFont(GetTopLeftTextFont());
    mBottomLeft->SetFont(GetBottomTextFont());
    mBottomRight->SetFont(GetBottomTextFont());
    if (mPack != nullptr) {
        mStatusIcon->SetCurrentFrame(StatusFrame(mPack->GetType()));
    }
    mStatusIcon->SetTopLeft(kIconX, kIconY);
    // The icon stays hidden when the package gave no bitmap map.
    mStatusIcon->SetVisible(mStatusIcon->GetBitmapMap() != nullptr);
    const bool badge = IsBadgeShown();
    mBadge->SetVisible(badge);
    if (badge) {
        // The badge is centred on x = 27 using the width of its first line; a 40-pixel text starts
        // at 27 - 20 = 7.
        mBadge->SetTopLeft(static_cast<int16_t>(kBadgeCentreX - mBadge->GetLineWidth(0) / 2),
                           kBadgeY);
    }
}

// With a pack, InitializeLayout already ends in UpdateLayout. Without one it returns early, and
// only this call restyles the row.
void StoreListSelection::OnSongPackUpdate() {
    InitializeLayout();
    UpdateLayout();
}
