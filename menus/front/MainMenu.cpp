/*
 * Runs the main menu scene. GetEntryPoints binds the highlight, badge, background and node
 * animations from the package. Initialize ends sessions, shows the start-up and new-pack popups,
 * lays out the scroller and starts the animations. OnMsg, OnCommand and OnTime react while it is
 * shown, and Unload stops and forgets everything GetEntryPoints bound. AddNewPackLabel creates the
 * new-pack label, and both Unload and the destructor release it.
 */
#include "menus/front/MainMenu.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/FileManager.h"
#include "game/PackageEntries.h"
#include "game/SaveNotices.h"
#include "game/TWNetworkGameState.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/DisplayContext.h"
#include "graphics/DisplayManager.h"
#include "graphics/Font.h"
#include "graphics/Messages.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "services/VnBluetoothConnectionImp.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"

namespace {

constexpr int32_t kHighlightEntry = 4;
constexpr int32_t kBadgeEntry = 5;
constexpr int32_t kBackgroundTimeEntry = 6;
constexpr int32_t kBackgroundEntry = 7;
constexpr int32_t kFirstAnimationEntry = 8;

constexpr int32_t kNewPackQuestionText = 15;
constexpr int32_t kNewPackLabelText = 139;
constexpr int32_t kNewPackLabelFont = MenuFontsEntries::kTitle;
constexpr int16_t kLabelGap = 7;

constexpr int32_t kStoreFromQuestionEvent = 40004;
constexpr int32_t kStoreFromRowEvent = 40000;
constexpr int32_t kMoreGamesLinkEvent = 30002;
constexpr int32_t kCrossPromoExited = 3;
constexpr int32_t kCrossPromoLinkFollowed = 1;
constexpr int32_t kBadgeChanged = 2;
constexpr int32_t kAmbianceSound = 1;
constexpr int32_t kSelectedSubtypeA = 3;
constexpr int32_t kSelectedSubtypeB = 5;

// Logs an event with an extra text and no second key; without a tracker nothing happens.
void Log(int32_t event, int32_t key, const char16_t* text) {
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        tracker->LogEvent(event, key, String(text), -1, String());
    }
}

// True only when a popup manager exists and shows a popup. OnMsg and OnCommand use it to tell a
// choice on the new-pack question from one made on the menu.
bool PopupActive() {
    const PopupManager* popups = PopupManager::Get();
    return popups != nullptr && popups->GetActivePopup() != nullptr;
}

// The row's caption: its first text child.
Text* CaptionOf(Selection* row) {
    // Children that are not text are skipped. A row without a text child yields null, which leaves
    // the new-pack label at x 0.
    for (int16_t i = 0; i < row->GetChildCount(); ++i) {
        if (auto* text = AsKind<Text>(row->GetChild(i))) {
            return text;
        }
    }
    return nullptr;
}

} // namespace

MainMenu::MainMenu(int32_t sceneId, PackageId packageId)
    : SelectableScrollerMenu(sceneId, packageId) {
    SetAmbianceSoundId(kAmbianceSound);
    SetScrollbar(new Scrollbar());
    AddFlags(kSocialScene);
}

// Releasing here too covers a menu destroyed without Unload; the release does nothing when the
// label is already gone.
MainMenu::~MainMenu() {
    ReleaseNewPackLabel();
}

void MainMenu::GetEntryPoints() {
    SelectableScrollerMenu::GetEntryPoints();
    Package* package = GetPackage();
    mHighlight = PackageEntries::As<TimeSystem>(package, kHighlightEntry);
    mBadge = PackageEntries::As<Viewport>(package, kBadgeEntry);
    mBackgroundTime = PackageEntries::As<TimeSystem>(package, kBackgroundTimeEntry);
    mBackground = PackageEntries::As<Viewport>(package, kBackgroundEntry);
    // Entries 8 to 15 fill the eight node-animation slots in order.
    for (int32_t i = 0; i < kAnimationCount; ++i) {
        mAnimations[i] = PackageEntries::As<VnNodeAnimation>(package, kFirstAnimationEntry + i);
    }
}

// Scans the scroller's elements in order and returns the first selection with the command. A
// missing scroller, and elements that are not selections, are passed over.
Selection* MainMenu::FindRow(int32_t command) const {
    Scroller* scroller = GetScroller();
    for (int i = 0; scroller != nullptr && i < scroller->GetNumElements(); ++i) {
        auto* row = AsKind<Selection>(scroller->GetElementAt(i));
        if (row != nullptr && row->GetCommand() == command) {
            return row;
        }
    }
    return nullptr;
}

void MainMenu::Initialize() {
    if (TWFacade* facade = TWFacade::Get()) {
        facade->SetCurrentSession(-1);
    }
    if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
        band->Disconnect();
    }
    SelectableScrollerMenu::Initialize();

    if (!VnBluetoothConnectionImp::IsSupported()) {
        // The row stays selectable; only its subtype changes, and OnSubtypeChange is called so the
        // change reaches the row.
        if (Selection* row = FindRow(kMultiplayerCommand)) {
            row->SetSubtypeCode(kUnavailableSubtype);
            OnSubtypeChange(row);
        }
    }
    // What the start-up found of the save files is told once, at the first main menu.
    if (FileManager* files = FileManager::Get()) {
        const FileManager::StartNotice notice = files->TakeStartNotice();
        if (notice != FileManager::kNoNotice) {
            // A file that cannot be read is told with what the player can do about its cause.
            String text;
            // A held folder gets its own text and every other notice gets the restarted-profile
            // text, but told is read only when the notice is not kSavesWithheld. If the string
            // cannot be found, the popup is built with an empty text.
            const int32_t told =
                notice == FileManager::kFolderHeld ? kFolderHeldText : kProfileRestartedText;
            if (notice == FileManager::kSavesWithheld) {
                text = SaveNotices::UnreadableMessage(files->GetReadFailure());
            } else if (const String* found = EntryPoint::GetString(PackageIds::kPopupTexts, told)) {
                text = *found;
            }
            PopupBuilder message;
            // The popup gets a pointer to the local string, so Build has to run while text is
            // still in scope.
            message.text = &text;
            message.type = 1;
            message.selectEnabled = true;
            message.selectCommand = CommandIds::cmdSelectAndHidePopup;
            message.Build();
        }
    }
    SongManager* songs = SongManager::Get();
    if (songs != nullptr && songs->MustShowNewPackPopup()) {
        // Static, so the choice arrays keep their storage beyond this call. The first choice runs
        // the store command; the second cancels and hides the popup.
        static const int32_t kChoiceTexts[] = {0, 1};
        static const int32_t kChoiceCommands[] = {kStoreCommand, CommandIds::cmdCancelAndHidePopup};
        PopupBuilder question;
        question.text = EntryPoint::GetString(PackageIds::kPopupTexts, kNewPackQuestionText);
        question.type = 0;
        question.choiceCount = 2;
        question.choiceTextIds = kChoiceTexts;
        question.choiceCommands = kChoiceCommands;
        question.Build();
        songs->OnShowNewPackPopup();
    }
    // The label depends only on a new pack having been found, not on whether the question was
    // shown this time.
    if (songs != nullptr && songs->GetHasFoundNewPack()) {
        AddNewPackLabel();
    }

    if (Scroller* scroller = GetScroller()) {
        // The scroller is forced vertical and reset. The scrollbar is then bound to it with the
        // visible-height cut and placed at the fixed right x, level with the scroller's absolute
        // top.
        scroller->SetVertical(true);
        scroller->ResetScroller();
        if (Scrollbar* bar = GetScrollbar()) {
            bar->SetScroller(scroller, GetScrollerVisibleHeightCut());
            bar->SetTopLeft(Scrollbar::kAtRightX, scroller->GetAbsoluteTop());
        }
    }
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(true);
    }

    if (GetView() != nullptr) {
        GetView()->RegisterInGlobalTime();
    }
    // The background and every bound node animation start here; empty animation slots are skipped.
    StartAnim(mBackgroundTime);
    for (VnNodeAnimation* animation : mAnimations) {
        if (animation != nullptr) {
            StartAnim(animation->GetTimeSystem());
        }
    }
    ShowBadge();
    if (FileManager* files = FileManager::Get()) {
        // first is read before EnableWriteObject, because after that call it could no longer tell
        // the first main menu from later ones.
        const bool first = !files->IsWriteObjectEnabled();
        files->EnableWriteObject();
        if (first) {
            // The first main menu came in while nothing could be written yet, so its save on
            // coming in had nothing to write: it saves now what the start and the screens
            // before it chose (the language chosen on the language menu), as the later ones
            // save on coming in. A change it failed to write is told over it.
            files->WriteApplicationObjects();
            SaveNotices::Save(SaveNotices::kProfileNotSavedText);
        }
    }
}

void MainMenu::ShowBadge() {
    if (mBadge != nullptr) {
        Utilities::DisplayBadgeNumberInViewport(mBadge,
                                                DeviceServices::Get()->GetIconBadgeNumber());
    }
}

void MainMenu::AddNewPackLabel() {
    // The label is added only when the store row, the font and the caption all exist and no label
    // is there yet, so a second Initialize does not add another one.
    Selection* row = FindRow(kStoreCommand);
    const Font* font = PackageEntries::As<Font>(PackageIds::kMenuFonts, kNewPackLabelFont);
    String* caption = EntryPoint::GetString(PackageIds::kMenuTexts, kNewPackLabelText);
    if (row == nullptr || font == nullptr || caption == nullptr || mNewPackLabel != nullptr) {
        return;
    }
    mNewPackLabel = new Text();
    mNewPackLabel->SetFont(font);
    mNewPackLabel->SetCaption(caption, false);
    const int16_t labelWidth =
        static_cast<int16_t>(font->GetLineWidth(*caption, 0, -1, true, true));
    const int16_t fontHeight = static_cast<int16_t>(font->GetLineHeight());
    int16_t x = 0;
    if (Text* rowCaption = CaptionOf(row)) {
        x = static_cast<int16_t>(rowCaption->GetLeft() + rowCaption->GetWidth() + kLabelGap -
                                 rowCaption->GetLineWidth(0) - labelWidth);
    }
    mNewPackLabel->SetRect(x, static_cast<int16_t>((row->GetHeight() - fontHeight) / 2), labelWidth,
                           fontHeight);
    mNewPackLabel->SetViewport(row);
}

void MainMenu::ReleaseNewPackLabel() {
    if (mNewPackLabel != nullptr) {
        // The label is detached from the row before deletion, and the pointer is cleared so a
        // second call does nothing.
        mNewPackLabel->SetViewport(nullptr);
        delete mNewPackLabel;
        mNewPackLabel = nullptr;
    }
}

int32_t MainMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    // The highlight is stopped and started again only when a row becomes selected (param 1) with
    // no popup up, the row is enabled, its subtype is 3 or 5, and the highlight was bound.
    if (id == FrameworkMsg::kSelectedChanged && param == 1 && !PopupActive()) {
        auto* row = AsKind<Selection>(sender);
        if (row != nullptr && row->IsEnabled() &&
            (row->GetSubtypeCode() == kSelectedSubtypeA ||
             row->GetSubtypeCode() == kSelectedSubtypeB) &&
            mHighlight != nullptr) {
            StopAnim(mHighlight);
            StartAnim(mHighlight);
        }
    }
    // Cross-promo and push messages are handled before the base. Only the badge change stops the
    // message here by returning 1; every other message still goes on to the base.
    if (id == FrameworkMsg::kCrossPromoEvent && param == kCrossPromoExited) {
        UnselectAllSelections();
    } else if (id == FrameworkMsg::kCrossPromoEvent && param == kCrossPromoLinkFollowed) {
        if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
            tracker->LogEvent(kMoreGamesLinkEvent, 4, String(u"MoreGames Menu"), -1, String());
        }
    } else if (id == FrameworkMsg::kPushNotification && param == kBadgeChanged) {
        ShowBadge();
        return 1;
    }
    return SelectableScrollerMenu::OnMsg(sender, id, param);
}

void MainMenu::OnTime(int32_t totalMs, int32_t elapsedMs) {
    SelectableScrollerMenu::OnTime(totalMs, elapsedMs);
    if (mBackground != nullptr) {
        // The background view is invalidated on every tick, after the base has handled the time.
        mBackground->Invalidate();
    }
}

int32_t MainMenu::OnCommand(int32_t command) {
    // The store visit is logged before the base runs the command. A popup on screen means the
    // choice came from the new-pack question; otherwise it came from the store row.
    if (command == kStoreCommand) {
        if (PopupActive()) {
            Log(kStoreFromQuestionEvent, 4, u"NewPacksPopup");
        } else {
            Log(kStoreFromRowEvent, -1, u"");
        }
    }
    return SelectableScrollerMenu::OnCommand(command);
}

bool MainMenu::SaveFiles(TransitionContext context) {
    // Only the entering transition saves, and the result is true in every context.
    if (context == kEntering) {
        // What the screens before it changed; a failure is told over the menu.
        SaveNotices::Save(SaveNotices::kProfileNotSavedText);
    }
    return true;
}

void MainMenu::Unload() {
    // The label is released, every animation this menu started is stopped, and all bound entries
    // are forgotten before control passes to the base unload.
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(true);
    }
    ReleaseNewPackLabel();
    StopAnim(mHighlight);
    StopAnim(mBackgroundTime);
    for (VnNodeAnimation*& animation : mAnimations) {
        if (animation != nullptr) {
            StopAnim(animation->GetTimeSystem());
        }
        // Slots are cleared even when they are already null, so GetNodeAnimation returns null
        // after unload.
        animation = nullptr;
    }
    mHighlight = nullptr;
    mBackgroundTime = nullptr;
    mBackground = nullptr;
    mBadge = nullptr;
    if (GetView() != nullptr) {
        GetView()->UnRegisterInGlobalTime();
    }
    SelectableScrollerMenu::Unload();
}
