/*
 * Implements the vocal game scene on top of both BaseScene and GameScene, calling each base's step
 * in a fixed order for loading, views, entry points, initialisation, focus and unloading. Pens
 * become band keys through PenToKey, and keys become vocal tracks through KeyToTrack; presses and
 * releases go to the elements manager and the pitch line. OnMsg unpacks each gameplay message's
 * parameter and routes it to the elements, pitch line, carpet, streak banner, hit listener or
 * overdrive interval monitor. Every message except the pitch-line context change then goes on to
 * GameScene. A per-track array of sustain-tick deadlines is allocated in Initialize and zeroed in
 * Reset, and is shared by the element-message handling and GetNextTickTime. Initialize nests the
 * package root in the game renderer and the renderer in the view; the destructor, DeleteView and
 * Unload detach them again.
 */
#include "gameplay/vocals/VocalGameScene.h"

#include "framework/Controller.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "gameplay/GameSceneRenderer.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/HitListener.h"
#include "gameplay/hud/VocalStreakMeter.h"
#include "gameplay/vocals/VocalGameSceneIntroOutroAnimator.h"
#include "graphics/Node.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/MediaPlayer.h"

namespace {

// Scene package entries.
constexpr int32_t kStreakBoxEntry = 4;
constexpr int32_t kStreakFirstAnimationEntry = 8;
constexpr int32_t kStreakWheelEntry = 17;
constexpr int32_t kStreakBoxSpriteEntry = 18;
constexpr int32_t kAnimatedBackgroundEntry = 6;
constexpr int32_t kCrowdMeterEntry = 7;
constexpr int32_t kScoreEntry = 26;
constexpr int32_t kOverdriveMeterEntry = 27;
// The overdrive meter's ready animation, its sequence, its length (an integer entry), the fill
// bar and the ready indicator, and the fill bar's base and range widths.
constexpr int32_t kOverdriveReadyAnimationEntry = 28;
constexpr int32_t kOverdriveReadySequenceEntry = 29;
constexpr int32_t kOverdriveReadyLengthEntry = 30;
constexpr int32_t kOverdriveFillEntry = 31;
constexpr int32_t kOverdriveReadyIndicatorEntry = 32;
constexpr int16_t kOverdriveFillBaseWidth = 124;
constexpr int16_t kOverdriveFillRangeWidth = 190;
constexpr int kInt32Type = 5;
constexpr int32_t kSavedAnimationEntry = 37;
constexpr int32_t kFailedAnimationEntry = 44;
constexpr int32_t kStarRatingEntry = 45;
constexpr int32_t kBandMultiplierEntry = 46;
constexpr int32_t kUnisonBonusEntry = 47;
constexpr int32_t kSavedBandmatesEntry = 48;

// The key of each band from the bottom.
constexpr int32_t kBandKeys[4] = {9, 12, 15, 18};

// Casts a raw instrument id to the enum with no check; every caller here first tests
// TWTypes::IsValidInstrument through validInstrument.
TWTypes::Instruments AsInstrument(int32_t instrument) {
    return static_cast<TWTypes::Instruments>(instrument);
}

} // namespace

VocalGameScene::VocalGameScene(int32_t sceneId, PackageId packageId)
    : GameScene(sceneId, packageId) {}

VocalGameScene::~VocalGameScene() {
    // The package's root sits in the renderer, the renderer in the view: each leaves its
    // parent before the game scene deletes the renderer and the base scene the view.
    if (Viewport* root = GetRootComponent()) {
        root->SetViewport(nullptr);
    }
    if (GameSceneRenderer* renderer = GameScene::GetView()) {
        renderer->SetViewport(nullptr);
    }
}

// Typed lookup of an entry in this scene's own package; the package getters and GetEntryPoints
// pass on whatever PackageEntries::As returns.
template <class T> T* VocalGameScene::Entry(int32_t index) const {
    return PackageEntries::As<T>(GetPackage(), index);
}

// --- Input ---

int32_t VocalGameScene::PenToKey(int16_t x, int16_t y) const {
    // Outside the band rectangle, ends included, the result is -1; the y test also keeps band
    // below between 0 and 4.
    if (x < 0 || x > kTouchRight || y < kTouchTop || y > kTouchBottom) {
        return -1;
    }
    // Bands count up from the bottom over a 247-pixel height: y = 475 gives 0 (key 9), y = 400
    // gives 300/247 = 1 (key 12), y = 300 gives 700/247 = 2 (key 15), y = 229 gives 3; only y =
    // 228 reaches 4, clamped to 3 (key 18).
    const int32_t band = (kTouchBottom - y) * 4 / (kTouchBottom - kTouchTop);
    return kBandKeys[band < 3 ? band : 3];
}

int32_t VocalGameScene::KeyToTrack(int32_t key) {
    if (key >= 8 && key <= 16) {
        // Integer division groups keys in threes: key 12 gives (12 - 8) / 3 = 1, track 125. Key 17
        // falls through to -1, and every key PenToKey yields has a track.
        return 124 + (key - 8) / 3;
    }
    return key == 18 ? 127 : -1;
}

bool VocalGameScene::OnKeyDown(int32_t key) {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    // A locally failed player in a live band gets no judging at all, not even a miss; releases in
    // OnKeyUp still go through.
    if (IsLiveSession() && band != nullptr && band->IsFailedLocal()) {
        return false;
    }
    const int32_t track = KeyToTrack(key);
    if (GetGameState() == kPlaying && track != -1) {
        if (mElements.OnTrackHit(track)) {
            mPitchLine.OnNoteHit(track);
        } else {
            mPitchLine.OnNoteMissed(track);
        }
    }
    // Not consumed: the pen also reaches the scene framework's pen handling.
    return false;
}

bool VocalGameScene::OnKeyUp(int32_t key) {
    // Releases are also passed on in kLocalPlayerFailed, where presses are ignored; a key outside
    // the bands reaches both objects as track -1.
    if (GetGameState() == kPlaying || GetGameState() == kLocalPlayerFailed) {
        const int32_t track = KeyToTrack(key);
        mPitchLine.OnTrackReleased(track);
        mElements.OnTrackReleased(track);
    }
    return GameScene::OnKeyUp(key);
}

// --- Messages ---

int32_t VocalGameScene::GetNextTickTime(int32_t track) const {
    const int32_t* ticks = GetSustainTickDeadlines();
    // Returns 0 when no deadline array has been allocated or the track is outside 0 to 3.
    return ticks != nullptr && track >= 0 && track < kTrackCount ? ticks[track] : 0;
}

void VocalGameScene::OnElementMessage(int32_t id, int32_t index, int32_t instrument) {
    const int32_t track = mElements.GetVoiceElementTargetTrack(index);
    const int32_t start = mElements.GetVoiceElementStartTime(index);
    int32_t* ticks = GetSustainTickDeadlines();
    // The element's target track is turned into its slot of the deadline array; with no array,
    // tick stays null and every deadline step below is skipped.
    int32_t* tick =
        ticks != nullptr ? &ticks[PitchLine::ConvertMidiVoiceTrackToArrayIdx(track)] : nullptr;
    HitListener* hits = GetHitListener();
    // Hit-listener updates need both a listener and a valid instrument, since the instrument is
    // whatever the message parameter carried.
    const bool validInstrument = hits != nullptr && TWTypes::IsValidInstrument(instrument);
    const int32_t now = GetSongTime();
    switch (id) {
    case TWTypes::kMsgGemHit:
        if (validInstrument) {
            hits->Update(AsInstrument(instrument), TWTypes::kHitGem);
        }
        // A hit opens the sustain: with start 10000 and sixteenths of 125 ms, the first tick may
        // count after 10125.
        if (tick != nullptr) {
            *tick = start + GetSongData().Get16thNoteDuration(now);
        }
        // The monitor is given the element's start time, not the current song time.
        GetOverdriveIntervalMonitor().MonitorIntervals(start, OverdriveIntervalMonitor::kGemHit);
        if (mElements.IsVoiceElementSustainable(index)) {
            mPitchLine.OnSustainedNoteStart(track, mElements.IsVoiceElementOverdrive(index));
        }
        break;
    case TWTypes::kMsgSustainTick:
        // At most one tick per sixteenth, however often the message comes.
        if (tick != nullptr && now > *tick) {
            *tick += GetSongData().Get16thNoteDuration(now);
            // The deadline grows from its old value, not from now: with deadline 10125 and 125 ms
            // sixteenths, a message at 10130 counts and moves it to 10250, and one at 10200 is
            // ignored.
            if (validInstrument) {
                hits->Update(AsInstrument(instrument), TWTypes::kSustainTick);
            }
        }
        break;
    case TWTypes::kMsgGemPassed:
        if (validInstrument) {
            hits->Update(AsInstrument(instrument), TWTypes::kMissedGem);
        }
        GetOverdriveIntervalMonitor().MonitorIntervals(start, OverdriveIntervalMonitor::kGemMissed);
        break;
    case TWTypes::kMsgVocalSustainCompleted:
        mPitchLine.OnSustainedNoteCompleted(track);
        break;
    case TWTypes::kMsgVocalElementSkipped:
        // A skipped element counts as a miss for overdrive intervals only; the hit listener is not
        // told.
        GetOverdriveIntervalMonitor().MonitorIntervals(start, OverdriveIntervalMonitor::kGemMissed);
        break;
    default:
        break;
    }
}

int32_t VocalGameScene::OnMsg(Component* sender, int32_t id, int32_t param) {
    int32_t instrument = -1;
    // The value part is returned (an element index for element messages) and the instrument part
    // written into instrument.
    const int32_t value = Utilities::InstrumentUnmerge(param, instrument);
    const int32_t local = GameplayContext::GetLocalInstrument();
    switch (id) {
    case TWTypes::kMsgGemHit:
    case TWTypes::kMsgSustainTick:
    case TWTypes::kMsgGemPassed:
    case TWTypes::kMsgVocalSustainCompleted:
    case TWTypes::kMsgVocalElementSkipped:
        OnElementMessage(id, value, instrument);
        break;
    case TWTypes::kMsgWrongTap:
        // A wrong tap is recorded as a failed interval at the current song time, and plays the
        // vocal missed-gem sound when a media player exists.
        GetOverdriveIntervalMonitor().MonitorIntervals(GetSongTime(),
                                                       OverdriveIntervalMonitor::kFailed);
        if (MediaPlayer* player = MediaPlayer::Get()) {
            player->PlaySoundFx(SoundId::GetMissedGemSoundId(TWTypes::kVocals), false, false);
        }
        break;
    case TWTypes::kMsgDangerEntered:
        mCarpet.OnDanger();
        break;
    case TWTypes::kMsgDangerLeft:
        mCarpet.OnExitDanger();
        break;
    case TWTypes::kMsgMultiplierIncreased:
    case TWTypes::kMsgMaxMultiplierReached:
        if (const HitListener* hits = GetHitListener()) {
            // Both multiplier messages hand the banner the current run of consecutive hits; with
            // no hit listener the banner is not updated.
            mBanner.OnStreakMeterChangedEvent(hits->GetCurrentConsecutiveHits());
        }
        break;
    case TWTypes::kMsgStreakMeterReset:
    case TWTypes::kMsgMultiplierReset:
        mBanner.OnStreakMeterResetEvent();
        break;
    case TWTypes::kMsgOverdriveResumed:
    case TWTypes::kMsgOverdriveActivated:
        // The parameter is the plain instrument.
        if (param == local) {
            // Only the local instrument's overdrive changes the carpet; separators are hidden for
            // its whole length.
            mCarpet.OnOverdriveStart();
            mCarpet.ShowPitchlineSeparators(false);
        }
        break;
    case TWTypes::kMsgOverdriveOver:
        if (instrument == local) {
            mCarpet.OnOverdriveEnd();
            // Separators come back unless the pitch line is in clap context, matching what a
            // context change would show.
            mCarpet.ShowPitchlineSeparators(mPitchLine.GetPitchLineContext() != PitchLine::kClaps);
        }
        break;
    case TWTypes::kMsgPhraseBroken:
        mElements.OnOverdriveIntervalFailed(param);
        break;
    case TWTypes::kMsgPitchLineContextChanged:
        // A parameter of 1 selects claps and any other value selects cues; separators are shown
        // only for cues, and the overdrive detector is then updated.
        mPitchLine.SetPitchLineContext(param == 1 ? PitchLine::kClaps : PitchLine::kCues);
        mCarpet.ShowPitchlineSeparators(param != 1);
        UpdateOverdriveDetector();
        // Returning here keeps this message from GameScene::OnMsg; every other message, handled
        // above or not, falls through to it.
        return 1;
    default:
        break;
    }
    return GameScene::OnMsg(sender, id, param);
}

// --- The frame ---

void VocalGameScene::OnTime(int32_t total, int32_t dt) {
    GameScene::OnTime(total, dt);
    if (IsPaused()) {
        return;
    }
    mElements.Update(GetSongTime(), GetSongData());
    // This only ever clears the flag; in this scene it is set back to true only by Initialize.
    if (!mElements.IsGamePausable()) {
        SetIsGamePausable(false);
    }
}

// --- Lifecycle ---

void VocalGameScene::Load() {
    BaseScene::Load();
    GameScene::Load();
    SetIntroOutroAnimator(new VocalGameSceneIntroOutroAnimator());
}

bool VocalGameScene::IsLoaded() const {
    if (!GameScene::IsLoaded()) {
        return false;
    }
    // Without a game library (the scene run on its own) there is no package to wait for.
    return GameLibrary::Get() == nullptr || BaseScene::IsLoaded();
}

void VocalGameScene::CreateView() {
    // GameScene makes the renderer before BaseScene makes the view; Initialize later nests one
    // inside the other.
    GameScene::CreateView();
    BaseScene::CreateView();
}

void VocalGameScene::DeleteView() {
    // The renderer belongs to the game scene: it leaves the view before the view is released.
    if (GameSceneRenderer* renderer = GameScene::GetView()) {
        renderer->SetViewport(nullptr);
    }
    BaseScene::DeleteView();
}

void VocalGameScene::GetEntryPoints() {
    BaseScene::GetEntryPoints();
    GameScene::GetEntryPoints();
    // The cast holds because CreateStreakMeter makes a VocalStreakMeter; a null meter skips its
    // setup.
    if (auto* streak = static_cast<VocalStreakMeter*>(GetStreakMeter())) {
        streak->SetEntryPoints(static_cast<int32_t>(kPackage), kStreakFirstAnimationEntry,
                               Entry<Viewport>(kStreakBoxEntry),
                               Entry<IndexedSprite>(kStreakBoxSpriteEntry),
                               Entry<IndexedSprite>(kStreakWheelEntry));
        streak->SetSpecificEntryPoints(GetPackage());
    }
    mPitchLine.GetEntryPoints();
    mCarpet.GetEntryPoints();
    mElements.GetEntryPoints(GetPackage());
    mBanner.GetEntryPoints();
    // The ready length is read as an integer entry and passed as 0 when the entry is missing.
    const auto* readyLength = static_cast<const int32_t*>(
        PackageEntries::OfType(GetPackage(), kOverdriveReadyLengthEntry, kInt32Type));
    GetOverdriveMeterForUpdate().SetEntryPoints(
        Entry<Viewport>(kOverdriveMeterEntry), Entry<TimeSystem>(kOverdriveReadyAnimationEntry),
        Entry<KeyFrameSequence>(kOverdriveReadySequenceEntry),
        readyLength != nullptr ? *readyLength : 0, Entry<Viewport>(kOverdriveFillEntry),
        Entry<IndexedSprite>(kOverdriveReadyIndicatorEntry), kOverdriveFillBaseWidth,
        kOverdriveFillRangeWidth);
    // The failed and saved sequences are kept for OnFailed and OnSavior and cleared again in
    // Unload.
    mFailedAnimation = Entry<TimerSequence>(kFailedAnimationEntry);
    mSavedAnimation = Entry<TimerSequence>(kSavedAnimationEntry);
}

void VocalGameScene::Initialize() {
    mPitchLine.Initialize();
    mCarpet.Initialize();
    mElements.SetGameplayEventSender(&GetEventSender());
    mBanner.Initialize();
    // One deadline per band track; the array is read by OnElementMessage and GetNextTickTime and
    // zeroed by Reset.
    AllocateSustainTickDeadlines(kTrackCount);
    mElements.Initialize(GetSongData());
    // The scene framework's part: the root of the package in the view, the soft keys.
    BaseScene::Initialize();
    GameScene::Initialize();
    mElements.UpdateContext();
    InitializeGameSceneRenderingInfo();
    SetIsGamePausable(true);
    // The root is drawn by the game scene's renderer, which fills the view.
    GameSceneRenderer* renderer = GameScene::GetView();
    View* view = BaseScene::GetView();
    // Nesting needs both objects; if either is missing, the root stays outside the renderer and
    // the renderer outside the view.
    if (renderer != nullptr && view != nullptr) {
        renderer->SetRect(0, 0, view->GetWidth(), view->GetHeight());
        renderer->SetPassThrough(true);
        renderer->SetViewport(view);
        if (Viewport* root = GetRootComponent()) {
            root->SetViewport(renderer);
        }
    }
}

void VocalGameScene::ReceiveFocus() {
    GameScene::ReceiveFocus();
    BaseScene::ReceiveFocus();
    // The scene's ticks come through its view.
    if (View* view = BaseScene::GetView(); view != nullptr && !mViewRegistered) {
        // mViewRegistered keeps repeated focus from registering the view twice; Unload undoes the
        // registration.
        view->RegisterInGlobalTime();
        mViewRegistered = true;
    }
}

void VocalGameScene::Unload() {
    mPitchLine.Unload();
    mCarpet.Unload();
    mElements.Unload();
    mBanner.Unload();
    // Looping over the members' addresses lets each pointer be stopped and cleared in place.
    for (TimerSequence** animation : {&mFailedAnimation, &mSavedAnimation}) {
        if (*animation != nullptr) {
            Utilities::StopAnimationTimeSystem(**animation);
            *animation = nullptr;
        }
    }
    if (View* view = BaseScene::GetView(); view != nullptr && mViewRegistered) {
        view->UnRegisterInGlobalTime();
    }
    // The flag is cleared even when the view is already gone, so a later ReceiveFocus registers
    // afresh.
    mViewRegistered = false;
    GameScene::Unload();
    if (GameSceneRenderer* renderer = GameScene::GetView()) {
        renderer->SetViewport(nullptr);
    }
    BaseScene::Unload();
}

void VocalGameScene::Reset() {
    if (int32_t* ticks = GetSustainTickDeadlines()) {
        for (int32_t i = 0; i < kTrackCount; ++i) {
            ticks[i] = 0;
        }
    }
    mElements.Reset();
    GameScene::Reset();
}

// --- Play, failure and saving ---

void VocalGameScene::StartGamePlay() {
    GameScene::StartGamePlay();
    mPitchLine.StartGamePlay();
}

void VocalGameScene::OnSongOver(bool success) {
    GameScene::OnSongOver(success);
    mPitchLine.OnSongOver();
    mCarpet.OnSongOver();
}

void VocalGameScene::OnFailed(int32_t instrument) {
    GameScene::OnFailed(instrument);
    // GameScene::OnFailed runs for every failure; the vocal reaction follows only in a live
    // session with the crowd meter still alive, when the failing instrument is the local one.
    if (!IsLiveSession() || !GetCrowdMeter().IsAlive() ||
        instrument != GameplayContext::GetLocalInstrument()) {
        return;
    }
    // Elements are hidden, the carpet's overdrive and fade are cut short, held tracks are
    // released, and the failed sequence replaces the saved one from time 0.
    mElements.HideElements();
    mCarpet.Reset();
    mPitchLine.ReleaseAllTracks();
    if (mSavedAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mSavedAnimation);
    }
    if (mFailedAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mFailedAnimation, 0);
    }
}

void VocalGameScene::OnSavior() {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    // Only a band that can save the local player swaps the failed sequence for the saved one and
    // shows the elements again from kSavedRecoveryMs past now; GameScene::OnSavior runs either
    // way.
    if (band != nullptr && band->CanBeSavedLocal()) {
        if (mFailedAnimation != nullptr) {
            Utilities::StopAnimationTimeSystem(*mFailedAnimation);
        }
        if (mSavedAnimation != nullptr) {
            Utilities::StartAnimationTimeSystem(*mSavedAnimation, 0);
        }
        mElements.ShowElements(GetSongTime() + kSavedRecoveryMs, GetSongData(), false);
    }
    GameScene::OnSavior();
}

void VocalGameScene::OnPause() {
    mElements.OnPause(GetOverdriveIntervalMonitor(), GetHitListener(), GetSongTime());
}

void VocalGameScene::OnResume() {
    mElements.OnResume(GetSongData(), GetOverdriveIntervalMonitor());
}

int32_t VocalGameScene::GetOnResumeTime() {
    return mElements.GetNextGemStartTime();
}

bool VocalGameScene::IsGamePausable() {
    return mElements.IsGamePausable();
}

StreakMeter* VocalGameScene::CreateStreakMeter() {
    return new VocalStreakMeter();
}

// --- The package's objects ---

bool VocalGameScene::IsValidRenderingComponent(
    GameSceneRenderingState::RenderedComponent which) const {
    // Only components 0 and 1 index the two-entry table, and both entries are -1, so this returns
    // false for each and GetRenderedComponent gives null.
    return (which == GameSceneRenderingState::kComponent0 ||
            which == GameSceneRenderingState::kComponent1) &&
           kRenderedComponentEntryPoints[which] >= 0;
}

Component*
VocalGameScene::GetRenderedComponent(GameSceneRenderingState::RenderedComponent which) const {
    return IsValidRenderingComponent(which) ? Entry<Component>(kRenderedComponentEntryPoints[which])
                                            : nullptr;
}

Viewport* VocalGameScene::GetCrowdMeterViewport() const {
    return Entry<Viewport>(kCrowdMeterEntry);
}

GroupNode* VocalGameScene::GetBandScoreMultiplierParentSceneGraph() const {
    return Entry<GroupNode>(kBandMultiplierEntry);
}

Component* VocalGameScene::GetAnimatedBackgroundViewport() const {
    return Entry<Viewport>(kAnimatedBackgroundEntry);
}

Viewport* VocalGameScene::GetStreakMeterBoxViewport() const {
    return Entry<Viewport>(kStreakBoxEntry);
}

Viewport* VocalGameScene::GetScoreViewport() const {
    return Entry<Viewport>(kScoreEntry);
}

GroupNode* VocalGameScene::GetStarRatingParentSceneGraph() const {
    return Entry<GroupNode>(kStarRatingEntry);
}

Viewport* VocalGameScene::GetOverdriveMeterViewport() const {
    return Entry<Viewport>(kOverdriveMeterEntry);
}

GroupNode* VocalGameScene::GetUnisonBonusParentSceneGraph() const {
    return Entry<GroupNode>(kUnisonBonusEntry);
}

GroupNode* VocalGameScene::GetSavedFailedBandmatesParentSceneGraph() const {
    return Entry<GroupNode>(kSavedBandmatesEntry);
}

GroupNode* VocalGameScene::GetOverdriveTutorialParentSceneGraph() const {
    return Entry<GroupNode>(kSavedBandmatesEntry);
}

// Clears the children of the star-rating and band-multiplier group nodes.
void VocalGameScene::ResetGeneralized3DAnchors() {
    Utilities::EmptyGroupNode(GetStarRatingParentSceneGraph());
    Utilities::EmptyGroupNode(GetBandScoreMultiplierParentSceneGraph());
}
