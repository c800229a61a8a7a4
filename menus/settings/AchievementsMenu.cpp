/*
 * Sets up the achievements list. GetEntryPoints fetches the fonts and per-row icons, and drops the
 * band-only rows on devices without peer-to-peer support. Initialize then marks obtained
 * achievements by icon frame and font, and enlarges rows whose description runs to three or more
 * lines. Only after that does it initialise the vertical scroller and scrollbar. The achievement
 * index serves as both the row index and the icon index, up to mCount.
 */
#include "menus/settings/AchievementsMenu.h"

#include "game/DeviceServices.h"
#include "game/PackageEntries.h"
#include "game/Rewards.h"
#include "game/Utilities.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/tour/TourRowParts.h"
#include "songs/PackageIdsGenerated.h"

namespace {

// The locked name and description fonts come first, then the obtained ones at 2 and 3.
constexpr int32_t kFontIds[4] = {
    MenuFontsEntries::kAchievementNameLocked, MenuFontsEntries::kAchievementDescriptionLocked,
    MenuFontsEntries::kAchievementName, MenuFontsEntries::kAchievementDescription};
constexpr int32_t kObtainedName = 2;
constexpr int32_t kObtainedDescription = 3;
constexpr int32_t kFirstIconViewport = 4;
constexpr int32_t kObtainedFrame = 0;
constexpr int32_t kLayoutStyle = 3;

// Returns the child viewport at the given index of a row, or null when the row is not a viewport
// or has too few children.
Viewport* Part(Component* row, int32_t child) {
    auto* viewport = AsKind<Viewport>(row);
    return viewport != nullptr && viewport->GetChildCount() > child
               ? AsKind<Viewport>(viewport->GetChild(child))
               : nullptr;
}

Text* TextOf(Viewport* part) {
    return part != nullptr && part->GetChildCount() > 0 ? AsKind<Text>(part->GetChild(0)) : nullptr;
}

} // namespace

AchievementsMenu::AchievementsMenu(int32_t sceneId, PackageId packageId)
    : ScrollerMenu(sceneId, packageId) {
    SetScrollbar(new Scrollbar());
    SetScrollerVisibleHeightCut(kVisibleHeightCut);
}

void AchievementsMenu::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    for (int32_t i = 0; i < 4; ++i) {
        mFonts[i] = tourrows::MenuFont(kFontIds[i]);
    }
    mCount = kCount;
    DeviceServices* device = DeviceServices::Get();
    if (device == nullptr || !device->IsPeerToPeerSupported()) {
        mCount = kBandOnlyFirst;
        // Rows are removed from the last one back, so earlier indices stay valid.
        for (int32_t i = kCount - 1; i >= kBandOnlyFirst; --i) {
            Utilities::RemoveElement(GetScroller(), i);
        }
    }
    for (int32_t i = 0; i < kCount; ++i) {
        auto* viewport = PackageEntries::As<Viewport>(GetPackage(), kFirstIconViewport + i);
        // Icons of removed achievements stay null.
        mIcons[i] = i < mCount && viewport != nullptr && viewport->GetChildCount() > 0
                        ? AsKind<IndexedSprite>(viewport->GetChild(0))
                        : nullptr;
    }
}

void AchievementsMenu::Initialize() {
    ScrollerMenu::Initialize();
    const Rewards* rewards = Rewards::Get();
    // Icons of achievements not obtained keep their package frame.
    for (int32_t i = 0; rewards != nullptr && i < mCount; ++i) {
        if (mIcons[i] != nullptr &&
            rewards->IsAchievementRewardObtained(static_cast<TWTypes::RewardsAchievement>(i))) {
            mIcons[i]->SetCurrentFrame(kObtainedFrame);
        }
    }
    UpdateUnselectedSelectionTexts();
    // The rows are resized before the scroller is set up with them.
    VerticalScroller::Initialize(GetScroller(), 0, kLayoutStyle, 0, 0);
    FollowScroller(*this, GetScroller());
}

void AchievementsMenu::UpdateUnselectedSelectionTexts() {
    Scroller* rows = GetScroller();
    const Rewards* rewards = Rewards::Get();
    for (int32_t i = 0; rows != nullptr && i < mCount && i < rows->GetNumElements(); ++i) {
        Component* row = rows->GetElementAt(i);
        Viewport* iconPart = Part(row, 0);
        Viewport* namePart = Part(row, 1);
        Viewport* descriptionPart = Part(row, 2);
        Text* name = TextOf(namePart);
        Text* description = TextOf(descriptionPart);
        // Rows without a name part or description text are skipped unchanged.
        if (row == nullptr || namePart == nullptr || description == nullptr) {
            continue;
        }
        // A 4-line description at line height 14 becomes 56 high, and its row becomes name height
        // + 56 + 20. The icon is re-centred: a row of 100 with an icon of 40 gives a top of 30.
        if (description->GetNbLines() >= 3) {
            const int16_t textH =
                static_cast<int16_t>(description->GetNbLines() * description->GetLineHeight());
            description->SetSize(description->GetWidth(), textH);
            row->SetSize(row->GetWidth(), static_cast<int16_t>(namePart->GetHeight() + textH + 20));
            descriptionPart->SetSize(description->GetWidth(), textH);
            if (iconPart != nullptr) {
                iconPart->SetTopLeft(
                    iconPart->GetLeft(),
                    static_cast<int16_t>(row->GetHeight() / 2 - iconPart->GetHeight() / 2));
            }
        }
        // Obtained achievements switch to the obtained fonts; each switch happens only if its font
        // exists.
        if (rewards != nullptr &&
            rewards->IsAchievementRewardObtained(static_cast<TWTypes::RewardsAchievement>(i))) {
            if (name != nullptr && mFonts[kObtainedName] != nullptr) {
                name->SetFont(mFonts[kObtainedName]);
            }
            if (mFonts[kObtainedDescription] != nullptr) {
                description->SetFont(mFonts[kObtainedDescription]);
            }
        }
    }
}

void AchievementsMenu::Unload() {
    // The borrowed icon and font pointers are cleared before the base unload.
    for (IndexedSprite*& icon : mIcons) {
        icon = nullptr;
    }
    for (const Font*& font : mFonts) {
        font = nullptr;
    }
    ScrollerMenu::Unload();
}
