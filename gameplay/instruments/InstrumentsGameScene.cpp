/*
 * Runs the instrument gameplay scene. It reads the scene package's entries into the highway
 * animator, play line, solo meter, lane manager, streak and overdrive meters, then drives them
 * each frame from the song time. Keys and pen touches on the bottom strip become lane presses,
 * which are judged at the press time, with a short wait for a second key when a chord is next.
 * Gameplay messages arriving through OnMsg switch the highway's looks, update the hit listener and
 * show or hide the sustain and trail views. The highway's starting phase is worked out from the
 * chart's tempo map, modulo 4000, and Unload clears every package pointer because the package is
 * released with the base scenes.
 */
#include "gameplay/instruments/InstrumentsGameScene.h"

#include <cmath>

#include "framework/Controller.h"
#include "framework/TimeSystem.h"
#include "game/MachineVersion.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "game/TWNetworkGameState.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "gameplay/GameSceneRenderer.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/HitListener.h"
#include "gameplay/hud/InstrumentsStreakMeter.h"
#include "gameplay/instruments/InstrumentsGameSceneIntroOutroAnimator.h"
#include "graphics/Node.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"
#include "songs/Event.h"
#include "songs/GameLibrary.h"
#include "songs/MediaPlayer.h"
#include "songs/SongData.h"

namespace {

// PenToKey treats any touch above this y as off the lane strip.
constexpr int32_t kStripTop = 302;
// Touches with x at or beyond this are off the screen.
constexpr int32_t kScreenWidth = 320;
// The two components the renderer may draw over the tree, indexed by RenderedComponent value; 165
// is also the solo meter's root viewport.
constexpr int32_t kRenderedEntries[2] = {5, 165};
constexpr int32_t kBackgroundAnimationEntry = 266;
constexpr int32_t kSoloRootEntry = 165;
constexpr int32_t kSoloFirstTextEntry = 169;
constexpr int32_t kStreakFirstAnimationEntry = 205;
constexpr int32_t kExtraParentEntry = 6;
constexpr int32_t kExtraViewportEntry = 284;
constexpr int32_t kSustainViewportEntry = 322;
constexpr int32_t kSustain3DEntry = 179;
constexpr int32_t kTrailsViewportEntry = 323;
constexpr int32_t kTrails3DEntry = 178;
// The overdrive meter: its ready animation, that animation's sequence, its length (an integer
// entry), the fill bar and the ready indicator; the fill bar's base and range widths.
constexpr int32_t kOverdriveReadyAnimationEntry = 157;
constexpr int32_t kOverdriveReadySequenceEntry = 158;
constexpr int32_t kOverdriveReadyLengthEntry = 159;
constexpr int32_t kOverdriveFillEntry = 160;
constexpr int32_t kOverdriveReadyIndicatorEntry = 161;
constexpr int16_t kOverdriveFillBaseWidth = 7;
constexpr int16_t kOverdriveFillRangeWidth = 306;
// Type tag passed to PackageEntries::OfType to read an integer entry.
constexpr int kInt32Type = 5;

// Puts a 3D view into its viewport while shown and takes it out otherwise.
void Place(Viewport3D* view, Viewport* parent, bool shown) {
    // A missing view or viewport leaves things as they are.
    if (view == nullptr || parent == nullptr) {
        return;
    }
    // The parent changes only when needed, and a view is taken out only while it sits in this
    // viewport, so repeating a call with the same state does nothing.
    if (shown && view->GetViewport() != parent) {
        view->SetViewport(parent);
    } else if (!shown && view->GetViewport() == parent) {
        view->SetViewport(nullptr);
    }
}

// Shared by every scene; holds at most 63 characters plus the terminating zero.
char gMachineVersion[64] = {};

// The settings' audio lag in ms, or 0 when there are no settings.
int32_t AudioLag() {
    const Settings* settings = Settings::Get();
    return settings != nullptr ? settings->GetAudioLagDeltaMs() : 0;
}

} // namespace

InstrumentsGameScene::InstrumentsGameScene(int32_t sceneId, PackageId packageId)
    : GameScene(sceneId, packageId) {
    // Chord handling is only turned on for guitar and bass; an invalid instrument changes neither
    // the chord flag nor the library's context.
    const int32_t instrument = GetLocalInstrument();
    if (TWTypes::IsValidInstrument(instrument)) {
        mChordsEnabled = instrument == TWTypes::kGuitar || instrument == TWTypes::kBass;
        if (GameLibrary* library = GameLibrary::Get()) {
            library->SetInstrumentGameSceneContext(instrument);
        }
    }
}

InstrumentsGameScene::~InstrumentsGameScene() = default;

void InstrumentsGameScene::SetMachineVersion(const char* machineVersion) {
    size_t i = 0;
    // Copies at most 63 characters, so a 70-character version keeps its first 63; a null pointer
    // leaves an empty string.
    for (; machineVersion != nullptr && machineVersion[i] != '\0' && i + 1 < sizeof gMachineVersion;
         ++i) {
        gMachineVersion[i] = machineVersion[i];
    }
    gMachineVersion[i] = '\0';
}

const char* InstrumentsGameScene::GetMachineVersion() {
    return gMachineVersion;
}

// --- Loading and the view ---

void InstrumentsGameScene::Load() {
    // An animator of its own is made only when none is set; mCameraIntro keeps it so Initialize
    // can give it the highway.
    if (GetIntroOutroAnimator() == nullptr) {
        mCameraIntro = new InstrumentsGameSceneIntroOutroAnimator();
        SetIntroOutroAnimator(mCameraIntro);
    }
    BaseScene::Load();
    GameScene::Load();
    mPlayline.Load();
}

bool InstrumentsGameScene::IsLoaded() const {
    if (!GameScene::IsLoaded()) {
        return false;
    }
    // Without a game library only the game scene's load counts; with one, the base scene and the
    // play line must also be loaded.
    return GameLibrary::Get() == nullptr || (BaseScene::IsLoaded() && mPlayline.IsLoaded());
}

bool InstrumentsGameScene::HasLoadFailed() const {
    // A load failure is reported only while a game library exists.
    return GameLibrary::Get() != nullptr && BaseScene::HasLoadFailed();
}

void InstrumentsGameScene::CreateView() {
    BaseScene::CreateView();
    GameScene::CreateView();
}

void InstrumentsGameScene::GetEntryPoints() {
    BaseScene::GetEntryPoints();
    GameScene::GetEntryPoints();
    Package* package = GetPackage();
    // Only bass on a device that MachineVersion counts as high end gets the animator's high-end
    // bass looks.
    const bool highEndBass = GetLocalInstrument() == TWTypes::kBass &&
                             MachineVersion::IsHighEndDevice(GetMachineVersion());
    mHighway.GetEntryPoints(package, highEndBass);
    mPlayline.GetEntryPoints(package);
    // The cast relies on the meter being the InstrumentsStreakMeter that CreateStreakMeter makes.
    if (auto* streak = static_cast<InstrumentsStreakMeter*>(GetStreakMeter())) {
        streak->SetEntryPoints(static_cast<int32_t>(kPackage), kStreakFirstAnimationEntry,
                               PackageEntries::As<Viewport>(package, 3),
                               PackageEntries::As<IndexedSprite>(package, 210),
                               PackageEntries::As<IndexedSprite>(package, 209));
        streak->SetSpecificEntryPoints(package);
    }
    mSoloMeter.SetEntryPoints(PackageEntries::As<Viewport>(package, kSoloRootEntry),
                              PackageEntries::As<TimeSystem>(package, 166),
                              PackageEntries::As<TimeSystem>(package, 167),
                              PackageEntries::As<TimeSystem>(package, 168),
                              static_cast<int32_t>(kPackage), kSoloFirstTextEntry);
    mLaneManager.GetEntryPoints(package, GetLocalInstrument() == TWTypes::kDrums);
    for (int32_t i = 0; i < 2; ++i) {
        mRendered[i] = PackageEntries::As<Component>(package, kRenderedEntries[i]);
    }
    auto viewport = [package](int32_t entry) {
        return PackageEntries::As<Viewport>(package, entry);
    };
    auto group = [package](int32_t entry) { return PackageEntries::As<GroupNode>(package, entry); };
    mOverdriveViewport = viewport(4);
    // The ready animation's length is an integer entry; when it is missing the meter gets 0.
    const auto* readyLength = static_cast<const int32_t*>(
        PackageEntries::OfType(package, kOverdriveReadyLengthEntry, kInt32Type));
    GetOverdriveMeterForUpdate().SetEntryPoints(
        mOverdriveViewport, PackageEntries::As<TimeSystem>(package, kOverdriveReadyAnimationEntry),
        PackageEntries::As<KeyFrameSequence>(package, kOverdriveReadySequenceEntry),
        readyLength != nullptr ? *readyLength : 0, viewport(kOverdriveFillEntry),
        PackageEntries::As<IndexedSprite>(package, kOverdriveReadyIndicatorEntry),
        kOverdriveFillBaseWidth, kOverdriveFillRangeWidth);
    mStreakViewport = viewport(3);
    mCrowdViewport = viewport(155);
    mScoreViewport = viewport(156);
    mBackgroundViewport = viewport(154);
    mMultiplierParent = group(319);
    mAnchorParent = group(320);
    mStarParent = group(321);
    mBackgroundAnimation = PackageEntries::As<TimeSystem>(package, kBackgroundAnimationEntry);
    mExtraViewport = viewport(kExtraViewportEntry);
    // The extra viewport is hung under entry 6's viewport only while both exist; Unload takes it
    // out again.
    if (Viewport* parent = viewport(kExtraParentEntry);
        parent != nullptr && mExtraViewport != nullptr) {
        mExtraViewport->SetViewport(parent);
    }
    mSustainViewport = viewport(kSustainViewportEntry);
    mSustain3D = PackageEntries::As<Viewport3D>(package, kSustain3DEntry);
    mTrailsViewport = viewport(kTrailsViewportEntry);
    mTrails3D = PackageEntries::As<Viewport3D>(package, kTrails3DEntry);
}

void InstrumentsGameScene::Initialize() {
    // The scene framework's part first: the soft keys (the clear one is the pause button) are
    // bound to the package's entries 1 and 2.
    BaseScene::Initialize();
    // The renderer fills the scene's view and holds the package's root.
    View* view = BaseScene::GetView();
    GameSceneRenderer* renderer = GameScene::GetView();
    if (view != nullptr && renderer != nullptr) {
        renderer->SetViewport(view);
        renderer->SetRect(0, 0, view->GetWidth(), view->GetHeight());
        view->SetPassThrough(false);
    }
    if (Viewport* root = GetRootComponent(); root != nullptr && renderer != nullptr) {
        root->SetViewport(renderer);
    }
    // One sustain-tick deadline per lane: set by gem hits in OnMsg and cleared in Reset.
    AllocateSustainTickDeadlines(kLaneCount);
    mHighway.Initialize(&GetEventSender());
    // Only an animator this scene made is given the highway; one set from outside is left as it
    // is.
    if (mCameraIntro != nullptr && mCameraIntro == GetIntroOutroAnimator()) {
        mCameraIntro->SetHighway(&mHighway);
    }
    mPlayline.Initialize();
    mSoloMeter.SetGameplayEventSender(&GetEventSender());
    mSoloMeter.SetGameSceneRenderingState(&GetRenderingState());
    // Worked out before the lanes are initialised, from the tempo map and the resume time.
    const int32_t delay = GetSynchronizationDelay();
    mLaneManager.Initialize(GetSongData(), kHitWindowMs);
    mLaneManager.SetGameplayEventSender(&GetEventSender());
    InitializeGameSceneRenderingInfo();
    // Neither is drawn over the tree until its owner asks: the intro animator while the intro
    // runs, the solo meter while it is shown.
    GetRenderingState().SetIsInvalidated(GameSceneRenderingState::kComponent0, false);
    GetRenderingState().SetIsInvalidated(GameSceneRenderingState::kComponent1, false);
    const int32_t introMs =
        GetIntroOutroAnimator() != nullptr ? GetIntroOutroAnimator()->GetIntroDurationMS() : 0;
    // The starting tempo is taken where the highway begins: with a resume point of 10000, a lag of
    // 50 and an intro of 3000, t0 is 6950; a result below zero becomes 0.
    int32_t t0 = 0;
    if (GetResumePoint() > 0) {
        t0 = GetResumePoint() - AudioLag() - introMs;
        t0 = t0 > 0 ? t0 : 0;
    }
    const float speed = GetSongData().GetBPS(t0).ToFloat();
    mHighway.InitHighwayAnim(speed, delay);
    mLaneManager.InitLanesAnim(speed, delay);
    GameScene::Initialize();
    mSoloMeter.Initialize();
    if (Settings* settings = Settings::Get()) {
        const float bps0 = GetSongData().GetBPS(0).ToFloat();
        // Rewrites the audio lag from the tempo at song start, after t0 above has used the
        // previous lag; with bps0 of 2 it becomes floor(30.45), that is 30.
        settings->SetAudioLagDeltaMs(
            static_cast<int32_t>(std::floor(66.8179931640625f - 18.1820068359375f * bps0)));
    }
    if (mBackgroundAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mBackgroundAnimation, 0);
    }
    SetIsGamePausable(true);
}

void InstrumentsGameScene::ReceiveFocus() {
    GameScene::ReceiveFocus();
    BaseScene::ReceiveFocus();
    // The scene's ticks come through its view.
    if (View* view = BaseScene::GetView(); view != nullptr && !mViewRegistered) {
        view->RegisterInGlobalTime();
        mViewRegistered = true;
    }
}

void InstrumentsGameScene::Unload() {
    mSoloMeter.Unload();
    // The fountains' particles go before the play line's viewport does.
    mPlayline.Unload();
    mHighway.Unload();
    mLaneManager.Unload();
    if (mBackgroundAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mBackgroundAnimation);
        mBackgroundAnimation = nullptr;
    }
    // Both views leave their viewports, so a later Place with the views shown starts from nothing.
    mSustainShown = false;
    mTrailsShown = false;
    Place(mSustain3D, mSustainViewport, false);
    Place(mTrails3D, mTrailsViewport, false);
    mSustain3D = nullptr;
    mTrails3D = nullptr;
    mSustainViewport = nullptr;
    mTrailsViewport = nullptr;
    if (mExtraViewport != nullptr) {
        mExtraViewport->SetViewport(nullptr);
        mExtraViewport = nullptr;
    }
    // Unregisters only what ReceiveFocus registered; the flag is cleared in any case so the next
    // focus registers again.
    if (View* view = BaseScene::GetView(); view != nullptr && mViewRegistered) {
        view->UnRegisterInGlobalTime();
    }
    mViewRegistered = false;
    if (GameSceneRenderer* renderer = GameScene::GetView()) {
        renderer->SetViewport(nullptr);
    }
    // Rendered components belong to the package, so they are dropped before the base scenes
    // release it.
    for (Component*& rendered : mRendered) {
        rendered = nullptr;
    }
    GameScene::Unload();
    BaseScene::Unload();
    // The package is released: none of its entries may be read until the next load takes them.
    mCrowdViewport = nullptr;
    mScoreViewport = nullptr;
    mStreakViewport = nullptr;
    mOverdriveViewport = nullptr;
    mBackgroundViewport = nullptr;
    mMultiplierParent = nullptr;
    mAnchorParent = nullptr;
    mStarParent = nullptr;
}

// --- Rendering and HUD anchors ---

bool InstrumentsGameScene::IsValidRenderingComponent(
    GameSceneRenderingState::RenderedComponent which) const {
    return which == GameSceneRenderingState::kComponent0 ||
           which == GameSceneRenderingState::kComponent1;
}

Component*
InstrumentsGameScene::GetRenderedComponent(GameSceneRenderingState::RenderedComponent which) const {
    // mRendered is indexed directly by the enum value, so component 0 is entry 5 and component 1
    // is entry 165.
    return IsValidRenderingComponent(which) ? mRendered[which] : nullptr;
}

void InstrumentsGameScene::ResetGeneralized3DAnchors() {
    Utilities::EmptyGroupNode(mMultiplierParent);
    Utilities::EmptyGroupNode(mAnchorParent);
}

StreakMeter* InstrumentsGameScene::CreateStreakMeter() {
    return new InstrumentsStreakMeter();
}

void InstrumentsGameScene::Reset() {
    // Every lane's deadline goes back to 0 before the parts reset.
    if (int32_t* deadlines = GetSustainTickDeadlines()) {
        for (int32_t i = 0; i < kLaneCount; ++i) {
            deadlines[i] = 0;
        }
    }
    mLaneManager.Reset();
    mHighway.Reset();
    mPlayline.Reset();
    GameScene::Reset();
}

bool InstrumentsGameScene::IsGamePausable() {
    return mLaneManager.IsGamePausable(GetSongData());
}

int32_t InstrumentsGameScene::GetOnResumeTime() {
    // A resume restarts at the start of the next gem the lane manager finds.
    return mLaneManager.GetNextGemStartTime(GetSongData());
}

void InstrumentsGameScene::OnResume() {
    mLaneManager.OnResume();
    // The message comes back through OnMsg, which reopens the solo highway and the solo meter at
    // the resume point.
    if (mLaneManager.ResumingInSolo(GetSongData())) {
        GetEventSender().SendMessage(TWTypes::kMsgSoloResumed, 0);
    }
}

void InstrumentsGameScene::OnSongOver(bool success) {
    if (mSoloMeter.IsActivated()) {
        mSoloMeter.OnSongOver();
    }
    // A finished song closes the solo highway as if no solo were being played.
    mHighway.UpdateSoloAnim(false);
    GameScene::OnSongOver(success);
}

void InstrumentsGameScene::OnSavior() {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    // The highway shows the rescue only when the live band can save the local player.
    if (band != nullptr && band->CanBeSavedLocal()) {
        mHighway.OnSaved();
    }
    GameScene::OnSavior();
}

void InstrumentsGameScene::OnFailed(int32_t instrument) {
    GameScene::OnFailed(instrument);
    // Another player's failure only goes to the game scene.
    if (instrument != GetLocalInstrument()) {
        return;
    }
    mHighway.OnOverdriveOver();
    ShowTrailsViewport(true);
    // The failure camera and the lane reset happen only in a live session whose crowd meter is
    // still alive.
    if (IsLiveSession() && GetCrowdMeter().IsAlive()) {
        mHighway.OnFailed();
        mLaneManager.Reset();
    }
}

// --- Synchronisation ---

int32_t InstrumentsGameScene::CalculateHighwayTempoTime(int32_t durationMs, float bps) {
    // Splits the duration into whole 4000 ms blocks and a rest, rounding bps*4000 once per block;
    // 9000 ms at 2 beats per second gives 2 blocks of 8000 plus 2000 for the remaining 1000 ms, so
    // 18000.
    const int32_t q = durationMs / 4000;
    const int32_t m = durationMs - 4000 * q;
    const int64_t whole = q > 0 ? static_cast<int64_t>(std::floor(bps * 4000.0f + 0.5f)) * q : 0;
    return static_cast<int32_t>(whole + static_cast<int64_t>(std::floor(bps * m + 0.5f)));
}

int32_t InstrumentsGameScene::GetSynchronizationDelay() {
    const SongData& chart = GetSongData();
    const TWArray<TempoEvent>& tempos = chart.GetTemposArray();
    const int32_t r = GetOnResumeTime();
    // The first tempo's beats per second; a chart without tempos gives 0.
    const float bps0 = tempos.GetCount() > 0 ? tempos[0]->GetBPM().ToFloat() / 60.0f : 0.0f;
    const int32_t intro =
        GetIntroOutroAnimator() != nullptr ? GetIntroOutroAnimator()->GetIntroDurationMS() : 0;
    int32_t s = 0;
    int32_t e = chart.GetHighwayAnimSyncTime();
    // The intro's length at the first tempo starts the sum, together with a fixed offset that
    // depends on that tempo.
    int64_t acc = static_cast<int64_t>(std::floor(bps0 * static_cast<float>(intro)));
    int64_t offset =
        static_cast<int64_t>(std::floor(bps0 * 18.3179931640625f - 63.444000244140625f));
    // On a resume the window ends at the next gem; when it starts after 0 (resume time minus intro
    // minus 3000 ms), the intro term is dropped and the offset becomes 35.
    if (r != 0) {
        e = r;
        s = r - intro - 3000;
        if (s > 0) {
            acc = 0;
            offset = 35;
        }
    }
    const int32_t n = tempos.GetCount();
    // With a single tempo the whole window is converted at that tempo.
    if (n == 1) {
        acc += CalculateHighwayTempoTime(e - s, bps0);
    }
    // Each tempo segment [a, b) adds the part of the window [s, e] it covers: a whole segment, the
    // part up to e (which then ends the loop), the part from s, or the window inside it; a segment
    // starting after e stops the loop.
    for (int32_t i = 0; n > 1 && i + 1 < n; ++i) {
        const int32_t a = tempos[i]->GetStartTime();
        const int32_t b = tempos[i + 1]->GetStartTime();
        const float bps = tempos[i]->GetBPM().ToFloat() / 60.0f;
        if (e >= b && e > a && s <= a) {
            acc += CalculateHighwayTempoTime(b - a, bps);
        } else if (a <= e && e < b && s <= a) {
            acc += CalculateHighwayTempoTime(e - a, bps);
            break;
        } else if (s <= b && b <= e && s > a) {
            acc += CalculateHighwayTempoTime(b - s, bps);
        } else if (s >= a && e <= b) {
            acc += CalculateHighwayTempoTime(e - s, bps);
        } else if (e < a) {
            break;
        }
    }
    const int64_t sum = acc + offset;
    // For a non-negative sum the result lies in 1 to 4000: 9500 gives 2500, and a multiple of 4000
    // gives 4000, not 0.
    return static_cast<int32_t>(4000 - sum % 4000);
}

void InstrumentsGameScene::ApplyTempoChange() {
    const SongData& chart = GetSongData();
    const int32_t now = GetPressSongTime();
    const float speed = chart.GetBPS(now).ToFloat();
    const float old = mHighway.GetAnimSpeed();
    // An exact float comparison: nothing is changed while the chart's speed equals the highway's.
    if (speed == old) {
        return;
    }
    // Time into the current tempo; when its start lies after now, the time since the resume is
    // used instead.
    int32_t since = now - chart.GetTempoStartTime(now);
    if (since < 0) {
        since = now - GetResumeSongTime();
    }
    const int32_t step = GetFrameStep();
    // The frame step is split at the change: with a step of 40 and since 15, 25 ms run at the old
    // speed and 15 at the new; since of 60 gives 0 and 40.
    const int32_t before = step - since > 0 ? step - since : 0;
    mLaneManager.AdjustAnimSpeed(old, before, speed, since < step ? since : step);
    const GameState state = GetGameState();
    // The lanes always get the split; the highway gets it only between kIntro and kResumeIntro and
    // otherwise just switches speed.
    if (state >= kIntro && state <= kResumeIntro) {
        mHighway.AdjustAnimSpeed(old, before, speed, since < step ? since : step);
    } else {
        mHighway.AdjustAnimSpeed(old, 0, speed, 0);
    }
}

// --- The frame ---

void InstrumentsGameScene::OnTime(int32_t total, int32_t dt) {
    GameScene::OnTime(total, dt);
    const SongData& chart = GetSongData();
    const int32_t now = GetPressSongTime();
    int32_t step = GetFrameStep();
    // The tempo change has already shared this frame's step out between old and new speed, so both
    // OnTime calls below get 0.
    if (chart.GetBPS(now).ToFloat() != mHighway.GetAnimSpeed()) {
        ApplyTempoChange();
        step = 0;
    }
    const GameState state = GetGameState();
    // The highway moves only between kIntro and kResumeIntro; in other states it is held.
    mHighway.OnTime(now, state >= kIntro && state <= kResumeIntro ? step : 0);
    mLaneManager.OnTime(now, step);
    if (!IsPaused()) {
        // Notes are judged with the real frame step; the flag tells the lanes whether the local
        // player is still playing.
        mLaneManager.Update(now, GetFrameStep(), chart, state != kLocalPlayerFailed,
                            GetOverdriveIntervalMonitor());
        // Once the lanes say the game can no longer be paused, the scene is marked so; nothing in
        // the frame sets it back.
        if (!mLaneManager.IsGamePausable(chart)) {
            SetIsGamePausable(false);
        }
        mHighway.UpdateSoloAnim(mLaneManager.IsSoloActive());
        // The solo meter waits until the song time passes the pause time.
        if (now > GetPauseTime()) {
            // The solo stays open until its last gem is judged, so that a late hit on it
            // still counts towards the bonus.
            mSoloMeter.Update(now, chart,
                              mLaneManager.IsSoloActive() ||
                                  mLaneManager.IsSoloGemUnjudged(chart, now));
        }
        // The trails view follows the highway's need, and stays while any sustain is held.
        ShowTrailsViewport(mHighway.MoveNotes3DSceneGraphRequired());
    }
    // The chord timer counts down from kChordWaitMs; -1 means no timer runs.
    if (mChordTimer > 0) {
        mChordTimer -= dt;
    }
    // A chord whose second key did not come in time counts as a miss on the first lane.
    if (mChordTimer != -1 && mChordTimer <= 0 && mPendingChordLane != -1) {
        ResolvePendingChordAsMiss();
    }
}

// --- Input ---

int32_t InstrumentsGameScene::PenToKey(int16_t x, int16_t y) const {
    // Only the strip's width and the area below kStripTop make keys; everything else gives -1.
    if (x < 0 || x >= kScreenWidth || y < kStripTop) {
        return -1;
    }
    const int32_t lane =
        static_cast<int32_t>(std::floor(static_cast<float>(x) * 0.0124969482421875f));
    // x up to 80 gives lane 0 and key 4, 81 to 160 key 8, 161 to 240 key 9, 241 to 319 key 10.
    return lane == 0 ? 4 : lane + 7;
}

void InstrumentsGameScene::ResolvePendingChordAsMiss() {
    mLaneManager.HitMiss(mPendingChordLane);
    mChordTimer = -1;
    mPendingChordLane = -1;
}

bool InstrumentsGameScene::OnKeyDown(int32_t key) {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    // A local player who has failed in a live session presses nothing.
    if (IsLiveSession() && band != nullptr && band->IsFailedLocal()) {
        return false;
    }
    if (GetGameState() != kPlaying) {
        return false;
    }
    const int32_t lane = TWUtils::GetLaneIndexFromKey(key);
    // Judged at the moment the press was made, not at the last frame.
    const int32_t now = GetPressSongTime();
    // A pending chord is decided by the next press: a lane key completes it with both lanes, any
    // other key turns it into a miss.
    if (mPendingChordLane != -1) {
        if (lane < 0) {
            ResolvePendingChordAsMiss();
            return false;
        }
        mLaneManager.HitChord(now, mPendingChordLane, lane, GetSongData(),
                              GetOverdriveIntervalMonitor());
        mChordTimer = -1;
        mPendingChordLane = -1;
        return true;
    }
    if (lane < 0) {
        return false;
    }
    // A press the lanes cannot play counts as a miss but is still taken.
    if (!mLaneManager.IsPlayable(now, lane)) {
        mLaneManager.HitMiss(lane);
        return true;
    }
    mPlayline.HitButton(lane);
    // When a chord is next, the first lane waits up to kChordWaitMs for the second key instead of
    // being hit alone.
    if (mChordsEnabled && mLaneManager.IsChordNext()) {
        mChordTimer = kChordWaitMs;
        mPendingChordLane = lane;
        return true;
    }
    mLaneManager.HitLane(now, lane, mSliding, GetSongData(), GetOverdriveIntervalMonitor());
    return true;
}

bool InstrumentsGameScene::OnKeyUp(int32_t key) {
    if (GetGameState() != kPlaying) {
        return GameScene::OnKeyUp(key);
    }
    // Releasing any key while a chord waits turns the chord into a miss.
    if (mPendingChordLane != -1) {
        ResolvePendingChordAsMiss();
    }
    const int32_t lane = TWUtils::GetLaneIndexFromKey(key);
    if (lane < 0) {
        return GameScene::OnKeyUp(key);
    }
    mPlayline.ReleaseButton(lane);
    // Releasing a lane that holds a note lets go of every lane and ends every sustain look.
    if (mLaneManager.HasActiveNote(lane)) {
        for (int32_t i = 0; i < kLaneCount; ++i) {
            mLaneManager.ReleaseLane(i);
            ToggleSustainedNote(i, false, false);
        }
    }
    return true;
}

bool InstrumentsGameScene::OnPenMove(Component* sender, int8_t touch, int16_t x, int16_t y) {
    const int32_t held = GetTouchKey(touch);
    const HitListener* hits = GetHitListener();
    // A slide needs chords, a streak of at least one hit and a held lane key; 0 and -1 mean no key
    // is held.
    if (mChordsEnabled && hits != nullptr && hits->GetCurrentConsecutiveHits() >= 1 && held != 0 &&
        held != -1) {
        const int32_t key = PenToKey(x, y);
        // Only a lane key is a slide: a finger drifting off the strip keeps its lane.
        if (key != held && TWUtils::GetLaneIndexFromKey(key) >= 0) {
            // The flag is set only around the re-press, so HitLane sees this press as a slide.
            mSliding = true;
            OnKeyUp(held);
            OnPenDown(sender, touch, x, y);
            mSliding = false;
            return true;
        }
    }
    return BaseScene::OnPenMove(sender, touch, x, y);
}

// --- Messages ---

int32_t InstrumentsGameScene::GemStart(int32_t noteParam) const {
    const SongData& chart = GetSongData();
    const int32_t index = LaneManager::GetNoteIndexFromParam(noteParam);
    // An index beyond the chart's gems gives a start time of 0.
    return index < chart.GetGemCount() ? chart.GetInstrumentGemEvent(index)->GetStartTime() : 0;
}

int32_t InstrumentsGameScene::OnMsg(Component* sender, int32_t id, int32_t param) {
    int32_t instrument = -1;
    // The message parameter carries the instrument and a value; the value gives the note and so
    // its lane.
    const int32_t value = Utilities::InstrumentUnmerge(param, instrument);
    const SongData& chart = GetSongData();
    const int32_t now = GetPressSongTime();
    OverdriveIntervalMonitor& monitor = GetOverdriveIntervalMonitor();
    HitListener* hits = GetHitListener();
    const int32_t local = GetLocalInstrument();
    const bool valid = TWTypes::IsValidInstrument(local);
    const auto localInstrument = static_cast<TWTypes::Instruments>(local);
    const int32_t lane = LaneManager::GetLaneIndexFromParam(value);
    int32_t* deadlines = GetSustainTickDeadlines();
    switch (id) {
    case TWTypes::kMsgGemHit: {
        const int32_t t = GemStart(value);
        monitor.MonitorIntervals(t, OverdriveIntervalMonitor::kGemHit);
        mSoloMeter.MonitorInterval(chart.GetSoloEvent(t), SoloMeter::kGemHit);
        mPlayline.ExplodeButton(lane, monitor.IsOverdriveIntervalValid(t));
        if (hits != nullptr && valid) {
            hits->Update(localInstrument, TWTypes::kHitGem);
        }
        if (deadlines != nullptr) {
            // A held gem scores a tick each time a 16th note passes: a gem at 1000 with 16ths of
            // 125 ms sets the deadline to 1125.
            deadlines[lane] = t + chart.Get16thNoteDuration(now);
        }
        break;
    }
    case TWTypes::kMsgSustainTick:
        ToggleSustainedNote(lane, true, monitor.IsOverdriveIntervalValid(GemStart(value)));
        // Only when the deadline has passed does it move on a 16th and count one tick, so a tick
        // at 1130 moves 1125 to 1250.
        if (deadlines != nullptr && deadlines[lane] < now) {
            deadlines[lane] += chart.Get16thNoteDuration(now);
            if (hits != nullptr && valid) {
                hits->Update(localInstrument, TWTypes::kSustainTick);
            }
        }
        break;
    case TWTypes::kMsgSustainEnded:
        ToggleSustainedNote(lane, false, false);
        break;
    case TWTypes::kMsgWrongTap:
        // A wrong tap lets go of every lane and breaks the overdrive phrase being watched.
        for (int32_t i = 0; i < kLaneCount; ++i) {
            mLaneManager.ReleaseLane(i);
            ToggleSustainedNote(i, false, false);
        }
        monitor.MonitorIntervals(now, OverdriveIntervalMonitor::kFailed);
        if (MediaPlayer* player = MediaPlayer::Get(); player != nullptr && valid) {
            player->PlaySoundFx(SoundId::GetMissedGemSoundId(local), false, false);
        }
        break;
    case TWTypes::kMsgGemPassed:
    case TWTypes::kMsgInvalidGem:
        // Both break the phrase, but only a gem that passed counts as a missed gem for the hit
        // listener.
        if (id == TWTypes::kMsgGemPassed && hits != nullptr && valid) {
            hits->Update(localInstrument, TWTypes::kMissedGem);
        }
        monitor.MonitorIntervals(GemStart(value), OverdriveIntervalMonitor::kGemMissed);
        break;
    case TWTypes::kMsgSustainReleasedEarly:
        MuteMusicVolume(SoundId::kSongPartTrack);
        break;
    case TWTypes::kMsgDangerEntered:
        mHighway.OnDanger();
        break;
    case TWTypes::kMsgDangerLeft:
        mHighway.OnExitDanger();
        break;
    case TWTypes::kMsgMultiplierIncreased:
    case TWTypes::kMsgMultiplierRestored:
        // The bass groove starts only when the base multiplier goes above 4.
        if (hits != nullptr && hits->GetBaseMultiplier() > 4) {
            mHighway.OnBaseGroove();
            ShowTrailsViewport(true);
            SetBassGroove(true);
        }
        break;
    case TWTypes::kMsgStreakMeterReset:
    case TWTypes::kMsgMultiplierReset:
        mHighway.OnExitBaseGroove();
        ShowTrailsViewport(true);
        SetBassGroove(false);
        break;
    case TWTypes::kMsgOverdriveResumed:
        mHighway.OnOverdriveActivated();
        ShowTrailsViewport(true);
        break;
    case TWTypes::kMsgOverdriveActivated:
        // Compares the whole message parameter with the local instrument, unlike overdrive over,
        // which compares the unmerged instrument.
        if (param == local) {
            mHighway.OnOverdriveActivated();
            ShowTrailsViewport(true);
        }
        break;
    case TWTypes::kMsgSoloResumed:
        mHighway.SoloHighwayOnResume();
        mSoloMeter.OnResume(GetResumePoint(), chart);
        break;
    case TWTypes::kMsgOverdriveIncreased:
        // Gaining overdrive flashes the lanes only while overdrive is not already active.
        if (!GetOverdriveMeter().IsActivated()) {
            mHighway.OnOverdriveAccumulated();
            ShowTrailsViewport(true);
        }
        break;
    case TWTypes::kMsgOverdriveOver:
        if (instrument == local) {
            mHighway.OnOverdriveOver();
            ShowTrailsViewport(true);
        }
        break;
    case TWTypes::kMsgPhraseBroken:
        mLaneManager.OnOverdriveIntervalFailed(param);
        break;
    case TWTypes::kMsgSoloOver:
        if (instrument == local && hits != nullptr && valid) {
            hits->OnSoloOver(localInstrument, value);
        }
        break;
    default:
        break;
    }
    // Every message, handled or not, goes on to the game scene.
    return GameScene::OnMsg(sender, id, param);
}

// --- Sustain and trail looks ---

// The play line shows the held sustain; the scene keeps whether the held-sustain effect and
// the moving trails are shown.
void InstrumentsGameScene::ToggleSustainedNote(int32_t lane, bool on, bool overdrive) {
    mPlayline.ToggleSustainedNote(lane, on, overdrive);
    // Turning a lane on always shows the effect; turning one off keeps it only while some lane
    // still holds a note.
    if (on) {
        mSustainShown = true;
    } else {
        bool anyHeld = false;
        for (int32_t i = 0; i < kLaneCount; ++i) {
            anyHeld = anyHeld || mLaneManager.HasActiveNote(i);
        }
        mSustainShown = anyHeld && mSustainShown;
    }
    Place(mSustain3D, mSustainViewport, mSustainShown);
}

void InstrumentsGameScene::ShowTrailsViewport(bool show) {
    // Trails show when asked, and also while at least one sustain note is active.
    mTrailsShown = show || mLaneManager.GetActiveSustainNotesCount() >= 1;
    Place(mTrails3D, mTrailsViewport, mTrailsShown);
}
