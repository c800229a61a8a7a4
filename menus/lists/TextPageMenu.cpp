/*
 * Runs text pages: the menu's main scroller shows one menu text, and a second scroller of
 * selections is dragged by its own ScrollerPenController. GetEntryPoints reads the package
 * entries. Initialize builds a fresh controller and releases any earlier one first. Once the
 * opening animations have ended, OnPenMsg gives each pen message to that controller before Menu
 * sees it. The tracking page picks its text and button caption from the events-tracking setting
 * and flips that setting on its command. The terms page shows a fixed text and, on pen up,
 * unhighlights every selection.
 */
#include "menus/lists/TextPageMenu.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "game/TarnwickEventsTracker.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/ScrollerParts.h"
#include "game/widgets/ScrollerPenController.h"
#include "game/widgets/VerticalScroller.h"
#include "game/widgets/VerticalTextScroller.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "songs/PackageIdsGenerated.h"

namespace {

constexpr int32_t kTitleEntry = 4;
constexpr int32_t kRightBarEntry = 6;
constexpr int32_t kButtonCaptionEntry = 5;
constexpr int32_t kButtonEntry = 8;
constexpr int32_t kTextOff = 176;
constexpr int32_t kTextOn = 177;
constexpr int32_t kCaptionOff = 178;
constexpr int32_t kCaptionOn = 179;
constexpr int32_t kTermsText = 189;
constexpr int32_t kListStyle = 3;
constexpr int32_t kListGap = 40;

} // namespace

TextPageMenu::TextPageMenu(int32_t sceneId, PackageId packageId)
    : ScrollerMenu(sceneId, packageId) {
    // Every text page gets a scrollbar, with no cut taken off the scroller's visible height.
    SetScrollbar(new Scrollbar());
    SetScrollerVisibleHeightCut(0);
}

TextPageMenu::~TextPageMenu() {
    ReleaseController();
}

// OnDelete runs before delete. The pointer is then set to null, so the destructor, Initialize and
// Unload can each call this again without effect.
void TextPageMenu::ReleaseController() {
    if (mController != nullptr) {
        mController->OnDelete();
        delete mController;
        mController = nullptr;
    }
}

int32_t TextPageMenu::OnPenMsg(Component* sender, int32_t id, int32_t param) {
    // Before the opening animations end, or with no controller, messages go straight to Menu.
    // AfterPenMsg runs whether or not the controller took the message, and a taken message returns
    // 1 without reaching Menu.
    if (IsOpeningAnimsEnded() && mController != nullptr) {
        const bool taken = mController->OnPenMsg(sender, id, param);
        AfterPenMsg(id);
        if (taken) {
            return 1;
        }
    }
    return Menu::OnPenMsg(sender, id, param);
}

void TextPageMenu::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    mTitle = PackageEntries::As<Text>(GetPackage(), kTitleEntry);
    mRightBar = PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
    mSelections = PackageEntries::As<Scroller>(GetPackage(), kSelectionScrollerEntry);
}

void TextPageMenu::Initialize() {
    ScrollerMenu::Initialize();
    // Releases a controller left over from an earlier Initialize. If the package has no selection
    // scroller, the page runs with no controller and every pen message goes to Menu.
    ReleaseController();
    if (mSelections != nullptr) {
        mController = new ScrollerPenController(mSelections, GetScrollerVisibleHeightCut());
    }
}

void TextPageMenu::ShowText(int32_t menuText) {
    VerticalTextScroller::Initialize(
        GetScroller(), EntryPoint::GetString(PackageIds::kMenuTexts, menuText), false);
    UpdateScrollbar();
}

void TextPageMenu::UpdateScrollbar() {
    // Moves the content back to its top-left, so a newly shown text starts from its beginning.
    // Then the scrollbar is made to follow the text scroller.
    if (Viewport* content = ScrollerParts::ContentOf(GetScroller())) {
        content->OffsetTo(0, 0);
    }
    FollowScroller(*this, GetScroller());
    if (GetScrollbar() != nullptr) {
        GetScrollbar()->SetVisibleIfNeeded(true);
    }
}

void TextPageMenu::Unload() {
    // The controller is released first because it was built on the selection scroller that is
    // cleared next.
    ReleaseController();
    mTitle = nullptr;
    mRightBar = nullptr;
    mSelections = nullptr;
    ScrollerMenu::Unload();
}

// --- The tracking page ------------------------------------------------------------------------

void OptInOptOutMenu::GetEntryPoints() {
    TextPageMenu::GetEntryPoints();
    mCaption = PackageEntries::As<Text>(GetPackage(), kButtonCaptionEntry);
    mButton = PackageEntries::As<Component>(GetPackage(), kButtonEntry);
}

void OptInOptOutMenu::Initialize() {
    TextPageMenu::Initialize();
    ShowState();
}

void OptInOptOutMenu::ShowState() {
    const Settings* settings = Settings::Get();
    // With no settings object, the page shows the tracking-on texts.
    const bool on = settings == nullptr || settings->IsEventsTrackingEnabled();
    if (mCaption != nullptr) {
        const String* caption =
            EntryPoint::GetString(PackageIds::kMenuTexts, on ? kCaptionOn : kCaptionOff);
        // The caption gets its own copy of the menu string, or null when the string is missing.
        mCaption->SetCaption(caption != nullptr ? new String(*caption) : nullptr, false);
    }
    ShowText(on ? kTextOn : kTextOff);
}

int32_t OptInOptOutMenu::OnCommand(int32_t command) {
    // Any other command goes straight to BaseScene::OnCommand.
    if (command != kToggleCommand) {
        return BaseScene::OnCommand(command);
    }
    if (Settings* settings = Settings::Get()) {
        // The setting flips before ShowState, so the texts shown are those of the new state. The
        // tracker's Init runs after the change.
        settings->SetEventsTrackingEnabled(!settings->IsEventsTrackingEnabled());
    }
    ShowState();
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        tracker->Init();
    }
    // Puts the button back out of its selected state after the tap; a missing or non-Selection
    // entry is skipped.
    if (auto* button = AsKind<Selection>(mButton)) {
        button->SetSelectedState(false, false, true);
    }
    return 1;
}

void OptInOptOutMenu::Unload() {
    mCaption = nullptr;
    mButton = nullptr;
    TextPageMenu::Unload();
}

// --- The terms page ---------------------------------------------------------------------------

void PoliticsMenu::Initialize() {
    TextPageMenu::Initialize();
    ShowText(kTermsText);
    // The selection list is laid out vertically with a gap of 40, after the text is in place.
    if (Scroller* list = GetSelectionScroller()) {
        VerticalScroller::Initialize(list, 0, kListStyle, 0, kListGap);
    }
}

void PoliticsMenu::AfterPenMsg(int32_t id) {
    Scroller* list = GetSelectionScroller();
    // Only pen up matters. Then every Selection in the list is deselected, so no row stays
    // highlighted once the finger lifts.
    if (id != FrameworkMsg::kPenUp || list == nullptr) {
        return;
    }
    for (int32_t i = 0; i < list->GetNumElements(); ++i) {
        if (auto* selection = AsKind<Selection>(list->GetElementAt(i))) {
            selection->SetSelectedState(false, false, true);
        }
    }
}
