/*
 * Shows the progression rewards on a horizontal strip, which is the selector's window, with the
 * elements laid side by side kOffsetBetweenRewards apart. The selection changes by key, by
 * scrolling or by dragging the strip, and each path ends in OnChangeSelector. That method sets
 * mCurrent and starts a timed slide, which OnTime drives through the view's global time, to
 * kStripX - kSlotDistance x mCurrent. It also retargets the fade-in and fade-out controllers to
 * the new and old elements, restarts the fade and updates the description and arrows. Obtained
 * rewards show their picture frame, rays and name. Package entries are borrowed and cleared on
 * Unload.
 */
#include "menus/settings/ProgressionMenu.h"

#include <algorithm>

#include "framework/Controller.h"
#include "framework/EntryPoint.h"
#include "framework/PenManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/Rewards.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/HorizontalSelector.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"

namespace {

constexpr int32_t kDescriptionEntry = 4;
constexpr int32_t kArrowsEntry = 5;
constexpr int32_t kFadeEntry = 6;
constexpr int32_t kFadeInEntry = 7;
constexpr int32_t kFadeOutEntry = 8;
constexpr int32_t kFirstPictureEntry = 9;
constexpr int32_t kRayCount = 4;
constexpr int16_t kFullOpacity = 255;

// Gives null when the parent is not a Viewport or its child at index is not one.
Viewport* ChildViewport(Component* parent, int32_t index) {
    auto* viewport = AsKind<Viewport>(parent);
    return viewport != nullptr ? AsKind<Viewport>(viewport->GetChild(index)) : nullptr;
}

// The parts of a reward selection: the rays viewport, the icon, the name text.
struct RewardParts {
    Viewport* rays = nullptr;
    Component* icon = nullptr;
    Text* name = nullptr;
};
// Child 0 of a reward is a viewport with the rays viewport (child 0) and the icon (child 1). Child
// 1 is a viewport whose child 0 is the name text. Any part not found stays null.
RewardParts PartsOf(Component* reward) {
    RewardParts parts;
    if (Viewport* look = ChildViewport(reward, 0)) {
        parts.rays = AsKind<Viewport>(look->GetChild(0));
        parts.icon = look->GetChild(1);
    }
    if (Viewport* label = ChildViewport(reward, 1)) {
        parts.name = AsKind<Text>(label->GetChild(0));
    }
    return parts;
}

// Only a Sprite or a Text changes; null or any other kind is left as it is.
void SetOpacity(Component* component, int16_t opacity) {
    if (auto* sprite = AsKind<Sprite>(component)) {
        sprite->SetOpacity(opacity);
    } else if (auto* text = AsKind<Text>(component)) {
        text->SetOpacity(opacity);
    }
}

} // namespace

// Rounds the strip's offset from kStripX to the nearest slot. A strip 2.4 slot widths left of
// kStripX gives (2.4 + 0.5) slots, which truncates to 2; 2.6 widths gives 3. The result is clamped
// to 0 to count - 1, and a count of 0 gives 0.
int32_t ProgressionMenu::SnapIndex(int32_t stripX, int32_t count) {
    const int32_t index = (kStripX + kSlotDistance / 2 - stripX) / kSlotDistance;
    return std::clamp(index, 0, std::max(count - 1, 0));
}

// Capped at kRewardCount because mPictures and the reward ids hold that many. Without a selector
// the count is 0.
int32_t ProgressionMenu::RewardCount() const {
    const Selector* selector = GetSelector();
    return selector != nullptr ? std::min(selector->GetNumElements(), kRewardCount) : 0;
}

void ProgressionMenu::GetEntryPoints() {
    SelectorMenu::GetEntryPoints();
    Package* package = GetPackage();
    mDescription = PackageEntries::As<Text>(package, kDescriptionEntry);
    mArrows = PackageEntries::As<Viewport>(package, kArrowsEntry);
    mFade = PackageEntries::As<TimeSystem>(package, kFadeEntry);
    mFadeIn = PackageEntries::As<KeyFrameController>(package, kFadeInEntry);
    mFadeOut = PackageEntries::As<KeyFrameController>(package, kFadeOutEntry);
    for (int32_t i = 0; i < kRewardCount; ++i) {
        mPictures[i] = PackageEntries::As<IndexedSprite>(package, kFirstPictureEntry + i);
    }
    mStrip = GetSelector() != nullptr ? GetSelector()->GetWindow() : nullptr;
}

void ProgressionMenu::Initialize() {
    Menu::Initialize();
    // A remembered selection out of range is clamped. With no rewards it becomes 0.
    mCurrent = std::clamp(GetRememberedSelection(), 0, std::max(RewardCount() - 1, 0));
    HorizontalSelector::Initialize(GetSelector(), mCurrent);
    InitializeComponents();
    if (mFade != nullptr) {
        // The fade is registered in global time but stopped until the first change of reward.
        mFade->RegisterInGlobalTime();
        mFade->Stop();
    }
    UpdateRewardSelectionComponents();
    UpdateRewardDescText();
    UpdateArrows();
}

// Only the current reward's rays, icon and name become fully opaque; the others keep the package's
// opacity. The strip width comes from the current element's width: with n = 5, w = 100 and a gap
// of 20, it is 500 + 100 - 20 = 580. The elements are placed at x = 0, 120, 240 and so on.
void ProgressionMenu::InitializeComponents() {
    Selector* selector = GetSelector();
    const int32_t n = RewardCount();
    if (selector == nullptr || mStrip == nullptr || n == 0) {
        return;
    }
    Component* current = selector->GetElementAt(mCurrent);
    const RewardParts parts = PartsOf(current);
    for (int32_t r = 0; parts.rays != nullptr && r < kRayCount; ++r) {
        SetOpacity(parts.rays->GetChild(r), kFullOpacity);
    }
    SetOpacity(parts.icon, kFullOpacity);
    SetOpacity(parts.name, kFullOpacity);
    const int32_t w = current != nullptr ? current->GetWidth() : 0;
    mStrip->SetTopLeft(kStripX, mStrip->GetTop());
    mStrip->SetSize(static_cast<int16_t>(n * w + n * kOffsetBetweenRewards - kOffsetBetweenRewards),
                    mStrip->GetHeight());
    int32_t x = 0;
    for (int32_t i = 0; i < n; ++i) {
        Component* reward = selector->GetElementAt(i);
        if (reward == nullptr) {
            continue;
        }
        reward->SetTopLeft(static_cast<int16_t>(x), reward->GetTop());
        x += reward->GetWidth() + kOffsetBetweenRewards;
    }
}

// For each obtained reward, its picture is set to frame i and its rays and name are shown. A
// locked reward keeps the package look. Nothing happens without Rewards or a selector.
void ProgressionMenu::UpdateRewardSelectionComponents() {
    const Rewards* rewards = Rewards::Get();
    Selector* selector = GetSelector();
    for (int32_t i = 0; rewards != nullptr && selector != nullptr && i < RewardCount(); ++i) {
        if (!rewards->IsProgressionRewardObtained(static_cast<TWTypes::RewardsProgression>(i))) {
            continue;
        }
        if (mPictures[i] != nullptr) {
            mPictures[i]->SetCurrentFrame(i);
        }
        const RewardParts parts = PartsOf(selector->GetElementAt(i));
        if (parts.rays != nullptr) {
            parts.rays->SetVisible(true);
        }
        if (parts.name != nullptr) {
            parts.name->SetVisible(true);
        }
    }
}

// Obtained texts are two apart per reward, so reward 3 uses kObtainedText + 6. Any locked reward
// uses kLockedText.
void ProgressionMenu::UpdateRewardDescText() {
    if (mDescription == nullptr) {
        return;
    }
    const Rewards* rewards = Rewards::Get();
    const bool obtained =
        rewards != nullptr &&
        rewards->IsProgressionRewardObtained(static_cast<TWTypes::RewardsProgression>(mCurrent));
    const String* text = EntryPoint::GetString(
        PackageIds::kMenuTexts, obtained ? kObtainedText + 2 * mCurrent : kLockedText);
    mDescription->SetCaption(text != nullptr ? new String(*text) : nullptr, false);
}

// The left arrow is hidden on the first reward and the right one on the last. With no rewards,
// RewardCount() - 1 is -1, so the right arrow stays visible.
void ProgressionMenu::UpdateArrows() {
    if (mArrows == nullptr) {
        return;
    }
    if (Component* left = mArrows->GetChild(0)) {
        left->SetVisible(mCurrent != 0);
    }
    if (Component* right = mArrows->GetChild(1)) {
        right->SetVisible(mCurrent != RewardCount() - 1);
    }
}

// A negative selected index keeps the previous reward. The slide restarts from wherever the strip
// is now, such as where a drag left it, and the view is registered only when there is distance to
// cover. The fades are retargeted and restarted only when the index really changed. The root takes
// focus so that later keys come back to OnKeyUp.
void ProgressionMenu::OnChangeSelector() {
    Selector* selector = GetSelector();
    if (selector == nullptr || mStrip == nullptr) {
        return;
    }
    const int32_t previous = mCurrent;
    if (selector->GetSelectedIndex() >= 0) {
        mCurrent = selector->GetSelectedIndex();
    }
    mSlideStart = mStrip->GetLeft();
    mSlideTarget = static_cast<int16_t>(kStripX - kSlotDistance * mCurrent);
    if (mSlideStart != mSlideTarget) {
        mSlideTime = 0;
        if (GetView() != nullptr) {
            GetView()->RegisterInGlobalTime();
        }
    }
    if (mCurrent != previous) {
        if (mFadeIn != nullptr) {
            mFadeIn->SetControlParameters(selector->GetElementAt(mCurrent), mFadeIn->GetChannel());
        }
        if (mFadeOut != nullptr) {
            mFadeOut->SetControlParameters(selector->GetElementAt(previous),
                                           mFadeOut->GetChannel());
        }
        if (mFade != nullptr) {
            mFade->Stop();
            mFade->Start();
        }
    }
    UpdateRewardDescText();
    UpdateArrows();
    if (Component* root = GetRootComponent()) {
        root->TakeFocus();
    }
}

void ProgressionMenu::StopSliding() {
    if (GetView() != nullptr) {
        GetView()->UnRegisterInGlobalTime();
    }
}

// Elapsed time adds up to at most kSlideMs, and the left edge is interpolated exponentially from
// mSlideStart to mSlideTarget. The view leaves global time once the time is full or the target is
// reached. Without a strip it leaves at once.
void ProgressionMenu::OnTime(int32_t, int32_t elapsed) {
    if (mStrip == nullptr) {
        StopSliding();
        return;
    }
    mSlideTime = std::min(mSlideTime + elapsed, kSlideMs);
    const int16_t x = Utilities::InterpolateIncreasingExponentially(
        static_cast<int16_t>(mSlideTime), 0, mSlideStart, kSlideMs, mSlideTarget);
    mStrip->SetTopLeft(x, mStrip->GetTop());
    if (mSlideTime >= kSlideMs || x == mSlideTarget) {
        StopSliding();
    }
}

// Until the opening animations end, or without a strip, every pen message goes to Menu. A pen down
// is always consumed, but it starts a drag only between kTouchMinY and kTouchMaxY.
int32_t ProgressionMenu::OnPenMsg(Component* sender, int32_t id, int32_t param) {
    if (mStrip == nullptr || !IsOpeningAnimsEnded()) {
        return Menu::OnPenMsg(sender, id, param);
    }
    const int16_t x = static_cast<int16_t>(VnPenManager::GetPenPositionX(param));
    const int16_t y = static_cast<int16_t>(VnPenManager::GetPenPositionY(param));
    switch (id) {
    case FrameworkMsg::kPenDown:
        if (y >= kTouchMinY && y <= kTouchMaxY) {
            mDragX = x;
        }
        return 1;
    case FrameworkMsg::kPenDrag:
        if (mDragX == -1) {
            break;
        }
        // Moves the strip by the pen's step, clamped to the 16-bit range. With mDragX 100 and x
        // 130, it moves 30 to the right.
        mStrip->SetTopLeft(static_cast<int16_t>(std::clamp<int32_t>(mStrip->GetLeft() + x - mDragX,
                                                                    INT16_MIN, INT16_MAX)),
                           mStrip->GetTop());
        mDragX = x;
        return 1;
    case FrameworkMsg::kPenUp:
        // Every pen up, even one with no drag, snaps to the nearest slot, selects it and runs
        // OnChangeSelector, which slides the strip the rest of the way.
        mDragX = -1;
        if (Selector* selector = GetSelector()) {
            selector->SetSingleSelection(SnapIndex(mStrip->GetLeft(), RewardCount()), false, false,
                                         false);
        }
        OnChangeSelector();
        return 1;
    default:
        break;
    }
    return Menu::OnPenMsg(sender, id, param);
}

bool ProgressionMenu::OnKeyUp(int32_t key) {
    // Keys are ignored while the fade runs within its first kSlideMs. A key reaches the selector
    // only with no active popup and the focus inside this menu. The result is always false.
    if (mFade != nullptr && !mFade->IsPaused() && mFade->GetTotalTime() >= 0 &&
        mFade->GetTotalTime() <= kSlideMs) {
        return false;
    }
    const PopupManager* popups = PopupManager::Get();
    Component* root = GetRootComponent();
    if ((popups == nullptr || !popups->HasActivePopup()) && root != nullptr &&
        root->DescendentOrSelfHasFocus() && GetSelector() != nullptr) {
        GetSelector()->OnDefaultMsg(nullptr, FrameworkMsg::kKeyPressed, key);
        OnChangeSelector();
    }
    return false;
}

void ProgressionMenu::OnScrolling(bool scrolling) {
    Menu::OnScrolling(scrolling);
    // After the base scroll handling, the selection is synced so the strip, fades, text and arrows
    // follow.
    OnChangeSelector();
}

void ProgressionMenu::ReceiveFocus() {
    SelectorMenu::ReceiveFocus();
    if (Component* root = GetRootComponent()) {
        root->TakeFocus();
    }
}

// The view and the fade leave global time before their pointers are cleared. The pointers are
// borrowed package entries, so they are only nulled here.
void ProgressionMenu::Unload() {
    StopSliding();
    if (mFade != nullptr) {
        mFade->Stop();
        mFade->UnRegisterInGlobalTime();
    }
    mFade = nullptr;
    mFadeIn = nullptr;
    mFadeOut = nullptr;
    for (IndexedSprite*& picture : mPictures) {
        picture = nullptr;
    }
    mDescription = nullptr;
    mArrows = nullptr;
    mStrip = nullptr;
    SelectorMenu::Unload();
}
