/*
 * Runs a studio room menu in which an icon row, a sliding text strip, a sliding background and an
 * indicator follow one current entry, with two randomly chosen band members standing in the room.
 * Load picks the members and starts loading them alongside the menu and mTour. GetEntryPoints
 * caches the package entries, and Initialize lays everything out at the remembered entry without
 * animating. A key press, a swipe over the room or a tap on an icon changes the entry through
 * AfterMove and StartSelectionChangeAnim, which rewrite keyframes and restart two clocks. OnTime
 * ends each change and then alternates the current entry's text with the hint.
 */
#include "menus/settings/StudioMenu.h"

#include <cstdlib>

#include "framework/Controller.h"
#include "framework/KeyManager.h"
#include "framework/ObjectManager.h"
#include "framework/PenManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "framework/VnMath.h"
#include "game/PackageEntries.h"
#include "game/TWUtils.h"
#include "game/TutorialManager.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "graphics/DisplayContext.h"
#include "graphics/DisplayManager.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/MediaPlayer.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "songs/characters/CharacterViewport.h"

namespace {

// From 16 on, each entry takes three consecutive numbers: entry i has its position track at 16 +
// 3i, its frame track at 17 + 3i and its controller at 18 + 3i. For example, entry 2 uses 22, 23
// and 24.
enum Entry : int32_t {
    kHintEntry = 4,
    kPopularityEntry = 6,
    kStarsEntry = 7,
    kBackgroundEntry = 8,
    kIconStripEntry = 9,
    kTextStripEntry = 10,
    kIconClockEntry = 11,
    kBackgroundClockEntry = 12,
    kBackgroundTrackEntry = 13,
    kTextTrackEntry = 14,
    kIndicatorEntry = 15,
    kFirstIconEntry = 16, // position track, frame track, controller per icon
};
constexpr int32_t kAmbiance = 4;
// Entry i owns sprite frames 7i to 7i + 6, and its current look is frame 7i + 6. For example,
// entry 2 rests on frame 14 and shows frame 20 when current.
constexpr int32_t kFramesPerIcon = 7;
constexpr int32_t kCurrentLookOffset = 6;
constexpr int32_t kLeftKey = 3;
constexpr int32_t kRightKey = 4;
constexpr int32_t kSelectKey = 5;
constexpr int32_t kStarKey = 17;
constexpr int32_t kCancelPopup = 94;
// Band member viewports by character (templates of the character views package).
constexpr int32_t kMemberView[4] = {1, 0, 2, 3};

// Answers null when the viewport is null or has no children.
Text* FirstText(Viewport* viewport) {
    return viewport != nullptr && viewport->GetChildCount() > 0
               ? AsKind<Text>(viewport->GetChild(0))
               : nullptr;
}

} // namespace

// Both members are created here and live until the destructor; Load and Unload reuse them.
StudioMenu::StudioMenu(int32_t sceneId, PackageId packageId) : SelectorMenu(sceneId, packageId) {
    SetAmbianceSoundId(kAmbiance);
    AddFlags(kSocialScene);
    for (CharacterViewport*& member : mMembers) {
        member = new CharacterViewport();
    }
}

// Each member is detached from its viewport before it is released.
StudioMenu::~StudioMenu() {
    for (CharacterViewport*& member : mMembers) {
        if (member != nullptr) {
            member->SetViewport(nullptr);
            SafeRelease(member);
        }
    }
}

// Example: a = 1 turns list into {0, 3, 2, 3}, so b is drawn from 0, 3 or 2, never 1.
void StudioMenu::Load() {
    Menu::Load();
    mTour.Load();
    // Two different members out of four: A, then B from the other three (A's place taken by 3).
    int32_t list[4] = {0, 1, 2, 3};
    const int32_t a = VnMath::Random(0, 3);
    list[a] = 3;
    const int32_t b = list[VnMath::Random(0, 2)];
    mCharacterIds[0] = a;
    mCharacterIds[1] = b;
    mMembers[0]->Load(a);
    mMembers[1]->Load(b);
}

// The scene counts as loaded only when both members, the menu and mTour are all loaded. Any one of
// them failing counts as a failure.
bool StudioMenu::IsLoaded() const {
    return mMembers[0]->IsLoaded() && mMembers[1]->IsLoaded() && Menu::IsLoaded() &&
           mTour.IsLoaded();
}

bool StudioMenu::HasLoadFailed() const {
    return mMembers[0]->HasLoadFailed() || mMembers[1]->HasLoadFailed() || Menu::HasLoadFailed() ||
           mTour.HasLoadFailed();
}

void StudioMenu::GetEntryPoints() {
    mTour.Build();
    Package* p = GetPackage();
    mHint = PackageEntries::As<Viewport>(p, kHintEntry);
    mPopularity = PackageEntries::As<Viewport>(p, kPopularityEntry);
    mStars = PackageEntries::As<Viewport>(p, kStarsEntry);
    mBackground = PackageEntries::As<Viewport>(p, kBackgroundEntry);
    mIconStrip = PackageEntries::As<Viewport>(p, kIconStripEntry);
    mTextStrip = PackageEntries::As<Viewport>(p, kTextStripEntry);
    mIconClock = PackageEntries::As<TimeSystem>(p, kIconClockEntry);
    mBackgroundClock = PackageEntries::As<TimeSystem>(p, kBackgroundClockEntry);
    mBackgroundTrack = PackageEntries::As<KeyFrameSequence>(p, kBackgroundTrackEntry);
    mTextTrack = PackageEntries::As<KeyFrameSequence>(p, kTextTrackEntry);
    mIndicator = PackageEntries::As<IndexedSprite>(p, kIndicatorEntry);
    for (int32_t i = 0; i < kEntries; ++i) {
        mPositionTracks[i] = PackageEntries::As<KeyFrameSequence>(p, kFirstIconEntry + 3 * i);
        mFrameTracks[i] = PackageEntries::As<KeyFrameSequence>(p, kFirstIconEntry + 3 * i + 1);
        mIconControllers[i] =
            PackageEntries::As<KeyFrameController>(p, kFirstIconEntry + 3 * i + 2);
    }
    for (CharacterViewport* member : mMembers) {
        member->GetEntryPoints();
    }
    SelectorMenu::GetEntryPoints();
}

Text* StudioMenu::GetStarsText() const {
    return FirstText(mStars);
}

Text* StudioMenu::GetPopularityText() const {
    return FirstText(mPopularity);
}

// Answers the command of the selection at that entry, or 0 when there is no selector or no
// selection there.
int32_t StudioMenu::GetEntryCommand(int32_t entry) const {
    const Selector* selector = GetSelector();
    const Selection* selection =
        selector != nullptr ? AsKind<Selection>(selector->GetElementAt(entry)) : nullptr;
    return selection != nullptr ? selection->GetCommand() : 0;
}

// The session's song is cleared to -1, and a remembered selection outside 0 to kEntries - 1 falls
// back to 0.
void StudioMenu::Initialize() {
    Menu::Initialize();
    if (TWFacade* facade = TWFacade::Get()) {
        if (TWSession* session = facade->GetCurrentSession()) {
            session->SetSongId(-1);
        }
    }
    mCurrent = GetRememberedSelection();
    if (mCurrent < 0 || mCurrent >= kEntries) {
        mCurrent = 0;
    }
    if (Selector* selector = GetSelector()) {
        selector->SetSingleSelection(mCurrent, false, false, false);
    }
    // Icon resting x is i * (width + 12) + kFirstIconX. For example, 60-wide icons put entry 2 at
    // 144 + kFirstIconX; the shifted place adds kIconShift.
    for (int32_t i = 0; mIconStrip != nullptr && i < kEntries && i < mIconStrip->GetChildCount();
         ++i) {
        const Component* icon = mIconStrip->GetChild(i);
        mIconLeft[i] = static_cast<int16_t>(i * (icon->GetWidth() + 12) + kFirstIconX);
        mIconShifted[i] = static_cast<int16_t>(mIconLeft[i] + kIconShift);
    }
    for (int32_t i = 0; mIconStrip != nullptr && i < kEntries && i < mIconStrip->GetChildCount();
         ++i) {
        auto* icon = AsKind<IndexedSprite>(mIconStrip->GetChild(i));
        if (icon == nullptr) {
            continue;
        }
        // Icons after the current one stand shifted right, as the change animation leaves them.
        const int16_t x = i <= mCurrent ? mIconLeft[i] : mIconShifted[i];
        icon->SetTopLeft(x, i == mCurrent ? 0 : icon->GetTop());
        icon->SetCurrentFrame(kFramesPerIcon * i + (i == mCurrent ? kCurrentLookOffset : 0));
    }
    // The background is moved left by the current entry's position, and the text strip by
    // kTextStep per entry, so each starts where its slide would end.
    if (mBackground != nullptr) {
        mBackground->SetTopLeft(static_cast<int16_t>(-kBackgroundPositions[mCurrent]),
                                mBackground->GetTop());
    }
    if (mTextStrip != nullptr) {
        mTextStrip->SetTopLeft(static_cast<int16_t>(-kTextStep * mCurrent), mTextStrip->GetTop());
    }
    mPrevious = mCurrent;
    if (mIndicator != nullptr) {
        mIndicator->SetCurrentFrame(mCurrent);
    }
    // Both clocks are registered but stopped until a change starts them; Unload undoes this.
    for (TimeSystem* clock : {mIconClock, mBackgroundClock}) {
        if (clock != nullptr) {
            clock->RegisterInGlobalTime();
            clock->Stop();
        }
    }
    for (int32_t m = 0; m < 2; ++m) {
        const int32_t id = mCharacterIds[m];
        // A character id outside 0 to 3 falls back to view 0.
        mMembers[m]->Initialize(id >= 0 && id < 4 ? kMemberView[id] : 0, 0, false);
        if (mBackground != nullptr) {
            mMembers[m]->SetViewport(mBackground);
            mMembers[m]->BringToFront();
            // Both stand on the room's floor, whichever view template they took.
            mMembers[m]->SetTopLeft(
                mMembers[m]->GetLeft(),
                static_cast<int16_t>(mBackground->GetHeight() - mMembers[m]->GetHeight()));
        }
    }
    // The Z buffer is switched on here and off again in Unload.
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(true);
    }
    // Clearing the swap timer makes the first hint swap wait a full kHintSwapMs.
    mSwapTimer = 0;
    UpdatePopularityText();
    UpdateStarsText();
}

void StudioMenu::UpdatePopularityText() {
    if (Text* text = GetPopularityText()) {
        const TWFacade* facade = TWFacade::Get();
        text->SetCaption(
            new String(String(u"p") +
                       TWUtils::GetScoreString(facade != nullptr ? facade->GetTotalFans() : 0)),
            false);
    }
}

void StudioMenu::UpdateStarsText() {
    if (Text* text = GetStarsText()) {
        const TWFacade* facade = TWFacade::Get();
        text->SetCaption(
            new String(String(u"s") + String(facade != nullptr ? facade->GetTotalStars() : 0)),
            false);
    }
}

void StudioMenu::ReceiveFocus() {
    SelectorMenu::ReceiveFocus();
    if (GetView() != nullptr) {
        // The view joins global time here and leaves it in Unload.
        GetView()->RegisterInGlobalTime();
    }
    if (Component* root = GetRootComponent()) {
        root->TakeFocus();
    }
}

// Touch moves reset the hint cycle, so the next swap shows the entry's text. The selector is
// updated and AfterMove runs with the old entry before mCurrent changes. The result is true only
// when the entry really changed; otherwise no animation starts.
bool StudioMenu::MoveTo(int32_t entry, bool fromTouch) {
    if (entry < 0 || entry >= kEntries) {
        return false;
    }
    if (fromTouch) {
        mHintNext = false;
        mSwapTimer = 0;
    }
    const int32_t previous = mCurrent;
    if (Selector* selector = GetSelector()) {
        selector->SetSingleSelection(entry, false, false, false);
    }
    AfterMove(previous);
    mCurrent = entry;
    if (mCurrent != previous) {
        StartSelectionChangeAnim(mCurrent < previous);
    }
    return mCurrent != previous;
}

// Hides the hint and makes the previous entry's text visible again, so no text is left hidden when
// the current entry changes.
void StudioMenu::AfterMove(int32_t previous) {
    if (mHint != nullptr) {
        mHint->SetVisible(false);
    }
    if (mTextStrip != nullptr && previous >= 0 && previous < mTextStrip->GetChildCount()) {
        mTextStrip->GetChild(previous)->SetVisible(true);
    }
    mPrevious = previous;
}

// The direction flag is not used. Each clock is stopped before its keyframes are rewritten and
// restarted afterwards. The indicator frame equals the entry index.
void StudioMenu::StartSelectionChangeAnim(bool) {
    if (mIconClock != nullptr) {
        mIconClock->Stop();
    }
    SetupIconsAnim();
    SetupTextAnim(false);
    if (mIconClock != nullptr) {
        mIconClock->Start();
    }
    if (mBackgroundClock != nullptr) {
        mBackgroundClock->Stop();
    }
    SetupBackgroundAnim();
    if (mBackgroundClock != nullptr) {
        mBackgroundClock->Start();
    }
    if (mIndicator != nullptr) {
        mIndicator->SetCurrentFrame(mCurrent);
    }
    mChangeRunning = true;
}

// Each icon animates from where it stands now, which may be partway through an earlier change, to
// its resting place. Icons after the current one go to their shifted x, the current one goes to y
// 0 with its current-look frame, and the others go to kRestingIconY. Each controller is rebound to
// its icon on its own channel.
void StudioMenu::SetupIconsAnim() {
    for (int32_t i = 0; mIconStrip != nullptr && i < kEntries && i < mIconStrip->GetChildCount();
         ++i) {
        auto* icon = AsKind<IndexedSprite>(mIconStrip->GetChild(i));
        if (icon == nullptr) {
            continue;
        }
        if (KeyFrameSequence* track = mPositionTracks[i]) {
            int32_t from[2] = {icon->GetLeft(), icon->GetTop()};
            int32_t to[2] = {i > mCurrent ? mIconShifted[i] : mIconLeft[i],
                             i == mCurrent ? 0 : kRestingIconY};
            track->SetKeyFrame(0, 0, from);
            track->SetKeyFrame(1, kIconAnimMs, to);
        }
        if (KeyFrameSequence* track = mFrameTracks[i]) {
            int32_t from[1] = {icon->GetCurrentFrame()};
            int32_t to[1] = {kFramesPerIcon * i + (i == mCurrent ? kCurrentLookOffset : 0)};
            track->SetKeyFrame(0, 0, from);
            track->SetKeyFrame(1, kIconAnimMs, to);
        }
        if (KeyFrameController* controller = mIconControllers[i]) {
            controller->SetControlParameters(icon, controller->GetChannel());
        }
    }
}

// Writes five keys over 500 ms, reaching 88% of the distance at 300 ms, 94% at 350 ms, 98% at 400
// ms and the target at 500 ms. Example: x0 = 0 and target -400 give -352, -376, -392 and -400. The
// last key uses x0 + d, so integer rounding never leaves the strip off target. y stays fixed.
void StudioMenu::SetupSlide(KeyFrameSequence* track, Viewport* strip, int32_t target) {
    if (track == nullptr || strip == nullptr) {
        return;
    }
    const int32_t x0 = strip->GetLeft();
    const int32_t y = strip->GetTop();
    const int32_t d = target - x0;
    const int32_t x1 = x0 + d * 88 / 100;
    const int32_t x2 = x1 + d * 6 / 100;
    const int32_t x3 = x2 + d / 25;
    const int32_t keys[5][2] = {{0, x0}, {300, x1}, {350, x2}, {400, x3}, {500, x0 + d}};
    for (int32_t k = 0; k < 5; ++k) {
        int32_t value[2] = {keys[k][1], y};
        track->SetKeyFrame(k, keys[k][0], value);
    }
}

void StudioMenu::SetupTextAnim(bool) {
    SetupSlide(mTextTrack, mTextStrip, -kTextStep * mCurrent);
}

void StudioMenu::SetupBackgroundAnim() {
    SetupSlide(mBackgroundTrack, mBackground, -kBackgroundPositions[mCurrent]);
}

// True while the icon clock is running and its total time lies within 0 to kSlideMs.
bool StudioMenu::IsChangeWithinSlide() const {
    return mIconClock != nullptr && !mIconClock->IsPaused() && mIconClock->GetTotalTime() >= 0 &&
           mIconClock->GetTotalTime() <= kSlideMs;
}

// Once a change runs past its slide window, the clock stops, the timer resets and mHintNext is
// set, so the first swap kHintSwapMs later shows the hint and hides the current entry's text.
// After that, visibility alternates every kHintSwapMs. Swaps wait while a change is still within
// its slide.
void StudioMenu::OnTime(int32_t, int32_t elapsed) {
    mSwapTimer += elapsed;
    if (mChangeRunning && !IsChangeWithinSlide()) {
        if (mIconClock != nullptr) {
            mIconClock->Stop();
        }
        mChangeRunning = false;
        mSwapTimer = 0;
        mHintNext = true;
    }
    if (mSwapTimer >= kHintSwapMs && !(mChangeRunning && IsChangeWithinSlide())) {
        if (mHint != nullptr) {
            mHint->SetVisible(mHintNext);
        }
        if (mTextStrip != nullptr && mCurrent < mTextStrip->GetChildCount()) {
            mTextStrip->GetChild(mCurrent)->SetVisible(!mHintNext);
        }
        mSwapTimer = 0;
        mHintNext = !mHintNext;
    }
}

// Pen input is deactivated before the command runs; OnMsg activates it again on kPenOnMsg.
void StudioMenu::SendEntryCommand(int32_t entry) {
    if (VnPenManager* pens = VnPenManager::Get()) {
        pens->Deactivate();
    }
    OnCommand(GetEntryCommand(entry));
}

// kSelectCommand is replaced by the current entry's selection command. The information command
// first runs the studio tutorial for the current entry and is then passed on as well.
int32_t StudioMenu::OnCommand(int32_t command) {
    if (command == kSelectCommand) {
        if (VnPenManager* pens = VnPenManager::Get()) {
            pens->Deactivate();
        }
        return BaseScene::OnCommand(GetEntryCommand(mCurrent));
    }
    if (command == kInformationCommand) {
        if (TutorialManager* tutorials = TutorialManager::Get()) {
            tutorials->HandleStudioTutorial(mCurrent);
        }
    }
    return BaseScene::OnCommand(command);
}

int32_t StudioMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (id == kPenOnMsg) {
        if (VnPenManager* pens = VnPenManager::Get()) {
            pens->Activate();
        }
    }
    return SelectorMenu::OnMsg(sender, id, param);
}

// The star key is handled before any gating. With a popup open, it cancels only a popup triggered
// by the star key; otherwise it opens the studio tutorial. Every other key is ignored during a
// change's slide, before the opening animations end, or while a popup is open. Left and right go
// to the selector as a key press, and its selected index becomes current only if it is in range.
// The result is true only when the entry changed.
bool StudioMenu::OnKeyUp(int32_t key) {
    const PopupManager* popups = PopupManager::Get();
    const bool popup = popups != nullptr && popups->HasActivePopup();
    if (key == kStarKey) {
        if (popup) {
            if (popups->GetActivePopup()->IsTriggeredByStarKey()) {
                OnCommand(kCancelPopup);
            }
        } else if (TutorialManager* tutorials = TutorialManager::Get()) {
            tutorials->HandleStudioTutorial(mCurrent);
        }
        return false;
    }
    if (IsChangeWithinSlide() || !IsOpeningAnimsEnded() || popup) {
        return false;
    }
    if (key == kSelectKey) {
        OnCommand(GetEntryCommand(mCurrent));
        if (Component* root = GetRootComponent()) {
            root->TakeFocus();
        }
        return false;
    }
    if (key != kLeftKey && key != kRightKey) {
        return false;
    }
    Selector* selector = GetSelector();
    if (selector == nullptr) {
        return false;
    }
    const int32_t previous = mCurrent;
    selector->OnDefaultMsg(nullptr, FrameworkMsg::kKeyPressed, key);
    const int32_t next = selector->GetSelectedIndex();
    AfterMove(previous);
    if (next >= 0 && next < kEntries) {
        mCurrent = next;
    }
    if (Component* root = GetRootComponent()) {
        root->TakeFocus();
    }
    if (mCurrent != previous) {
        StartSelectionChangeAnim(mCurrent < previous);
        return true;
    }
    return false;
}

// Records where the swipe starts; -1 means no swipe is under way.
bool StudioMenu::OnPenDown(Component* sender, int8_t pen, int16_t x, int16_t y) {
    mTouchX = x;
    return SelectorMenu::OnPenDown(sender, pen, x, y);
}

// A move triggers only while over the background's vertical span with no popup open, and only when
// it lies more than kSwipeDistance from the start. The start then moves to x, so one long drag
// steps one entry per kSwipeDistance. When no entry lies beyond the current one, nothing moves and
// the start stays put.
bool StudioMenu::OnPenMove(Component* sender, int8_t pen, int16_t x, int16_t y) {
    const PopupManager* popups = PopupManager::Get();
    const bool overRoom = mBackground != nullptr && y >= mBackground->GetAbsoluteTop() &&
                          y < mBackground->GetAbsoluteTop() + mBackground->GetHeight();
    if (mTouchX != -1 && overRoom && (popups == nullptr || !popups->HasActivePopup()) &&
        std::abs(x - mTouchX) > kSwipeDistance) {
        // A drag to the left shows the next entry.
        const int32_t entry = x - mTouchX < 1 ? mCurrent + 1 : mCurrent - 1;
        if (entry >= 0 && entry < kEntries) {
            MoveTo(entry, true);
            mTouchX = x;
        }
    }
    return SelectorMenu::OnPenMove(sender, pen, x, y);
}

// A tap on the current icon sends its command and consumes the event. A tap on another icon moves
// there. Every path that does not consume the event ends the swipe and falls through to BaseScene.
bool StudioMenu::OnPenUp(Component* sender, int8_t pen, int16_t x, int16_t y) {
    for (int32_t i = 0; mIconStrip != nullptr && i < kEntries && i < mIconStrip->GetChildCount();
         ++i) {
        const Component* icon = mIconStrip->GetChild(i);
        const int16_t left = icon->GetAbsoluteLeft();
        const int16_t top = icon->GetAbsoluteTop();
        if (x < left || x >= left + icon->GetWidth() || y < top || y >= top + icon->GetHeight()) {
            continue;
        }
        if (i == mCurrent) {
            SendEntryCommand(i);
            if (Component* root = GetRootComponent()) {
                root->TakeFocus();
            }
            return true;
        }
        MoveTo(i, true);
        break;
    }
    mTouchX = -1;
    return BaseScene::OnPenUp(sender, pen, x, y);
}

// Reverses Initialize: members detached, Z buffer off, clocks stopped and unregistered, the view
// removed from global time, cached pointers cleared and music stopped, with the base unload last.
void StudioMenu::Unload() {
    for (CharacterViewport* member : mMembers) {
        member->SetViewport(nullptr);
        member->Unload();
    }
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(false);
    }
    for (TimeSystem* clock : {mIconClock, mBackgroundClock}) {
        if (clock != nullptr) {
            clock->Stop();
            clock->UnRegisterInGlobalTime();
        }
    }
    if (GetView() != nullptr) {
        GetView()->UnRegisterInGlobalTime();
    }
    mIconClock = nullptr;
    mBackgroundClock = nullptr;
    mTextTrack = nullptr;
    mBackgroundTrack = nullptr;
    for (int32_t i = 0; i < kEntries; ++i) {
        mPositionTracks[i] = nullptr;
        mFrameTracks[i] = nullptr;
        mIconControllers[i] = nullptr;
    }
    mPopularity = nullptr;
    mStars = nullptr;
    mBackground = nullptr;
    mTextStrip = nullptr;
    mIconStrip = nullptr;
    mIndicator = nullptr;
    mHint = nullptr;
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->StopMusic(false);
    }
    SelectorMenu::Unload();
}
