#pragma once

#include <cstdint>

#include "audio/SoundId.h"
#include "game/BaseScene.h"
#include "gameplay/GameSceneRenderingState.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/OverdriveDetector.h"
#include "gameplay/OverdriveIntervalMonitor.h"
#include "gameplay/SongClock.h"
#include "gameplay/hud/AnimatedBackground.h"
#include "gameplay/hud/BandScoreMultiplier.h"
#include "gameplay/hud/CrowdMeter.h"
#include "gameplay/hud/OverdriveMeter.h"
#include "gameplay/hud/OverdriveTutorial.h"
#include "gameplay/hud/SavedFailedBandmates.h"
#include "gameplay/hud/ScoreBox.h"
#include "gameplay/hud/StarRating.h"
#include "gameplay/hud/UnisonBonus.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongData.h"
#include "songs/TWScore.h"
#include "songs/TWTypes.h"

class Component;
class GameSceneRenderer;
class GroupNode;
class HitListener;
class IntroOutroAnimator;
class MetaPackage;
class Song;
class Sound;
class SoundChannel;
class StreakMeter;
class Viewport;

// The scene in which the local player plays one song on one instrument; the instrument and
// vocal scenes complete it with their highway or carpet. It owns what both share: the chart
// of the session's song for the local instrument and difficulty, the two music channels
// (backing track 49 and part track 50, started together), the song clock and its
// synchronisation with the part track, the game states, the rules objects (hit listener,
// crowd meter, overdrive, unison, saving failed bandmates, overdrive tutorial), the shared
// head-up display, and the routing of every gameplay message (OnMsg). At the end of the song
// it writes the player's score into the session and runs the session's results command.
//
// Game states: 0 waiting for a live band's start (countdown of message 81 or 93), 1 ready to
// start, 2 ready to resume, 3 intro, 4 playing, 5 local player failed in a live band
// (waiting to be saved), 6 song over, 7 resume intro (the music fades in after it), 8 paused,
// 9 reloading after a pause. A pause (command -18 or a suspend) stops the music and the
// clock; the scene is unloaded while the pause menu shows and loaded again to resume 3000 ms
// before the last gem or element reached (from the start below 3000 ms): both tracks are
// positioned there and the scene waits until both report a valid position.
//
// The song clock: the intro runs the clock free from -(intro duration) + audio lag; when an
// intro ends, the clock is put exactly on where the music starts (the audio lag at the start,
// the resume point minus the audio lag after a pause), the music plays and the clock
// follows the part track (SongClock). A music volume of 0 turns the synchronisation off.
//
// Faults avoided: a chart of no gems or no duration, or a band player with no notes, gives
// 0 % (no division); the score is written once however often the song end is reached; the
// completion percentage is held to 0..100; the lanes' state is brought up to date by the
// subclass (OnPause) before the base pause, so no hit is lost. Nothing is allocated while a
// song plays: the rules objects are members and the tables are made at construction and
// initialisation. Main thread only.
class GameScene : public BaseScene {
public:
    enum GameState : int32_t {
        kWaitingForBand = 0,
        kReadyToStart = 1,
        kReadyToResume = 2,
        kIntro = 3,
        kPlaying = 4,
        kLocalPlayerFailed = 5,
        kSongOver = 6,
        kResumeIntro = 7,
        kPaused = 8,
        kReloading = 9,
    };
    static constexpr int32_t kTouchKeyCount = 5;
    static constexpr int32_t kResumeLeadMs = 3000;
    static constexpr int32_t kFadeStepMs = 150;
    static constexpr int32_t kSavedRecoveryMs = 3500;
    static constexpr PackageId kGameSoundsPackage = PackageIds::kGameSounds;
    static constexpr int32_t kPlayerCount = 4;

    GameScene(int32_t sceneId, PackageId packageId);
    ~GameScene() override;

    // --- The scene's lifecycle ---
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t dt) override;
    void OnInitialized() override;
    void Suspend() override;
    int32_t OnCommand(int32_t command) override;
    void Load() override;
    bool IsLoaded() const override;
    void GetEntryPoints() override;
    void CreateView() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void StartClosingAnims() override;
    bool IsClosingAnimsEnded() const override;
    void Unload() override;
    bool SaveFiles(TransitionContext) override { return true; }
    void SerializeObjects(TransitionContext context) override;
    bool OnKeyDown(int32_t) override { return false; }
    bool OnKeyUp(int32_t key) override;
    bool OnPenDown(Component* sender, int8_t touch, int16_t x, int16_t y) override;
    bool OnPenUp(Component* sender, int8_t touch, int16_t x, int16_t y) override;
    void OnDelete() override;

    // --- What the game scene adds ---
    virtual void StartIntro();
    virtual bool IsIntroOver() const;
    virtual void OnIntroOver();
    // The key a touch at a point presses (0: none).
    virtual int32_t PenToKey(int16_t x, int16_t y) const = 0;
    virtual void SetupSounds();
    virtual void StartGamePlay();
    virtual void OnSongOver(bool success);
    virtual void OnFailed(int32_t instrument);
    virtual void OnBandFailed();
    virtual void OnSaved();
    virtual void OnSavior();
    virtual bool IsValidRenderingComponent(GameSceneRenderingState::RenderedComponent) const = 0;
    virtual Component* GetRenderedComponent(GameSceneRenderingState::RenderedComponent) const = 0;
    virtual Viewport* GetCrowdMeterViewport() const = 0;
    virtual GroupNode* GetBandScoreMultiplierParentSceneGraph() const = 0;
    virtual Component* GetAnimatedBackgroundViewport() const = 0;
    virtual Viewport* GetStreakMeterBoxViewport() const = 0;
    virtual Viewport* GetScoreViewport() const = 0;
    virtual GroupNode* GetStarRatingParentSceneGraph() const = 0;
    virtual Viewport* GetOverdriveMeterViewport() const = 0;
    virtual GroupNode* GetUnisonBonusParentSceneGraph() const = 0;
    virtual GroupNode* GetSavedFailedBandmatesParentSceneGraph() const = 0;
    virtual GroupNode* GetOverdriveTutorialParentSceneGraph() const = 0;
    // The entry of the scene package holding the pause selection (the clear soft key).
    virtual int32_t GetClearSoftkeySelectionID() const = 0;
    virtual void ResetGeneralized3DAnchors() = 0;
    virtual bool CanUseEnergy() const;
    // Restores the rules to the start of the song.
    virtual void Reset();
    virtual void InitializeGameSceneRenderingInfo();
    // A new streak meter of the scene's look, owned by the scene.
    virtual StreakMeter* CreateStreakMeter() = 0;
    // The subclass's part of a resume (its lanes or tracks back to the pause).
    virtual void OnResume() = 0;
    // The song time play resumes from: the last gem or element reached.
    virtual int32_t GetOnResumeTime() = 0;
    virtual void SetIsGamePausable(bool pausable);
    // Whether anything is left to play.
    virtual bool IsGamePausable() = 0;
    // The subclass first brings its lanes up to date (OnPause), then the game pauses.
    virtual void Pause();

    bool IsPaused() const { return mGameState == kPaused || mGameState == kReloading; }
    void ResumeFromPause();

    // --- Readers ---
    GameState GetGameState() const { return mGameState; }
    int32_t GetSongTime() const { return mClock.GetSongTime(); }
    // The song time at the moment of the touch or key being handled: the song time of the
    // last frame moved on by how long after that frame the press was made (at most
    // kPressLeadMs either way). The song time itself outside the handling of a press.
    int32_t GetPressSongTime() const;
    static constexpr int32_t kPressLeadMs = 100;
    // GetTimeMs of the last frame, whose song time GetSongTime is.
    int32_t GetLastTickTime() const { return mLastTickTime; }
    int32_t GetFrameStep() const { return mClock.GetFrameStep(); }
    int32_t GetPauseTime() const { return mPauseTime; }
    int32_t GetResumePoint() const { return mResumePoint; }
    int32_t GetResumeSongTime() const { return mResumeSongTime; }
    int32_t GetCountdown() const { return mCountdown; }
    int32_t GetFadeVolume() const { return mFadeVolume; }
    bool IsPartAudible() const { return mPartAudible; }
    bool IsLiveSession() const { return mLive; }
    int32_t GetLocalInstrument() const { return mInstrument; }
    const SongClock& GetSongClock() const { return mClock; }
    const SongData& GetSongData() const { return mSongData; }
    HitListener* GetHitListener() const { return mHitListener; }
    GameplayEventSender& GetEventSender() { return mSender; }
    GameSceneRenderingState& GetRenderingState() { return mRenderingState; }
    SoundChannel* GetPartChannel() const { return mPartChannel; }
    SoundChannel* GetBackingChannel() const { return mBackingChannel; }
    const ScoreBox& GetScoreBox() const { return mScoreBox; }
    const StarRating& GetStarRating() const { return mStarRating; }
    const OverdriveMeter& GetOverdriveMeter() const { return mOverdriveMeter; }
    const SavedFailedBandmates& GetSavedFailedBandmates() const { return mSavedBandmates; }
    const CrowdMeter& GetCrowdMeterView() const { return mCrowdMeter; }
    const OverdriveDetector& GetOverdriveDetector() const { return mOverdriveDetector; }
    const AnimatedBackground& GetAnimatedBackground() const { return mAnimatedBackground; }
    StreakMeter* GetStreakMeter() const { return mStreakMeter; }
    IntroOutroAnimator* GetIntroOutroAnimator() const { return mIntroAnimator; }
    GameSceneRenderer* GetView() const { return mView; }
    // Whether the pause button is offered.
    bool IsPauseButtonShown() const { return mPauseButtonShown; }

protected:
    // The subclass's own step of a pause, run before the base pause (its lanes' state
    // brought up to date so that no hit is lost).
    virtual void OnPause() {}
    // The subclass gives its intro and outro animator in its Load; the scene owns it.
    void SetIntroOutroAnimator(IntroOutroAnimator* animator);
    // A table of sustain tick deadlines (song time of the next sustain point of each lane or
    // vocal track), made by the subclass at initialisation and released at unload.
    void AllocateSustainTickDeadlines(int32_t count);
    int32_t* GetSustainTickDeadlines() const { return mSustainTickDeadlines; }
    OverdriveMeter& GetOverdriveMeterForUpdate() { return mOverdriveMeter; }
    // The key a touch (0 to 4) holds; 0 for none and for a touch outside the table.
    int32_t GetTouchKey(int32_t touch) const {
        return mTouchKeys != nullptr && touch >= 0 && touch < kTouchKeyCount ? mTouchKeys[touch]
                                                                             : 0;
    }
    OverdriveIntervalMonitor& GetOverdriveIntervalMonitor() { return mIntervalMonitor; }
    CrowdMeter& GetCrowdMeter() { return mCrowdMeter; }
    const Song* GetSong() const { return mSong; }
    bool IsBassGroove() const { return mBassGroove; }
    void SetBassGroove(bool on) { mBassGroove = on; }

    void SetMusicVolume(SoundId::Id id, int32_t volume);
    void MuteMusicVolume(SoundId::Id id);
    void UpdateOverdriveDetector();
    void OnPlayerLeft(int32_t player);
    void UpdatePlayerScore(bool success);
    // Gives a bandmate who left without sending its score one in the live session's slot,
    // where the band's results read it: not passed, the band's points and stars, its own
    // hits and streak, this device's completion of the song.
    void UpdatePlayerScoreDisconnected(int32_t player);
    void UpdateFlawlessTeamworkAchievement();
    void UnloadSounds();

private:
    void SyncVisualWithAudio(int32_t dt);
    // How long the music started now takes to be heard (the output already queued).
    int32_t OutputDelayMs() const;
    void Post(TWTypes::TWApplicationMessage id, int32_t parameter) {
        mSender.SendMessage(id, parameter);
    }
    // The song time in percent of the duration, 0..100 (0 for a song of no duration).
    int32_t SongCompletePercent() const;
    void SetClearSoftkeySelectionVisible(bool visible);
    void LogStartEvents() const;
    void OnBackgroundChanged();
    void AttachBackgroundPlace();
    void FadeIn(int32_t dt, int32_t savedVolume);
    SoundChannel* MusicChannel(SoundId::Id id) const;

    MetaPackage* mGameSoundsPackage = nullptr;
    MetaPackage* mInstrumentSoundsPackage = nullptr;
    int32_t mFadeVolume = 255;
    int32_t mFadeTimer = 0;
    bool mLive = false;
    GameState mGameState = kReadyToStart;
    GameplayEventSender mSender;
    SongClock mClock;
    int32_t mPauseTime = 0;
    int32_t mResumePoint = 0;
    int32_t mResumeSongTime = 0;
    int32_t* mSustainTickDeadlines = nullptr;
    AnimatedBackground mAnimatedBackground;
    HitListener* mHitListener = nullptr;
    SongData mSongData;
    CrowdMeter mCrowdMeter;
    BandScoreMultiplier mBandMultiplier;
    int32_t mLocalFailureTimer = -1;
    Component* mAnimatedBackgroundViewport = nullptr;
    // The background place put into the root because the scene's tree did not hold it.
    Viewport* mAttachedBackgroundPlace = nullptr;
    OverdriveDetector mOverdriveDetector;
    OverdriveMeter mOverdriveMeter;
    OverdriveIntervalMonitor mIntervalMonitor;
    StreakMeter* mStreakMeter = nullptr;
    ScoreBox mScoreBox;
    StarRating mStarRating;
    UnisonBonus mUnisonBonus;
    SavedFailedBandmates mSavedBandmates;
    OverdriveTutorial mOverdriveTutorial;
    Sound* mBackingTrack = nullptr;
    Sound* mPartTrack = nullptr;
    IntroOutroAnimator* mIntroAnimator = nullptr;
    bool mBassGroove = false;
    int32_t* mTouchKeys = nullptr;
    GameSceneRenderingState mRenderingState;
    int32_t mCountdown = 0;
    int32_t mLastTickTime = 0; // GetTimeMs of the last frame
    bool mTicked = false;
    SoundChannel* mBackingChannel = nullptr;
    SoundChannel* mPartChannel = nullptr;
    bool mPausableAtSuspend = true;
    bool mPartAudible = true;
    bool mPauseButtonShown = false;
    bool mResultCommandIssued = false;
    GameSceneRenderer* mView = nullptr;
    // The session's choices, read at construction.
    TWTypes::SongId mSongId = -1;
    int32_t mInstrument = -1;
    int32_t mDifficulty = -1;
    const Song* mSong = nullptr;
};
