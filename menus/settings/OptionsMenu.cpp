/*
 * Runs the settings screen. Two volume bars, an overdrive bar and a vibration check box are
 * created once with the scene. Each Initialize places them in their rows' viewports, and Unload
 * and the destructor detach them. Pen down and move go to ScrollerMenu first, and only events it
 * leaves reach the bars. Pen up replays a sample on the effects and music rows. The social row's
 * caption and command follow whether the network profile has an account id. They are recomputed,
 * with each widget's Synchronize, after any popup hides. Over the pause menu, the reset and logout
 * rows are removed. Leaving writes the settings object and then saves.
 */
#include "menus/settings/OptionsMenu.h"

#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "framework/Vibration.h"
#include "game/CommandIds.h"
#include "game/FacebookManager.h"
#include "game/FileManager.h"
#include "game/GameAppImpl.h"
#include "game/NetworkProfile.h"
#include "game/PackageEntries.h"
#include "game/SaveNotices.h"
#include "game/SceneStack.h"
#include "game/Settings.h"
#include "game/Utilities.h"
#include "game/popups/NetworkPopupController.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/widgets/CheckBox.h"
#include "menus/widgets/SliderBar.h"
#include "songs/MediaPlayer.h"
#include "songs/PackageIdsGenerated.h"

namespace {

// Package entry indexes of the page's parts. Rows 7 to 10 each hold their widget's viewport as
// child kWidgetChild.
enum Entry : int32_t {
    kTitleEntry = 5,
    kRightBarEntry = 6,
    kMusicRowEntry = 7,
    kEffectsRowEntry = 8,
    kOverdriveRowEntry = 9,
    kVibrationRowEntry = 10,
    kSocialRowEntry = 11,
    kSocialCaptionEntry = 12,
    kLoggedOutCaption = 13,
    kLoggedInCaption = 14,
};
constexpr int32_t kWidgetChild = 3;
constexpr int32_t kVisibleHeightCut = 28;

// Both edges are inclusive, and absolute positions are used so pen coordinates compare directly.
// For left 10 and width 20, x from 10 to 30 is inside, which is 21 columns.
bool Inside(const Component& c, int16_t x, int16_t y) {
    const int16_t left = c.GetAbsoluteLeft();
    const int16_t top = c.GetAbsoluteTop();
    return x >= left && x <= left + c.GetWidth() && y >= top && y <= top + c.GetHeight();
}

} // namespace

// The widgets belong to the scene, not to the package, so they outlive each Unload and are placed
// again by the next Initialize.
OptionsMenu::OptionsMenu(int32_t sceneId, PackageId packageId) : ScrollerMenu(sceneId, packageId) {
    mMusicBar = new MusicVolumeBar();
    mEffectsBar = new SoundsFXVolumeBar();
    mOverdriveBar = new OverdriveSliderBar();
    mVibrationBox = new VibrationCheckBox();
    SetScrollbar(new Scrollbar());
    SetScrollerVisibleHeightCut(kVisibleHeightCut);
    SetAmbianceSoundId(kNoSound);
    AddFlags(kSocialScene);
}

// Each widget leaves its row viewport before it is released, so no viewport is left holding a
// released widget.
OptionsMenu::~OptionsMenu() {
    for (Component* widget :
         {static_cast<Component*>(mMusicBar), static_cast<Component*>(mEffectsBar),
          static_cast<Component*>(mOverdriveBar), static_cast<Component*>(mVibrationBox)}) {
        widget->SetViewport(nullptr);
    }
    SafeRelease(mMusicBar);
    SafeRelease(mEffectsBar);
    SafeRelease(mOverdriveBar);
    SafeRelease(mVibrationBox);
}

// The stack is searched from the top down to index 1, because index 0 has nothing beneath it. With
// [main, pause (39), options], i = 2 matches and GetAt(1) has id 39, so the result is true. A
// scene not on the stack gives false.
bool OptionsMenu::IsOverPauseMenu() const {
    const GameAppImpl* registry = GameAppImpl::Get();
    const SceneStack* stack = registry != nullptr ? registry->GetSceneStack() : nullptr;
    if (stack == nullptr) {
        return false;
    }
    // This screen is on top (or about to be): the one beneath it.
    for (int32_t i = stack->GetCount() - 1; i > 0; --i) {
        if (stack->GetAt(i) == this) {
            return stack->GetAt(i - 1)->GetSceneId() == kPauseMenuSceneId;
        }
    }
    return false;
}

bool OptionsMenu::HasRowWithCommand(int32_t command) const {
    // A negative index means no row carries the command.
    return Utilities::GetSelectionIndexFromCommand(GetScroller(), command) >= 0;
}

void OptionsMenu::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    Package* p = GetPackage();
    mTitle = PackageEntries::As<Text>(p, kTitleEntry);
    mRightBar = PackageEntries::As<Component>(p, kRightBarEntry);
}

// Right-aligns the widget in child 3 of the row with a 20-pixel margin and centres it vertically.
// For a 300x60 row and a 120x20 widget, the left is 300-20-120 = 160 and the top is (60-20)/2 =
// 20. A row with under four children, or whose child 3 is not a Viewport, leaves the widget where
// it was.
void OptionsMenu::PlaceWidget(Component& widget, Selection* row, bool passThrough) {
    auto* holder = row != nullptr && row->GetChildCount() > kWidgetChild
                       ? AsKind<Viewport>(row->GetChild(kWidgetChild))
                       : nullptr;
    if (holder == nullptr) {
        return;
    }
    widget.SetViewport(holder);
    widget.SetPassThrough(passThrough);
    widget.SetTopLeft(static_cast<int16_t>(row->GetWidth() - kBarRightMargin - widget.GetWidth()),
                      static_cast<int16_t>((row->GetHeight() - widget.GetHeight()) / 2));
}

void OptionsMenu::Initialize() {
    ScrollerMenu::Initialize();
    Package* p = GetPackage();
    Scroller* rows = GetScroller();
    if (IsOverPauseMenu()) {
        // No reset during a paused game.
        const int32_t reset = Utilities::GetSelectionIndexFromCommand(rows, kResetCommand);
        // A package without a reset row is fine; nothing is removed.
        if (reset >= 0) {
            Utilities::RemoveElement(rows, reset);
        }
    }
    mMusicRow = PackageEntries::As<Selection>(p, kMusicRowEntry);
    mMusicBar->Initialize();
    PlaceWidget(*mMusicBar, mMusicRow, true);
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->SetupMusic(static_cast<SoundId::Id>(kMusicSample), false, false, nullptr, false);
    }
    mEffectsRow = PackageEntries::As<Selection>(p, kEffectsRowEntry);
    mEffectsBar->Initialize();
    PlaceWidget(*mEffectsBar, mEffectsRow, true);
    mOverdriveRow = PackageEntries::As<Selection>(p, kOverdriveRowEntry);
    mOverdriveBar->Initialize();
    PlaceWidget(*mOverdriveBar, mOverdriveRow, true);
    mVibrationRow = PackageEntries::As<Selection>(p, kVibrationRowEntry);
    VibrationManager* vibration = VibrationManager::Get();
    // Without vibration support, the row is removed and its pointer nulled, so a toggle can never
    // match it and the box stays unplaced. With support, a missing Settings counts as vibration
    // off.
    if (vibration != nullptr && vibration->IsVibrationSupported()) {
        const Settings* settings = Settings::Get();
        mVibrationBox->Initialize(settings != nullptr && settings->IsVibrationEnabled());
        PlaceWidget(*mVibrationBox, mVibrationRow, false);
    } else if (mVibrationRow != nullptr) {
        Utilities::RemoveElement(rows, mVibrationRow);
        mVibrationRow = nullptr;
    }
    mSocialCaption = PackageEntries::As<Text>(p, kSocialCaptionEntry);
    mSocialRow = PackageEntries::As<Selection>(p, kSocialRowEntry);
    UpdateFacebookSelection();
    FollowScroller(*this, rows);
    if (FacebookManager* social = FacebookManager::Get()) {
        social->SetSuccessCommand(0);
    }
}

// Logged out means no profile or an empty account id. The caption comes from package entry 13 or
// 14, and the row gets the login or logout command. Over the pause menu this runs again after
// every popup, so a row that turned into logout is removed then as well.
void OptionsMenu::UpdateFacebookSelection() {
    const NetworkProfile* profile = NetworkProfile::Get();
    const bool loggedOut = profile == nullptr || profile->GetAccountId().IsEmpty();
    if (mSocialCaption != nullptr) {
        const String* caption =
            EntryPoint::GetString(GetPackage(), loggedOut ? kLoggedOutCaption : kLoggedInCaption);
        mSocialCaption->SetCaption(caption != nullptr ? new String(*caption) : nullptr, false);
    }
    if (mSocialRow != nullptr) {
        mSocialRow->SetCommand(static_cast<int16_t>(loggedOut ? kLoginCommand : kLogoutCommand));
    }
    if (IsOverPauseMenu()) {
        // No logout during a paused game.
        const int32_t logout =
            Utilities::GetSelectionIndexFromCommand(GetScroller(), kLogoutCommand);
        if (logout >= 0) {
            Utilities::RemoveElement(GetScroller(), logout);
        }
    }
}

// A toggle first deselects the single selected row. Only the vibration row is handled here: it
// flips the box, vibrates for 500 ms and reports the command handled (1). A toggle on any other
// row falls through to BaseScene. Login is always answered with the not-connected popup.
int32_t OptionsMenu::OnCommand(int32_t command) {
    if (command == kToggleCommand) {
        const int32_t index = Utilities::GetSingleSelection(GetScroller());
        auto* row = index >= 0 ? AsKind<Selection>(GetScroller()->GetElementAt(index)) : nullptr;
        if (row != nullptr) {
            row->SetSelectedState(false, false, true);
        }
        if (row != nullptr && row == mVibrationRow) {
            mVibrationBox->Toggle();
            if (MediaPlayer* player = MediaPlayer::Get()) {
                player->StartVibration(kVibrationMs);
            }
            return 1;
        }
    }
    if (command == kLoginCommand) {
        // The social network is not reachable on this machine yet.
        if (NetworkPopupController* popups = NetworkPopupController::Get()) {
            popups->OnCommand(kNotConnectedCommand);
        }
        return 1;
    }
    return BaseScene::OnCommand(command);
}

// Effects, music and overdrive are tried in that order. A bar that is not placed is skipped. The
// result is true when any bar's value actually moved.
bool OptionsMenu::OnSliderChange(int16_t x, int16_t y) {
    struct Bar {
        SliderBar* bar;
        Selection* row;
    } const bars[] = {
        {mEffectsBar, mEffectsRow}, {mMusicBar, mMusicRow}, {mOverdriveBar, mOverdriveRow}};
    bool changed = false;
    for (const Bar& b : bars) {
        if (b.row == nullptr || b.bar->GetViewport() == nullptr) {
            continue;
        }
        // The pen must be inside the row and no more than 15 pixels left of the bar. With the
        // bar's left at 200, x = 185 is taken and x = 184 is not, even inside the row.
        if (x >= b.bar->GetAbsoluteLeft() - kBarTouchSlack && Inside(*b.row, x, y)) {
            const int32_t before = b.bar->GetValue();
            b.bar->SetValueFromPenPos(Vector2<short>(x, y));
            changed = changed || b.bar->GetValue() != before;
        }
    }
    return changed;
}

bool OptionsMenu::OnPenDown(Component* sender, int8_t pen, int16_t x, int16_t y) {
    // The bars see the pen only when the scroller did not take the event, so a drag that scrolls
    // the list does not move a bar.
    if (ScrollerMenu::OnPenDown(sender, pen, x, y)) {
        return true;
    }
    return OnSliderChange(x, y);
}

bool OptionsMenu::OnPenMove(Component* sender, int8_t pen, int16_t x, int16_t y) {
    if (ScrollerMenu::OnPenMove(sender, pen, x, y)) {
        return true;
    }
    return OnSliderChange(x, y);
}

// The rows are checked whatever the base returned. Each row under the pen is deselected. The
// effects or music row stops its current sound and plays its sample again, so the new volume is
// heard. The social row is only deselected.
bool OptionsMenu::OnPenUp(Component* sender, int8_t pen, int16_t x, int16_t y) {
    const bool taken = ScrollerMenu::OnPenUp(sender, pen, x, y);
    MediaPlayer* player = MediaPlayer::Get();
    for (Selection* row : {mEffectsRow, mMusicRow, mOverdriveRow, mSocialRow}) {
        if (row == nullptr || row->GetViewport() == nullptr || !Inside(*row, x, y)) {
            continue;
        }
        row->SetSelectedState(false, false, true);
        if (row == mEffectsRow && player != nullptr) {
            player->StopSoundFx(false);
            player->PlaySoundFx(static_cast<SoundId::Id>(kEffectSample), false, false);
        } else if (row == mMusicRow && player != nullptr) {
            player->StopMusic(false);
            player->PlayMusic(static_cast<SoundId::Id>(kMusicSample), false, false, nullptr);
        }
    }
    return taken;
}

// After any popup closes, the four widgets call Synchronize and the social row is recomputed
// before the base handler runs.
void OptionsMenu::OnPopupHidden() {
    mMusicBar->Synchronize();
    mEffectsBar->Synchronize();
    mOverdriveBar->Synchronize();
    mVibrationBox->Synchronize();
    UpdateFacebookSelection();
    BaseScene::OnPopupHidden();
}

// Only on leaving is the settings object written. SaveFiles, also on leaving, then saves it.
void OptionsMenu::SerializeObjects(TransitionContext context) {
    if (context == kLeaving) {
        if (FileManager* files = FileManager::Get()) {
            files->WriteObject(FileManager::kSettings);
        }
    }
}

bool OptionsMenu::SaveFiles(TransitionContext context) {
    if (context != kLeaving) {
        return true;
    }
    // The screen leaves whatever the save came to. A failed save is told (once for a spell of
    // failures); the settings stay in effect and their segment stays marked changed, so the
    // next save (the main menu's, the results', the one at quit) writes them. While no save is
    // written in this run (a save file could not be read), the first main menu has told so.
    SaveNotices::Save(SaveNotices::kSettingsNotSavedText);
    return true;
}

// Pointers into the package are cleared. The owned widgets leave their viewports, which belong to
// the package, before their own Unload and the base unload.
void OptionsMenu::Unload() {
    mMusicRow = nullptr;
    mEffectsRow = nullptr;
    mOverdriveRow = nullptr;
    mVibrationRow = nullptr;
    mSocialRow = nullptr;
    mSocialCaption = nullptr;
    mTitle = nullptr;
    mRightBar = nullptr;
    for (Component* widget :
         {static_cast<Component*>(mMusicBar), static_cast<Component*>(mEffectsBar),
          static_cast<Component*>(mOverdriveBar), static_cast<Component*>(mVibrationBox)}) {
        widget->SetViewport(nullptr);
    }
    mMusicBar->Unload();
    mEffectsBar->Unload();
    mOverdriveBar->Unload();
    mVibrationBox->Unload();
    ScrollerMenu::Unload();
}
