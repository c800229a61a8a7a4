/*
 * Adds menu behaviour to a scene: shared opening and closing transition animations, an ambiance
 * sound and a transition sound, an owned scrollbar that loads, unloads and shows along with the
 * scene, and pen-driven scrolling through an owned ScrollerPenController. Pen input is held back
 * until the opening animation ends, and closing waits for the transition sound as well as for the
 * closing animation. GetEntryPoints must run before the transition methods can act, and Unload
 * drops every pointer and pen state they use.
 */
#include "game/Menu.h"

#include "audio/SoundChannel.h"
#include "audio/SoundChannelGroup.h"
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/TutorialManager.h"
#include "game/Utilities.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/ScrollerPenController.h"
#include "graphics/Font.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/MediaPlayer.h"

namespace {

constexpr int16_t kScreenWidth = 320;

// The sound-effect group when it can be heard at all.
SoundChannelGroup* AudibleEffects() {
    // Null when there is no player or effects group, or when the group is disabled or its volume
    // is 0 or below.
    MediaPlayer* player = MediaPlayer::Get();
    SoundChannelGroup* group = player != nullptr ? player->GetSoundFxGroup() : nullptr;
    if (group == nullptr || !group->IsEnabled() || group->GetVolume() <= 0) {
        return nullptr;
    }
    return group;
}

bool IsPaused(const TimeSystem* ts) {
    return ts == nullptr || ts->IsPaused();
}

} // namespace

Menu::Menu(int32_t sceneId, PackageId packageId) : BaseScene(sceneId, packageId) {
    AddFlags(kMenu);
}

Menu::~Menu() {
    // Both objects are owned by the menu; the pen controller is told through OnDelete before it is
    // deleted.
    ReleasePenController();
    delete mScrollbar;
}

void Menu::SetScrollbar(Scrollbar* scrollbar) {
    // Setting the scrollbar already held must not delete it; any other previous scrollbar is
    // deleted, and passing null just releases it.
    if (scrollbar != mScrollbar) {
        delete mScrollbar;
    }
    mScrollbar = scrollbar;
}

void Menu::OnScrolling(bool scrolling) {
    // Any change of scrolling state, on or off, first stops the pen controller's own scrolling.
    if (mPenController != nullptr) {
        mPenController->StopScrolling();
    }
    mScrolling = scrolling;
}

void Menu::ShowClosingTransitionAnim() {
    if (mClosingAnim == nullptr) {
        return;
    }
    // The shared viewport is attached to this menu's root component before the animation starts.
    if (mTransitionViewport != nullptr && GetRootComponent() != nullptr) {
        mTransitionViewport->SetViewport(GetRootComponent());
    }
    Utilities::StartAnimationTimeSystemInverse(*mClosingAnim, kTransitionTimeMs);
}

void Menu::ShowOpeningTransitionAnim() {
    if (mOpeningAnim == nullptr) {
        return;
    }
    if (mTransitionViewport != nullptr && GetRootComponent() != nullptr) {
        mTransitionViewport->SetViewport(GetRootComponent());
    }
    Utilities::StartAnimationTimeSystem(*mOpeningAnim, 0);
}

void Menu::PlayMenuTransitionSound(bool stopOthers) {
    if (mTransitionSound == kNoSound) {
        return;
    }
    MediaPlayer* player = MediaPlayer::Get();
    if (player == nullptr) {
        return;
    }
    if (stopOthers) {
        player->StopMusic();
        player->StopSoundFx();
    }
    player->PlaySoundFx(static_cast<SoundId::Id>(mTransitionSound), false);
}

int32_t Menu::OnMsg(Component* sender, int32_t id, int32_t param) {
    switch (id) {
    case FrameworkMsg::kPushed:
        // A push with param 0 during a drag-scroll ends the scroll and is consumed without
        // reaching the base scene.
        if (param == 0 && mScrolling) {
            OnScrolling(false);
            return 1;
        }
        break;
    case FrameworkMsg::kPenUp:
    case FrameworkMsg::kPenDrag:
    case FrameworkMsg::kPenLeft:
        // Only the pen captured at pen-down is followed; lifts, drags and leaves from any other
        // pen are consumed here.
        if (PenParamIndex(param) != mCapturedPen) {
            return 1;
        }
        if (id == FrameworkMsg::kPenUp) {
            OnScrolling(false);
        }
        break;
    case FrameworkMsg::kPenDown: {
        // Scrolling starts only on a Scroller with at least one element whose content exceeds its
        // window: a total of 500 over a window of 400 scrolls, 400 over 400 does not.
        mCapturedPen = static_cast<int8_t>(PenParamIndex(param));
        const Scroller* scroller = AsKind<Scroller>(sender);
        OnScrolling(scroller != nullptr && scroller->GetNumElements() >= 1 &&
                    scroller->GetTotalScrollingSize() > scroller->GetVisibleWindowSize());
        break;
    }
    case FrameworkMsg::kScrolled:
        if (mScrollbar != nullptr && sender != nullptr &&
            static_cast<Component*>(mScrollbar->GetScroller()) == sender) {
            mScrollbar->UpdateActivePosition();
        }
        break;
    default:
        break;
    }
    return BaseScene::OnMsg(sender, id, param);
}

int32_t Menu::OnPenMsg(Component* sender, int32_t id, int32_t param) {
    // Every pen message is swallowed until the opening animation ends; after that the pen
    // controller sees it before the base scene.
    if (!IsOpeningAnimsEnded()) {
        return 1;
    }
    if (mPenController != nullptr && mPenController->OnPenMsg(sender, id, param)) {
        return 1;
    }
    return BaseScene::OnPenMsg(sender, id, param);
}

void Menu::Load() {
    BaseScene::Load();
    if (mScrollbar != nullptr) {
        mScrollbar->Load();
    }
}

bool Menu::IsLoaded() const {
    return BaseScene::IsLoaded() && (mScrollbar == nullptr || mScrollbar->IsLoaded());
}

bool Menu::HasLoadFailed() const {
    return BaseScene::HasLoadFailed() || (mScrollbar != nullptr && mScrollbar->HasLoadFailed());
}

void Menu::GetEntryPoints() {
    // Entries 0, 1 and 2 of the shared transition package supply the viewport and the opening and
    // closing animations; without an animated transition they stay null, and the transition
    // methods do nothing.
    if (HasAnimatedTransition()) {
        const auto shared = static_cast<PackageId>(kTransitionPackage);
        mTransitionViewport = PackageEntries::As<Viewport>(shared, 0);
        mOpeningAnim = PackageEntries::As<TimeSystem>(shared, 1);
        mClosingAnim = PackageEntries::As<TimeSystem>(shared, 2);
    }
    BaseScene::GetEntryPoints();
    if (mScrollbar != nullptr) {
        mScrollbar->GetEntryPoints();
    }
}

void Menu::StartAmbiance() {
    if (mAmbianceSound == kNoSound) {
        return;
    }
    MediaPlayer* player = MediaPlayer::Get();
    const SoundChannelGroup* group = player != nullptr ? player->GetSoundFxGroup() : nullptr;
    // An ambiance that already holds a channel in the effects group is not restarted, so Resume
    // does not start a second copy.
    if (group == nullptr || group->GetChannel(mAmbianceSound) != nullptr) {
        return;
    }
    player->PlaySoundFx(static_cast<SoundId::Id>(mAmbianceSound), IsAmbianceSoundLooping());
}

void Menu::Initialize() {
    BaseScene::Initialize();
    if (mScrollbar != nullptr) {
        mScrollbar->SetViewport(GetRootComponent());
        mScrollbar->SetVisibleIfNeeded(false);
    }
    UpdateTitleAndRightBarPosition();
    StartAmbiance();
    if (TutorialManager* tutorials = TutorialManager::Get()) {
        tutorials->HandleIntroTutorial(GetSceneId());
    }
    mTransitionSound = SoundId::kRandomMenuTransition;
}

void Menu::Resume() {
    if (IsLoaded()) {
        StartAmbiance();
    }
}

bool Menu::IsOpeningAnimsEnded() const {
    return IsPaused(mOpeningAnim) || mOpeningAnim->GetTotalTime() >= mOpeningEndTime;
}

void Menu::ReceiveFocus() {
    BaseScene::ReceiveFocus();
    if (mScrollbar != nullptr) {
        mScrollbar->SetVisibleIfNeeded(true);
    }
}

void Menu::StartClosingAnims() {
    const TimeSystem* clock = GetGlobalTime();
    // Without a global clock the closing is not timed, so the sound wait below never runs out and
    // only the end of the sound lets the menu close.
    mClosingTimed = clock != nullptr;
    mClosingStart = clock != nullptr ? clock->GetTotalTime() : 0;
    ShowClosingTransitionAnim();
    PlayMenuTransitionSound(true);
}

bool Menu::IsClosingAnimsEnded() const {
    const TimeSystem* clock = GetGlobalTime();
    const bool soundWaitOver =
        mClosingTimed && clock != nullptr &&
        static_cast<int32_t>(static_cast<uint32_t>(clock->GetTotalTime()) -
                             static_cast<uint32_t>(mClosingStart)) >= kTransitionSoundWaitMs;
    // Until the wait runs out, a transition sound still playing on an audible effects group keeps
    // the menu open.
    if (mTransitionSound != kNoSound && !soundWaitOver) {
        if (const SoundChannelGroup* group = AudibleEffects()) {
            const SoundChannel* channel = group->GetChannel(mTransitionSound);
            if (channel != nullptr && channel->IsPlaying()) {
                return false;
            }
        }
    }
    return IsPaused(mClosingAnim) || mClosingAnim->GetTotalTime() <= 0;
}

void Menu::Unload() {
    // The shared viewport is detached from this menu's root before the base unload, and every
    // pointer into the transition package is dropped.
    if (mTransitionViewport != nullptr) {
        mTransitionViewport->SetViewport(nullptr);
        mTransitionViewport = nullptr;
    }
    StopAnim(mOpeningAnim);
    StopAnim(mClosingAnim);
    mOpeningAnim = nullptr;
    mClosingAnim = nullptr;
    ReleasePenController();
    mCapturedPen = kPenIndexNone;
    mScrolling = false;
    MediaPlayer* player = MediaPlayer::Get();
    if (player != nullptr) {
        // Effects are stopped before the base unload, while vibration is stopped only after the
        // scrollbar has unloaded.
        player->StopSoundFx();
    }
    BaseScene::Unload();
    if (mScrollbar != nullptr) {
        mScrollbar->Unload();
    }
    if (player != nullptr) {
        player->StopVibration();
    }
}

void Menu::SetPenController(Scroller* scroller, bool elementsPrepared) {
    ReleasePenController();
    mPenController = new ScrollerPenController(scroller, mVisibleHeightCut, elementsPrepared);
}

void Menu::ReleasePenController() {
    if (mPenController != nullptr) {
        mPenController->OnDelete();
        delete mPenController;
        // Nulling the pointer turns later calls, such as Unload followed by the destructor, into
        // no-ops.
        mPenController = nullptr;
    }
}

void Menu::StartAnim(TimeSystem* ts) {
    if (ts != nullptr) {
        Utilities::StartAnimationTimeSystem(*ts, 0);
    }
}

void Menu::StopAnim(TimeSystem* ts) {
    if (ts != nullptr) {
        Utilities::StopAnimationTimeSystem(*ts);
    }
}

void Menu::UpdateTitleAndRightBarPosition() {
    Text* title = GetTitleText();
    if (title == nullptr) {
        return;
    }
    // The title is sized to its first line's width and its font's line height (0 without a font);
    // the bar then spans from the title's right edge to the 320-pixel screen edge, so a title at
    // left 20 with width 100 gives the bar left 120 and width 200.
    const int16_t width = title->GetLineWidth(0);
    const Font* font = title->GetFont();
    const auto lineHeight = static_cast<int16_t>(font != nullptr ? font->GetLineHeight() : 0);
    title->SetSize(width, lineHeight);
    if (Component* bar = GetTitleRightBarSprite()) {
        const auto left = static_cast<int16_t>(title->GetLeft() + width);
        bar->SetTopLeft(left, bar->GetTop());
        bar->SetSize(static_cast<int16_t>(kScreenWidth - left), bar->GetHeight());
    }
}
