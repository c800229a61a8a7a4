/*
 * Runs one song of play. The constructor reads the session's song, instrument and difficulty and
 * builds the note chart and the hit listener; Load takes the tracks and sound packages and rewinds
 * the channels, IsLoaded waits for them, Initialize wires the HUD parts and sets the game state,
 * and ReceiveFocus starts the intro. Each tick (OnTime) moves the state on — waiting for a live
 * band's countdown, the intro, play — fades the music in, keeps the song clock on the heard part
 * track, and ends the song once its time passes the chart's duration. Gameplay messages (OnMsg)
 * feed the crowd, score, streak, star, unison and overdrive parts, and OnSongOver writes the
 * scores and issues the result command once. Unload gives back what Load and Initialize took.
 */
#include "gameplay/GameScene.h"

#include "audio/SoundChannel.h"
#include "audio/SoundChannelGroup.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/String.h"
#include "game/CheatActivationController.h"
#include "game/CheatContainer.h"
#include "game/Cheats.h"
#include "game/CommandHandler.h"
#include "game/CommandIds.h"
#include "game/FileManager.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "game/TWNetworkGameState.h"
#include "game/TWUtils.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "game/widgets/Hourglass.h"
#include "gameplay/GameSceneRenderer.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/HitListener.h"
#include "gameplay/HitListenerFactory.h"
#include "gameplay/SongDataScoreChart.h"
#include "gameplay/hud/IntroOutroAnimator.h"
#include "gameplay/hud/StreakMeter.h"
#include "graphics/Selection.h"
#include "songs/GameLibrary.h"
#include "songs/MediaPlayer.h"
#include "songs/MetaPackage.h"
#include "songs/MidiDecoder.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/TWSession.h"

namespace {

// The autoplay cheat while it is on, else null.
AutoPlayCheat* ActiveAutoPlay() {
    CheatContainer* cheats = CheatContainer::Get();
    Cheat* cheat = cheats != nullptr ? cheats->GetCheat(Cheat::kAutoPlay) : nullptr;
    auto* autoplay = dynamic_cast<AutoPlayCheat*>(cheat);
    return autoplay != nullptr && autoplay->IsActivated() ? autoplay : nullptr;
}

// No settings means no correction: 0 ms.
int32_t AudioLag() {
    const Settings* settings = Settings::Get();
    return settings != nullptr ? settings->GetAudioLagDeltaMs() : 0;
}

// The music volume remembered when the song started (-1: none).
int32_t SavedMusicVolume() {
    const Settings* settings = Settings::Get();
    return settings != nullptr ? settings->GetMusicVolumeSavedPoint() : Settings::kNoSavedPoint;
}

void PlaySound(SoundId::Id id) {
    MediaPlayer* player = MediaPlayer::Get();
    if (player != nullptr) {
        player->PlaySoundFx(id, false);
    }
}

void StopAllMusicAndSounds() {
    MediaPlayer* player = MediaPlayer::Get();
    if (player != nullptr) {
        player->StopMusic(false);
        player->StopSoundFx(false);
    }
}

// x x 100 / total, 0 when there is no total.
int32_t Percent(int64_t part, int64_t total) {
    // The product is taken in 64 bits before dividing. Example: Percent(45, 60) is 75; a negative
    // part gives a negative percent, which callers clamp where needed.
    return total > 0 ? static_cast<int32_t>(part * 100 / total) : 0;
}

bool IsPackageLoaded(const MetaPackage* handle) {
    return handle != nullptr && handle->GetPackage() != nullptr;
}

// Session types outside the list give -1, and LogStartEvents then logs no mode.
int32_t StartModeOf(int32_t sessionType) {
    switch (sessionType) {
    case TWTypes::kQuickPlay:
        return TarnwickEventsTracker::kQuickPlayMode;
    case TWTypes::kCircuit:
        return TarnwickEventsTracker::kSoloTourMode;
    case TWTypes::kOpenJam:
    case TWTypes::kInvite:
    case TWTypes::kPrivateParty:
        return TarnwickEventsTracker::kOnlinePlayMode;
    case TWTypes::kMultiplayerLive:
        return TarnwickEventsTracker::kLiveMultiplayerMode;
    default:
        return -1;
    }
}

} // namespace

// The order matters: the session gives the song id before the song is looked up, the song data is
// set up for the instrument and difficulty before the MIDI targets are built into it, and the base
// score is read from the finished chart.
GameScene::GameScene(int32_t sceneId, PackageId packageId)
    : BaseScene(sceneId, packageId), mOverdriveDetector(this) {
    mLive = GameplayContext::IsLiveSession();
    // Value-initialised, so every touch starts with key 0, meaning no key held.
    mTouchKeys = new int32_t[kTouchKeyCount]();
    AddFlags(kGameScene);

    const TWSession* session = GameplayContext::GetSession();
    if (session != nullptr) {
        mSongId = session->GetSongId();
        mInstrument = session->GetInstrumentLocal();
        mDifficulty = session->GetDifficultyLocal();
    }
    const SongManager* songs = SongManager::Get();
    mSong = songs != nullptr ? songs->GetSong(mSongId) : nullptr;

    mSongData.SetupSongData(mInstrument, mDifficulty);
    if (mSong != nullptr && mSong->GetMidiBuffer() != nullptr) {
        MidiDecoder::BuildTargets(mSong->GetMidiBuffer(), mSong->GetMidiBufferSize(), mSongData);
    }
    const SongDataScoreChart chart(mSongData);
    mHitListener = HitListenerFactory::Create(mInstrument, mSender,
                                              static_cast<TWTypes::Difficulty>(mDifficulty),
                                              TWUtils::GetBaseScore(chart));
    LogStartEvents();
}

// OnDelete frees the touch keys and the hit listener early and nulls them, so after it these two
// deletes see null.
GameScene::~GameScene() {
    delete mView;
    delete mStreakMeter;
    delete mIntroAnimator;
    delete[] mSustainTickDeadlines;
    delete[] mTouchKeys;
    delete mHitListener;
}

// Each event is logged only for a known value; -1 marks a mode, song, instrument or difficulty
// that is not known.
void GameScene::LogStartEvents() const {
    TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get();
    const TWFacade* facade = TWFacade::Get();
    if (tracker == nullptr || facade == nullptr) {
        return;
    }
    const String none;
    const int32_t mode = StartModeOf(facade->GetCurrentSessionType());
    if (mode != -1) {
        tracker->LogEvent(TarnwickEventsTracker::kGameStartMode, 15,
                          TarnwickEventsTracker::GetEventStartModeString(mode), -1, none);
    }
    if (mSongId != -1) {
        tracker->LogEvent(TarnwickEventsTracker::kGameSongId, 15, String(mSongId), -1, none);
    }
    if (mInstrument != -1) {
        tracker->LogEvent(TarnwickEventsTracker::kGameInstrument, 15,
                          TarnwickEventsTracker::GetEventInstrumentString(mInstrument), -1, none);
    }
    if (mDifficulty != -1) {
        tracker->LogEvent(TarnwickEventsTracker::kGameDifficulty, 15,
                          TarnwickEventsTracker::GetEventDifficultyString(mDifficulty), -1, none);
    }
}

// --- Loading ---

void GameScene::Load() {
    // A scene loaded again while paused is marked as reloading.
    if (mGameState == kPaused) {
        mGameState = kReloading;
    }
    if (mSong != nullptr) {
        mBackingTrack = mSong->GetTrackSound(mInstrument);
        mPartTrack = mSong->GetSoloSound(mInstrument);
    }
    GameLibrary* library = GameLibrary::Get();
    if (library != nullptr && mGameSoundsPackage == nullptr) {
        mGameSoundsPackage = library->GetPackage(kGameSoundsPackage);
        mInstrumentSoundsPackage = library->GetInstrumentSoundsPackage(mInstrument);
    }
    // Not pausable at suspend means the song restarts from the top. When paused, play resumes a
    // lead before the pause time, clamped at 0, so a pause earlier than the lead restarts from the
    // top. In the remaining case mResumePoint keeps its value.
    if (!mPausableAtSuspend) {
        mResumePoint = 0;
    } else if (IsPaused()) {
        const int32_t point = GetOnResumeTime() - kResumeLeadMs;
        mResumePoint = point > 0 ? point : 0;
    }
    SetupSounds();
    // Both channels are stopped with their settings kept, and sought to the resume point when
    // there is one; IsLoaded then waits for the seek.
    for (SoundChannel* channel : {mBackingChannel, mPartChannel}) {
        if (channel != nullptr) {
            channel->StopAndKeepSettings();
            if (mResumePoint > 0) {
                channel->SetTrackPosition(mResumePoint);
            }
        }
    }
    mAnimatedBackground.Load();
    TWNetworkGameState* band = GameplayContext::GetLiveBand();
    // A live band is told this player's base score and gem count for its shared totals.
    if (band != nullptr && mHitListener != nullptr) {
        band->OnSongSpecUpdateLocal(mHitListener->GetBaseScore(), mSongData.GetGemCount());
    }
}

// Both tracks are set up before either channel is looked up, so both lookups find their channels.
void GameScene::SetupSounds() {
    MediaPlayer* player = MediaPlayer::Get();
    if (player == nullptr) {
        return;
    }
    player->SetupMusic(SoundId::kSongBackingTrack, false, true, mBackingTrack, true);
    player->SetupMusic(SoundId::kSongPartTrack, false, true, mPartTrack, true);
    mPartChannel = MusicChannel(SoundId::kSongPartTrack);
    mBackingChannel = MusicChannel(SoundId::kSongBackingTrack);
}

// Null when there is no player, no music group or no such channel.
SoundChannel* GameScene::MusicChannel(SoundId::Id id) const {
    const MediaPlayer* player = MediaPlayer::Get();
    SoundChannelGroup* group = player != nullptr ? player->GetMusicGroup() : nullptr;
    return group != nullptr ? group->GetChannel(id) : nullptr;
}

bool GameScene::IsLoaded() const {
    const GameLibrary* library = GameLibrary::Get();
    // Packages are only checked when a library exists.
    if (library != nullptr &&
        (!IsPackageLoaded(mGameSoundsPackage) || !IsPackageLoaded(mInstrumentSoundsPackage))) {
        return false;
    }
    if (!mAnimatedBackground.IsLoaded()) {
        return false;
    }
    // After a pause both tracks must have found the resume point before play goes on.
    if (mResumePoint != 0 && mGameState != kPaused) {
        for (const SoundChannel* channel : {mBackingChannel, mPartChannel}) {
            if (channel != nullptr && channel->GetTrackPositionInMS() == -1) {
                return false;
            }
        }
    }
    return true;
}

void GameScene::CreateView() {
    if (mView == nullptr) {
        mView = new GameSceneRenderer(&mRenderingState);
    }
}

// The streak meter is made once and kept until Unload; the intro animator takes its entries only
// if one has been set.
void GameScene::GetEntryPoints() {
    if (mStreakMeter == nullptr) {
        mStreakMeter = CreateStreakMeter();
    }
    mAnimatedBackground.GetEntryPoints();
    mCrowdMeter.GetEntryPoints();
    mScoreBox.GetEntryPoints();
    mStarRating.GetEntryPoints();
    mUnisonBonus.GetEntryPoints();
    mSavedBandmates.GetEntryPoints();
    if (mIntroAnimator != nullptr) {
        mIntroAnimator->GetEntryPoints();
    }
    mOverdriveTutorial.GetEntryPoints();
    mBandMultiplier.GetEntryPoints();
}

void GameScene::AttachBackgroundPlace() {
    // The stage is drawn behind everything: a background place that the scene's tree does
    // not hold goes first into the scene's root, so that no pixel of the previous screen
    // stays where nothing else draws.
    auto* place = dynamic_cast<Viewport*>(mAnimatedBackgroundViewport);
    Viewport* root = PackageEntries::As<Viewport>(GetPackage(), 0);
    // Only a viewport that is not the root and has no parent is attached; it is recorded so Unload
    // can detach it.
    if (place == nullptr || root == nullptr || place == root || place->GetViewport() != nullptr) {
        return;
    }
    place->SetViewport(root);
    place->SendToBack();
    mAttachedBackgroundPlace = place;
}

void GameScene::Initialize() {
    mSender.SetBaseScene(this);
    MediaPlayer* player = MediaPlayer::Get();
    if (player != nullptr) {
        player->SetGameSoundsPackage(mGameSoundsPackage);
        player->SetInstrumentSoundsPackage(mInstrumentSoundsPackage);
    }
    // The streak digits start cleared, through the same path the gameplay messages use.
    OnMsg(nullptr, TWTypes::kMsgStreakDigitsCleared, 0);

    if (Viewport* crowd = GetCrowdMeterViewport()) {
        mCrowdMeter.SetParentViewport(*crowd);
    }
    TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (band != nullptr) {
        // The band's notices (its start, the bandmates' states) come to this scene.
        band->SetController(this);
        band->PlayerRemoveDisconnected();
    }
    mBandMultiplier.SetParentSceneGraph(GetBandScoreMultiplierParentSceneGraph());
    mBandMultiplier.Initialize();
    // A live session never shows the pause button.
    SetClearSoftkeySelectionVisible(!mLive);

    if (Viewport* score = GetScoreViewport()) {
        mScoreBox.SetParentViewport(*score);
    }
    if (mStreakMeter != nullptr) {
        mStreakMeter->Initialize();
    }
    mOverdriveMeter.SetGameplayEventSender(&mSender);
    mIntervalMonitor.SetGameplayEventSender(&mSender);
    mIntervalMonitor.Initialize(mSongData);

    mAnimatedBackground.SetGameSceneRenderingState(&mRenderingState);
    // Read only now: the subclass takes its entries after the shared ones, so at the shared
    // GetEntryPoints its background place is not known yet (or still the last load's).
    mAnimatedBackgroundViewport = GetAnimatedBackgroundViewport();
    AttachBackgroundPlace();
    mAnimatedBackground.SetParentViewport(mAnimatedBackgroundViewport);
    mAnimatedBackground.SetGameplayEventSender(&mSender);
    mAnimatedBackground.Initialize();

    mStarRating.SetParentSceneGraph(GetStarRatingParentSceneGraph());
    mUnisonBonus.SetParentSceneGraph(GetUnisonBonusParentSceneGraph());
    mSavedBandmates.SetParentSceneGraph(GetSavedFailedBandmatesParentSceneGraph());
    mOverdriveTutorial.SetParentSceneGraph(GetOverdriveTutorialParentSceneGraph());

    // Registered here and unregistered in Unload.
    mOverdriveDetector.RegisterInGlobalTime();
    if (mIntroAnimator != nullptr) {
        mIntroAnimator->SetGameSceneRenderingState(&mRenderingState);
        mIntroAnimator->Initialize(IsPaused());
    }

    mCrowdMeter.Initialize(&mSender);
    mScoreBox.Update(mHitListener != nullptr ? mHitListener->GetPoints() : 0);
    mStarRating.Initialize();
    mUnisonBonus.Initialize();
    mSavedBandmates.Initialize();
    mOverdriveTutorial.Initialize();
    mOverdriveMeter.Initialize();
    // -1 means no recovery is running; OnSavior starts it at 0.
    mLocalFailureTimer = -1;
    if (CheatActivationController* cheats = CheatActivationController::Get()) {
        // Cheats cannot be activated during a song; Unload allows them again.
        cheats->SetCheatingEnabled(false);
    }

    const int32_t introDuration =
        mIntroAnimator != nullptr ? mIntroAnimator->GetIntroDurationMS() : 0;
    if (mGameState == kSongOver || !IsGamePausable()) {
        // Nothing is left to play: the song ends at once.
        if (mIntroAnimator != nullptr) {
            mIntroAnimator->StartIntro(introDuration);
        }
        mGameState = kPlaying;
        // The clock is put back at the pause time, so OnSongOver records the completion reached.
        mClock.SetSongTime(mPauseTime);
        OnSongOver(true);
    } else if (IsPaused()) {
        // ResumeFromPause sets the ready state and the song time, unless the state is still
        // kPaused.
        ResumeFromPause();
    } else {
        mGameState = mLive ? kWaitingForBand : kReadyToStart;
        // The clock starts below zero and runs through the intro. Example: lag 0, output delay 100
        // and intro 3000 give -3100.
        mClock.SetSongTime(AudioLag() - OutputDelayMs() - introDuration);
    }

    if (Settings* settings = Settings::Get()) {
        settings->SetMusicVolumeSavedPoint();
    }
    // With no saved volume (-1) or a saved volume of 0, the clock does not follow the track.
    if (SavedMusicVolume() < 1) {
        mClock.SetSyncEnabled(false);
    }
    // Both tracks stay silent until StartGamePlay sets their volume.
    MuteMusicVolume(SoundId::kSongPartTrack);
    MuteMusicVolume(SoundId::kSongBackingTrack);
    mClock.ResetLastTrackPosition();
}

void GameScene::OnInitialized() {
    // The loading indicator goes first; a live band's start then shows it again.
    BaseScene::OnInitialized();
    if (mGameState == kWaitingForBand) {
        if (Hourglass* hourglass = Hourglass::Get()) {
            hourglass->SetVisible(true);
        }
    }
}

void GameScene::ReceiveFocus() {
    // A live player that is still waiting tells the band it is ready, which leads to the countdown
    // message.
    if (mGameState == kWaitingForBand) {
        if (TWNetworkGameState* band = GameplayContext::GetLiveBand()) {
            band->OnGameStartReadyLocal();
        }
    }
    if (mView != nullptr) {
        mView->RegisterInGlobalTime();
    }
    // Only the two ready states start an intro; a live player waiting for the band starts it from
    // OnTime when the countdown ends.
    if (mGameState == kReadyToStart || mGameState == kReadyToResume) {
        StartIntro();
    }
}

// --- The intro and the start of play ---

void GameScene::StartIntro() {
    // A fresh start moves to kIntro with the intro sound; a resume moves to kResumeIntro without
    // it; a second call during the intro plays the sound again.
    if (mIntroAnimator != nullptr) {
        mIntroAnimator->StartIntro(0);
    }
    if (mGameState == kReadyToStart) {
        mGameState = kIntro;
        PlaySound(SoundId::kIntro);
    } else if (mGameState == kReadyToResume) {
        mGameState = kResumeIntro;
    } else if (mGameState == kIntro) {
        PlaySound(SoundId::kIntro);
    }
}

bool GameScene::IsIntroOver() const {
    return mIntroAnimator == nullptr || mIntroAnimator->IsIntroOver();
}

// The music starts and the overdrive detector is updated before the state becomes kPlaying.
void GameScene::OnIntroOver() {
    StartGamePlay();
    UpdateOverdriveDetector();
    mGameState = kPlaying;
}

// Both tracks get the fade volume: the saved volume at a fresh start, 0 on a resume, from which
// FadeIn raises it. A song that cannot be paused has nothing left to play, and the channels stay
// stopped.
void GameScene::StartGamePlay() {
    SetMusicVolume(SoundId::kSongPartTrack, mFadeVolume);
    SetMusicVolume(SoundId::kSongBackingTrack, mFadeVolume);
    if (IsGamePausable()) {
        for (SoundChannel* channel : {mPartChannel, mBackingChannel}) {
            if (channel != nullptr) {
                channel->Play(channel->GetSoundId());
            }
        }
    }
}

// --- Music volume ---

void GameScene::SetMusicVolume(SoundId::Id id, int32_t volume) {
    // The volume is clamped to 0–255, so 300 becomes 255. A disabled group counts as volume 0, and
    // a channel whose volume already matches is left alone; a volume of 0 also mutes the channel.
    volume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
    const MediaPlayer* player = MediaPlayer::Get();
    const SoundChannelGroup* group = player != nullptr ? player->GetMusicGroup() : nullptr;
    SoundChannel* channel = group != nullptr ? group->GetChannel(id) : nullptr;
    const int32_t present = channel != nullptr && group->IsEnabled() ? channel->GetVolume() : 0;
    if (volume != present && channel != nullptr) {
        channel->SetMuted(volume == 0);
        channel->SetVolume(static_cast<short>(volume));
    }
}

void GameScene::MuteMusicVolume(SoundId::Id id) {
    const MediaPlayer* player = MediaPlayer::Get();
    const SoundChannelGroup* group = player != nullptr ? player->GetMusicGroup() : nullptr;
    const SoundChannel* channel = group != nullptr ? group->GetChannel(id) : nullptr;
    // Only an audible channel in an enabled group is muted, so repeated misses do not touch a
    // silent channel.
    if (channel != nullptr && group->IsEnabled() && channel->GetVolume() > 0) {
        SetMusicVolume(id, 0);
    }
}

// --- The frame ---

int32_t GameScene::GetPressSongTime() const {
    // The press is dated from its input event, relative to the last tick, within ±kPressLeadMs.
    // Example: a tick at 1000 ms and a press at 1012 ms date the press 12 ms after the song time.
    // Before the first tick, or with no event time, the song time is used.
    int32_t at = 0;
    if (!mTicked || !GetInputEventTime(at)) {
        return GetSongTime();
    }
    int32_t since = at - mLastTickTime;
    since = since < -kPressLeadMs ? -kPressLeadMs : (since > kPressLeadMs ? kPressLeadMs : since);
    return GetSongTime() + since;
}

void GameScene::OnTime(int32_t total, int32_t dt) {
    // Recorded for GetPressSongTime.
    mLastTickTime = GetTimeMs();
    mTicked = true;
    TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (mGameState == kWaitingForBand) {
        if (band != nullptr) {
            band->OnGameStartTime(dt);
        }
        if (mCountdown != 0) {
            // Example: a countdown of 40 ms and a tick of 50 ms leave -10, so the song time is set
            // back 10 ms.
            mCountdown -= dt;
            if (mCountdown <= 0) {
                // The tick overshot the start: the song time gives the overshoot back (the
                // intro's end puts the song time where the music starts in any case).
                mClock.AddToSongTime(mCountdown);
                mCountdown = 0;
                mGameState = kReadyToStart;
                if (Hourglass* hourglass = Hourglass::Get()) {
                    hourglass->SetVisible(false);
                }
                StartIntro();
            }
        }
        // Still waiting: nothing else of the scene advances this tick.
        if (mGameState == kWaitingForBand) {
            return;
        }
    }
    if (mLive) {
        if (mGameState == kLocalPlayerFailed) {
            // The recovery timer counts only once started by a save; after kSavedRecoveryMs the
            // local player plays again.
            if (mLocalFailureTimer >= kSavedRecoveryMs) {
                mGameState = kPlaying;
                mLocalFailureTimer = -1;
            } else if (mLocalFailureTimer != -1) {
                mLocalFailureTimer += dt;
            }
        }
        if (band != nullptr) {
            band->OnTime(dt);
        }
    }
    const int32_t savedVolume = SavedMusicVolume();

    if (mGameState == kIntro || mGameState == kResumeIntro) {
        if (mIntroAnimator != nullptr) {
            mIntroAnimator->OnTime(total, dt);
        }
        if (IsIntroOver()) {
            if (mGameState == kIntro) {
                // A fresh start plays at the saved volume at once, so FadeIn has nothing to do; a
                // resume starts from 0 and fades in.
                mFadeVolume = savedVolume;
                // This tick puts the song time exactly where the music starts, as it will be
                // heard: after the output that is already queued.
                dt = AudioLag() - OutputDelayMs() - mClock.GetSongTime();
            } else {
                mFadeVolume = 0;
                mFadeTimer = 0;
            }
            OnIntroOver();
            // From here the clock follows the part track.
            mClock.SetSyncMode(SongClock::kSynchronised);
            mClock.ResetSyncStarted();
        }
    }
    FadeIn(dt, savedVolume);
    SyncVisualWithAudio(dt);
    if (mGameState == kPlaying) {
        if (AutoPlayCheat* autoplay = ActiveAutoPlay()) {
            autoplay->MonitorAutoplay(GetSceneId(), mClock.GetSongTime(), mSongData);
        }
    }
    mAnimatedBackground.OnTime(mClock.GetSongTime(), dt);
    // The overdrive meter stays inactive until the song passes the time of the last pause.
    const bool active = !IsPaused() && mClock.GetSongTime() > mPauseTime;
    mOverdriveMeter.Update(mClock.GetSongTime(), dt, mSongData, active);
    // Once past the end, this runs on every tick; OnSongOver writes the score once and issues the
    // result command once.
    if (mClock.GetSongTime() > mSongData.GetDuration()) {
        OnSongOver(true);
    }
    mCrowdMeter.OnTime(total, dt);
    // The tutorial runs only while the meter is full and can be used, and no save animation is
    // playing.
    if (mOverdriveMeter.IsFull() && !mSavedBandmates.IsAnimInProgress() && CanUseEnergy()) {
        mOverdriveTutorial.StartOverdriveTutorial();
    } else if (mOverdriveTutorial.TutorialInProgress()) {
        mOverdriveTutorial.StopOverdriveTutorial();
    }
}

void GameScene::FadeIn(int32_t dt, int32_t savedVolume) {
    if (mGameState != kPlaying || mFadeVolume >= savedVolume) {
        return;
    }
    // Each step after kFadeStepMs raises the volume by a tenth of the saved one. Example: saved
    // 200 goes 0, 20, 40 … 200 in ten steps. The part track stays silent while the last note was
    // missed.
    if (mFadeTimer > kFadeStepMs) {
        mFadeTimer = 0;
        const int32_t raised = mFadeVolume + savedVolume / 10;
        mFadeVolume = raised < savedVolume ? raised : savedVolume;
        SetMusicVolume(SoundId::kSongPartTrack, mPartAudible ? mFadeVolume : 0);
        SetMusicVolume(SoundId::kSongBackingTrack, mFadeVolume);
    }
    mFadeTimer += dt;
}

void GameScene::SyncVisualWithAudio(int32_t dt) {
    // The clock follows the part track where it is heard, not where the mixer has read it:
    // the output queued between them is some 100 ms long.
    const bool playing = mPartChannel != nullptr && mPartChannel->IsPlaying();
    mClock.Tick(dt, playing, playing ? mPartChannel->GetHeardPositionInMS() : 0);
}

int32_t GameScene::OutputDelayMs() const {
    return mPartChannel != nullptr ? mPartChannel->GetOutputDelayMs() : 0;
}

// Clamped to 0–100, so the negative song time of the intro counts as 0.
int32_t GameScene::SongCompletePercent() const {
    const int32_t percent = Percent(mClock.GetSongTime(), mSongData.GetDuration());
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

// --- Messages ---

int32_t GameScene::OnMsg(Component* sender, int32_t id, int32_t param) {
    // Most messages carry a value merged with an instrument; both are split here, and the
    // overdrive state is read once for the crowd meter's notes.
    int32_t instrument = -1;
    const int32_t value = Utilities::InstrumentUnmerge(param, instrument);
    const bool overdrive = mHitListener != nullptr && mHitListener->IsInOverdrive();
    switch (id) {
    case TWTypes::kMsgGemHit: {
        // A hit brings the part track back to the saved volume (unless that is 0) and marks it
        // audible for FadeIn.
        const int32_t saved = SavedMusicVolume();
        if (saved != 0) {
            SetMusicVolume(SoundId::kSongPartTrack, saved);
        }
        mPartAudible = true;
        mCrowdMeter.OnNote(instrument, false, true, overdrive);
        return 1;
    }
    case TWTypes::kMsgSustainEnded:
        return 1;
    case TWTypes::kMsgWrongTap:
        // A wrong tap silences the part track until the next hit and is scored as an empty touch.
        MuteMusicVolume(SoundId::kSongPartTrack);
        mPartAudible = false;
        mCrowdMeter.OnNote(instrument, false, false, overdrive);
        if (mHitListener != nullptr && TWTypes::IsValidInstrument(instrument)) {
            mHitListener->Update(static_cast<TWTypes::Instruments>(instrument),
                                 TWTypes::kEmptyTouch);
        }
        return 1;
    case TWTypes::kMsgGemPassed:
        MuteMusicVolume(SoundId::kSongPartTrack);
        mPartAudible = false;
        mCrowdMeter.OnNote(instrument, true, false, overdrive);
        return 1;
    case TWTypes::kMsgCrowdValueGuitar:
    case TWTypes::kMsgCrowdValueBass:
    case TWTypes::kMsgCrowdValueDrums:
    case TWTypes::kMsgCrowdValueVocals:
        // The meter index is the message's distance from the guitar one, so the four ids are taken
        // in order; the raw parameter is passed, not the unmerged value.
        mCrowdMeter.Update(id - TWTypes::kMsgCrowdValueGuitar, param);
        return 1;
    case TWTypes::kMsgPlayerFailed:
        OnFailed(instrument);
        return 1;
    case TWTypes::kMsgBandFailed:
        OnBandFailed();
        return 1;
    case TWTypes::kMsgScoreChanged: {
        // The score box and the star progress are both updated from the listener's current points.
        const int32_t points = mHitListener != nullptr ? mHitListener->GetPoints() : 0;
        mScoreBox.Update(points);
        if (mHitListener != nullptr) {
            mHitListener->UpdateStars(points);
        }
        return 1;
    }
    case TWTypes::kMsgMultiplierIncreased:
    case TWTypes::kMsgStreakMeterReset:
    case TWTypes::kMsgMultiplierReset:
    case TWTypes::kMsgMaxMultiplierReached:
    case TWTypes::kMsgStreakDigit:
    case TWTypes::kMsgStreakDigitsCleared:
    case TWTypes::kMsgOverdriveMultiplierOn:
    case TWTypes::kMsgOverdriveMultiplierOff:
        if (mStreakMeter != nullptr) {
            mStreakMeter->OnEvent(id, param, mBassGroove);
        }
        return 1;
    case TWTypes::kMsgOverdriveResumed:
        if (mStreakMeter != nullptr) {
            mStreakMeter->ResumeOverdriveFromPause();
        }
        // A resumed overdrive is posted again as an activation, so the listener and the crowd
        // meter take it up.
        Post(TWTypes::kMsgOverdriveActivated, param);
        return BaseScene::OnMsg(sender, id, param);
    case TWTypes::kMsgStarGained:
        mStarRating.AddStar();
        PlaySound(SoundId::kStarAdded);
        return 1;
    case TWTypes::kMsgStarProgress:
        mStarRating.UpdateProgressionStar(param);
        return 1;
    case TWTypes::kMsgOverdriveReady:
        UpdateOverdriveDetector();
        PlaySound(SoundId::kOverdriveDetector);
        return 1;
    case TWTypes::kMsgOverdriveActivated:
        // The parameter is the instrument itself, not merged.
        if (mHitListener != nullptr && TWTypes::IsValidInstrument(param)) {
            mHitListener->OnOverdrive(static_cast<TWTypes::Instruments>(param), true);
        }
        mCrowdMeter.OnOverdriveActivated(param);
        if (mLive && mHitListener != nullptr) {
            mBandMultiplier.Update(mHitListener->GetOverdriveMultiplier());
        }
        return 1;
    case TWTypes::kMsgOverdriveOver:
        if (mHitListener != nullptr && TWTypes::IsValidInstrument(instrument)) {
            mHitListener->OnOverdrive(static_cast<TWTypes::Instruments>(instrument), false);
        }
        // Only the local player's overdrive length is added to its score.
        if (instrument == GameplayContext::GetLocalInstrument()) {
            if (TWScore* score = GameplayContext::GetLocalScore()) {
                score->UpdateOverdriveTime(value);
            }
        }
        mCrowdMeter.OnOverdriveOver(instrument);
        if (mLive && mHitListener != nullptr) {
            mBandMultiplier.Update(mHitListener->GetOverdriveMultiplier());
        }
        return 1;
    case TWTypes::kMsgPhraseCompleted:
        mOverdriveMeter.OnIntervalCompleted();
        return BaseScene::OnMsg(sender, id, param);
    case TWTypes::kMsgSoloStarted:
        mCrowdMeter.OnSoloStarted(instrument);
        return BaseScene::OnMsg(sender, id, param);
    case TWTypes::kMsgSoloOver:
        mCrowdMeter.OnSoloOver(instrument);
        return BaseScene::OnMsg(sender, id, param);
    case TWTypes::kMsgBackgroundChanged:
        OnBackgroundChanged();
        return 1;
    case TWTypes::kMsgPlayerLeft:
        OnPlayerLeft(param);
        // The base scene sees the departure only in the states up to kReadyToResume in the enum's
        // order.
        if (mGameState <= kReadyToResume) {
            BaseScene::OnMsg(sender, id, param);
        }
        return 1;
    case TWTypes::kMsgGameStartV1:
    case TWTypes::kMsgGameStartV2:
        // The countdown comes from a peer: held to 0-10 s.
        mCountdown = param < 0 ? 0 : (param > 10000 ? 10000 : param);
        return 1;
    case TWTypes::kMsgUnisonStarted: {
        // All instruments are unassigned when there is no band.
        bool assigned[TWTypes::kInstrumentCount] = {};
        if (const TWNetworkGameState* band = TWNetworkGameState::Get()) {
            for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
                assigned[i] = band->IsInstrumentAssigned(i);
            }
        }
        mUnisonBonus.StartAnim(assigned);
        return 1;
    }
    case TWTypes::kMsgUnisonFailed:
        mUnisonBonus.StopAnim();
        return 1;
    case TWTypes::kMsgUnisonInstrumentDone:
        mUnisonBonus.Update(param);
        return 1;
    case TWTypes::kMsgUnisonWon:
        mUnisonBonus.StopAnim();
        PlaySound(SoundId::kUnisonBonus);
        mOverdriveMeter.OnUnisonBonusSucceed();
        if (mHitListener != nullptr) {
            mHitListener->OnUnisonBonusSucceed();
        }
        return 1;
    case TWTypes::kMsgPlayerSaved:
        OnSaved();
        return 1;
    case TWTypes::kMsgSaviorActivated:
        OnSavior();
        return 1;
    case TWTypes::kMsgFreeRideStarted:
        mCrowdMeter.OnFreeRideStart(mSongData.GetDuration() - mClock.GetSongTime());
        return BaseScene::OnMsg(sender, id, param);
    default:
        return BaseScene::OnMsg(sender, id, param);
    }
}

void GameScene::OnBackgroundChanged() {
    const int32_t now = mClock.GetSongTime();
    int32_t type = 0;
    switch (mSongData.GetCurrentBackground(now)) {
    case 61:
        type = 2;
        break;
    case 62:
        type = 3;
        break;
    case 63:
        type = 1;
        break;
    case 64:
        type = 4;
        break;
    default:
        break;
    }
    const int32_t next = mSongData.GetNextBackgroundEventTime(now);
    // Codes other than the four listed give type 0; the sequence lasts until the next background
    // event, or the song's end when there is none.
    mAnimatedBackground.SetBackgroundSequenceType(type,
                                                  next != -1 ? next : mSongData.GetDuration());
}

// --- Commands, pause and resume ---

int32_t GameScene::OnCommand(int32_t command) {
    // The pause happens before the base scene moves to the pause menu.
    if (command == CommandIds::cmdGotoPauseMenu) {
        Pause();
    }
    return BaseScene::OnCommand(command);
}

void GameScene::Suspend() {
    Pause();
    // Recorded after pausing, for Load to choose between restarting and resuming.
    mPausableAtSuspend = IsGamePausable();
}

void GameScene::Pause() {
    // The lanes first take every hit and miss up to now, so none is lost by the pause.
    OnPause();
    mClock.SetSyncMode(SongClock::kStopped);
    StopAllMusicAndSounds();
    mPauseTime = mClock.GetSongTime();
    mOverdriveMeter.Pause(true);
    mGameState = kPaused;
}

void GameScene::ResumeFromPause() {
    OnResume();
    if (mHitListener != nullptr && TWTypes::IsValidInstrument(mInstrument)) {
        mHitListener->OnResume(static_cast<TWTypes::Instruments>(mInstrument));
    }
    if (mGameState == kPaused) {
        return;
    }
    const int32_t introDuration =
        mIntroAnimator != nullptr ? mIntroAnimator->GetIntroDurationMS() : 0;
    if (mResumePoint > 0) {
        // The tracks start at the resume point when the intro ends, heard after the output
        // already queued.
        mResumeSongTime = mResumePoint - AudioLag() - OutputDelayMs() - introDuration;
        mClock.SetSongTime(mResumeSongTime);
        mGameState = kReadyToResume;
    } else {
        mGameState = kReadyToStart;
        mResumeSongTime = 0;
        mClock.SetSongTime(AudioLag() - OutputDelayMs() - introDuration);
    }
}

void GameScene::SetIsGamePausable(bool pausable) {
    // A live session never shows the pause button, whatever is asked.
    SetClearSoftkeySelectionVisible(pausable && !mLive);
}

void GameScene::SetClearSoftkeySelectionVisible(bool visible) {
    mPauseButtonShown = visible;
    // The pause button: shown and enabled together, so that a hidden one takes no tap or key.
    // Asked every tick once nothing is left to play: only a change reaches the selection.
    auto* pause = PackageEntries::As<Selection>(GetPackage(), GetClearSoftkeySelectionID());
    if (pause != nullptr && (pause->IsEnabled() != visible || pause->IsVisible() != visible)) {
        pause->SetEnabledState(visible);
        pause->SetVisible(visible);
    }
}

// --- Input ---

bool GameScene::OnPenDown(Component*, int8_t touch, int16_t x, int16_t y) {
    // The key is remembered per touch so the release lifts the same key, wherever the finger has
    // moved; a touch index out of range still presses the key but is not remembered.
    const int32_t key = PenToKey(x, y);
    if (mTouchKeys != nullptr && touch >= 0 && touch < kTouchKeyCount) {
        mTouchKeys[touch] = key;
    }
    return OnKeyDown(key);
}

bool GameScene::OnPenUp(Component*, int8_t touch, int16_t, int16_t) {
    // Unknown touches, and touches that pressed no key, are treated as handled.
    if (mTouchKeys == nullptr || touch < 0 || touch >= kTouchKeyCount) {
        return true;
    }
    const int32_t key = mTouchKeys[touch];
    mTouchKeys[touch] = 0;
    if (key == 0) {
        return true;
    }
    return OnKeyUp(key);
}

bool GameScene::OnKeyUp(int32_t key) {
    // Releases count only during play, and not for a live player who has failed.
    if (mLive && mGameState == kLocalPlayerFailed) {
        return false;
    }
    if (mGameState != kPlaying) {
        return false;
    }
    // Three key codes activate overdrive when the meter allows it, and end the tutorial.
    if ((key == 0 || key == 7 || key == 17) && CanUseEnergy()) {
        mOverdriveMeter.Activate();
        mOverdriveTutorial.StopOverdriveTutorial();
    }
    return false;
}

bool GameScene::CanUseEnergy() const {
    return mOverdriveMeter.CanActivate();
}

// The detector follows whether energy can be used; when it can and a bandmate can be saved, the
// deploy-to-save animation replaces the tutorial.
void GameScene::UpdateOverdriveDetector() {
    const bool canUse = CanUseEnergy();
    mOverdriveDetector.SetDetectionEnabled(canUse);
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (canUse && band != nullptr && band->CanBeSavedAny()) {
        mOverdriveTutorial.StopOverdriveTutorial();
        mSavedBandmates.StartDeployToSaveAnim();
    } else {
        mSavedBandmates.RetractDeployToSaveAnim();
    }
}

// --- Failure, saving and the end of the song ---

void GameScene::OnFailed(int32_t instrument) {
    // Without a band, or with the crowd lost, any failure ends the song.
    if (!mLive || !mCrowdMeter.IsAlive()) {
        OnSongOver(false);
        return;
    }
    mCrowdMeter.OnFailed(instrument);
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    // A bandmate's failure only changes what overdrive can do.
    if (band == nullptr || instrument != band->GetInstrumentLocal()) {
        UpdateOverdriveDetector();
        return;
    }
    // The local player's streak, overdrive and tutorial stop; recovery waits for a save.
    mGameState = kLocalPlayerFailed;
    OnMsg(nullptr, TWTypes::kMsgStreakMeterReset, 0);
    mOverdriveMeter.Deactivate();
    mIntervalMonitor.MonitorIntervals(mClock.GetSongTime(), OverdriveIntervalMonitor::kFailed);
    mOverdriveTutorial.StopOverdriveTutorial();
    mSavedBandmates.FailedAnim();
    PlaySound(SoundId::kPlayerFailed);
}

void GameScene::OnBandFailed() {
    OnSongOver(false);
}

void GameScene::OnSaved() {
    mCrowdMeter.OnSaved();
    UpdateOverdriveDetector();
}

void GameScene::OnSavior() {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    // Only a local player who can be saved starts the recovery timer; the crowd always registers
    // the save.
    if (band != nullptr && band->CanBeSavedLocal()) {
        mCrowdMeter.OnSavedLocal();
        PlaySound(SoundId::kBandmateSaved);
        mSavedBandmates.SavedAnim();
        mLocalFailureTimer = 0;
    }
    mCrowdMeter.OnSaved();
    UpdateOverdriveDetector();
}

void GameScene::OnPlayerLeft(int32_t player) {
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    if (player >= 0 && player < kPlayerCount && band != nullptr) {
        const int32_t instrument = band->GetInstrument(player);
        if (TWTypes::IsValidInstrument(instrument)) {
            mCrowdMeter.OnPlayerDisconnect(instrument);
        }
        // A player who leaves after the song's end gets a score filled in here.
        if (mClock.GetSongTime() > mSongData.GetDuration()) {
            UpdatePlayerScoreDisconnected(player);
        }
    }
    UpdateOverdriveDetector();
}

void GameScene::OnSongOver(bool success) {
    // The pause button is hidden and the clock stopped on every call; the score is written only on
    // the first.
    SetClearSoftkeySelectionVisible(false);
    mOverdriveMeter.OnSongOver();
    mClock.SetSyncMode(SongClock::kStopped);
    if (mGameState != kSongOver) {
        mGameState = kSongOver;
        UpdatePlayerScore(success);
    }
    const CommandHandler* handler = GameCommandHandler::Get();
    // The result command waits until gameplay is over and the scene is ready; until then each
    // later tick tries again.
    if (mResultCommandIssued || !GameplayContext::IsGameplayOver() || handler == nullptr ||
        !handler->IsCurrentSceneReady()) {
        return;
    }
    const int32_t command = GameplayContext::GetResultScreenCommand();
    if (command == 0) {
        return;
    }
    // The result command replaces the scene; the ticks that may still come before the
    // transition do not issue it again.
    mResultCommandIssued = true;
    UpdateFlawlessTeamworkAchievement();
    OnCommand(command);
}

void GameScene::UpdatePlayerScore(bool success) {
    TWScore* score = GameplayContext::GetLocalScore();
    if (score == nullptr || !TWTypes::IsValidInstrument(mInstrument) || mHitListener == nullptr) {
        return;
    }
    score->SetSongSucceeded(success);
    score->SetPoints(mHitListener->GetPoints());
    score->SetStars(mHitListener->GetStars());
    score->SetDifficulty(mSongData.GetDifficulty());
    score->SetMaxStreak(mHitListener->GetMaxConsecutiveHits());
    score->SetGemSuccessPercent(mHitListener->GetGemSuccessPercent(mSongData.GetGemCount()));
    // A comeback means the crowd was red for this instrument and is green now.
    score->SetComeBackFromRed(mCrowdMeter.WasRed(mInstrument) && mCrowdMeter.IsGreen(mInstrument));
    score->SetInUnison(mHitListener->IsUnisonBonusSucceeded());
    score->SetSongDurationCompletePercent(SongCompletePercent());
    TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (band == nullptr) {
        return;
    }
    // Only live play sets these: overload means a maximum overdrive multiplier of 8, savior more
    // than 2 bandmates saved.
    score->SetOverdriveOverload(mHitListener->GetMaxOverdriveMultiplier() == 8);
    score->SetBandSavior(band->GetSavedRemoteCount(band->GetPlayerIdLocal()) > 2);
    score->UpdateOverdriveTime(band->GetMaxOverdriveDuration());
    band->OnPlayerScoreUpdateLocal(*score);
    // Disconnected bandmates with no score of their own get one filled in.
    for (int32_t player = 0; player < kPlayerCount; ++player) {
        if (band->Exists(player) && !band->IsConnected(player)) {
            UpdatePlayerScoreDisconnected(player);
        }
    }
}

void GameScene::UpdatePlayerScoreDisconnected(int32_t player) {
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    TWScore* record = GameplayContext::GetBandScore(player);
    // A score the player sent before leaving is its own and stays.
    if (band == nullptr || mHitListener == nullptr || record == nullptr ||
        record->GetPoints() != -1) {
        return;
    }
    TWScore& score = *record;
    score.SetSongSucceeded(false);
    score.SetPoints(mHitListener->GetPoints());
    score.SetStars(mHitListener->GetStars());
    score.SetDifficulty(mDifficulty);
    score.SetMaxStreak(band->GetNoteStreakMax(player));
    // A player whose chart has no notes played nothing: 0 %.
    score.SetGemSuccessPercent(
        Percent(band->GetNoteHitCount(player), band->GetSongNoteCount(player)));
    score.SetComeBackFromRed(false);
    score.SetOverdriveOverload(false);
    score.SetBandSavior(false);
    score.SetFlawlessTeamwork(false);
    score.SetInUnison(mHitListener->IsUnisonBonusSucceeded());
    score.SetSongDurationCompletePercent(SongCompletePercent());
}

void GameScene::UpdateFlawlessTeamworkAchievement() {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    TWScore* score = GameplayContext::GetLocalScore();
    if (band == nullptr || score == nullptr || band->GetPlayerIdLocal() < 0) {
        return;
    }
    bool flawless = true;
    // Flawless only when every existing player is connected and has a gem success of exactly 100
    // percent.
    for (int32_t player = 0; player < kPlayerCount; ++player) {
        if (!band->Exists(player)) {
            continue;
        }
        // This device's score is the session's score of its own slot.
        const TWScore* played = GameplayContext::GetBandScore(player);
        if (!band->IsConnected(player) || played == nullptr ||
            played->GetGemSuccessPercent() != 100) {
            flawless = false;
        }
    }
    score->SetFlawlessTeamwork(flawless);
}

// --- Rendering, reset and unloading ---

void GameScene::InitializeGameSceneRenderingInfo() {
    for (GameSceneRenderingState::RenderedComponent which :
         {GameSceneRenderingState::kComponent0, GameSceneRenderingState::kComponent1}) {
        mRenderingState.SetRenderedComponent(which, GetRenderedComponent(which),
                                             IsValidRenderingComponent(which), true);
    }
}

void GameScene::Reset() {
    // The listener's reset is shown at once by sending the cleared streak and the new score
    // through OnMsg, merged with this instrument.
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->StopMusic(false);
    }
    if (mHitListener != nullptr) {
        mHitListener->Reset();
        OnMsg(nullptr, TWTypes::kMsgStreakDigitsCleared,
              Utilities::InstrumentMerge(0, mInstrument));
        OnMsg(nullptr, TWTypes::kMsgScoreChanged,
              Utilities::InstrumentMerge(mHitListener->GetPoints(), mInstrument));
    }
    mOverdriveMeter.Reset();
    mIntervalMonitor.Reset();
    mCrowdMeter.Reset();
    mStarRating.ResetStars();
    mUnisonBonus.Reset();
    mSavedBandmates.Reset();
    mOverdriveTutorial.Reset();
    mBandMultiplier.Reset();
    mLocalFailureTimer = -1;
}

void GameScene::StartClosingAnims() {
    StopAllMusicAndSounds();
    // The outro runs only in the states from kPlaying to kSongOver in the enum's order, and not
    // for a live player who failed.
    const bool failedInBand = mLive && mGameState == kLocalPlayerFailed;
    if (mIntroAnimator != nullptr && mGameState >= kPlaying && mGameState <= kSongOver &&
        !failedInBand) {
        mIntroAnimator->StartOutro();
    }
}

bool GameScene::IsClosingAnimsEnded() const {
    return mIntroAnimator == nullptr || !mIntroAnimator->IsOutroPlaying() ||
           mIntroAnimator->IsOutroOver();
}

void GameScene::SerializeObjects(TransitionContext context) {
    if (context == kLeaving) {
        if (FileManager* files = FileManager::Get()) {
            files->WriteObject(3);
        }
    }
}

void GameScene::SetIntroOutroAnimator(IntroOutroAnimator* animator) {
    // The scene owns the animator: a new one replaces and frees the old one; setting the same one
    // again keeps it.
    if (animator != mIntroAnimator) {
        delete mIntroAnimator;
        mIntroAnimator = animator;
    }
}

void GameScene::AllocateSustainTickDeadlines(int32_t count) {
    delete[] mSustainTickDeadlines;
    // Zero-initialised; a count of 0 or less leaves no array.
    mSustainTickDeadlines = count > 0 ? new int32_t[count]() : nullptr;
}

void GameScene::Unload() {
    if (mView != nullptr) {
        mView->UnRegisterInGlobalTime();
    }
    mRenderingState.Unload();
    mAnimatedBackground.Unload();
    // The background place attached to the root is detached again, so the next load can attach it
    // anew.
    if (mAttachedBackgroundPlace != nullptr) {
        mAttachedBackgroundPlace->SetViewport(nullptr);
        mAttachedBackgroundPlace = nullptr;
    }
    mOverdriveMeter.Unload();
    mIntervalMonitor.Unload();
    mOverdriveDetector.UnRegisterInGlobalTime();
    delete[] mSustainTickDeadlines;
    mSustainTickDeadlines = nullptr;
    mCrowdMeter.Unload();
    mBandMultiplier.Unload();
    // The streak meter and the intro animator are freed; GetEntryPoints makes a new streak meter,
    // but an intro animator must be set again.
    if (mStreakMeter != nullptr) {
        mStreakMeter->Unload();
        delete mStreakMeter;
        mStreakMeter = nullptr;
    }
    mAnimatedBackgroundViewport = nullptr;
    mScoreBox.Unload();
    mStarRating.Unload();
    mUnisonBonus.Unload();
    mSavedBandmates.Unload();
    mOverdriveTutorial.Unload();
    if (mIntroAnimator != nullptr) {
        mIntroAnimator->Unload();
        delete mIntroAnimator;
        mIntroAnimator = nullptr;
    }
    ResetGeneralized3DAnchors();
    UnloadSounds();
    if (CheatActivationController* cheats = CheatActivationController::Get()) {
        cheats->SetCheatingEnabled(true);
    }
    mBackingTrack = nullptr;
    mPartTrack = nullptr;
    mBackingChannel = nullptr;
    mPartChannel = nullptr;
    mClock.ResetSyncStarted();
}

void GameScene::UnloadSounds() {
    MediaPlayer* player = MediaPlayer::Get();
    if (player != nullptr) {
        player->StopVibration();
    }
    Settings* settings = Settings::Get();
    // The music volume remembered at the song's start is restored and then forgotten.
    if (settings != nullptr && settings->GetMusicVolumeSavedPoint() != Settings::kNoSavedPoint) {
        settings->SetMusicVolume(static_cast<int16_t>(settings->GetMusicVolumeSavedPoint()));
        settings->ResetMusicVolumeSavedPoint();
    }
    if (player != nullptr) {
        player->SetGameSoundsPackage(nullptr);
        player->SetInstrumentSoundsPackage(nullptr);
    }
    GameLibrary* library = GameLibrary::Get();
    // Both package pointers are cleared, even when no library could take them back.
    for (MetaPackage** package : {&mGameSoundsPackage, &mInstrumentSoundsPackage}) {
        if (*package != nullptr && library != nullptr) {
            library->ReleasePackage(*package);
        }
        *package = nullptr;
    }
}

void GameScene::OnDelete() {
    if (CheatContainer* cheats = CheatContainer::Get()) {
        // The autoplay cheat is reset with the scene, so its state does not carry into the next
        // song.
        if (auto* autoplay = dynamic_cast<AutoPlayCheat*>(cheats->GetCheat(Cheat::kAutoPlay))) {
            autoplay->Reset();
        }
    }
    delete[] mTouchKeys;
    mTouchKeys = nullptr;
    delete mHitListener;
    mHitListener = nullptr;
    mSongData.OnDelete();
    mIntervalMonitor.OnDelete();
}
