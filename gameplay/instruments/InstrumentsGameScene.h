#pragma once

#include <cstdint>

#include "gameplay/GameScene.h"
#include "gameplay/hud/SoloMeter.h"
#include "gameplay/instruments/Highway.h"
#include "gameplay/instruments/LaneManager.h"
#include "gameplay/instruments/Playline.h"
#include "songs/PackageIdsGenerated.h"

class InstrumentsGameSceneIntroOutroAnimator;
class TimeSystem;
class Viewport3D;

// The game scene for guitar, bass and drums: the four-lane highway with its lanes, notes and
// trails on the shared game scene. It turns touches on the bottom strip (x 0..319, y from
// 302) and lane keys into lane presses, waits up to 100 ms for a second finger when a chord
// is next (guitar and bass; drums never wait), turns a finger sliding onto another lane
// during a streak into a hammer-on-only press, reacts to the lanes' and meters' gameplay
// messages, keeps the highway and lanes scrolling at the chart's tempo and starts them at the
// synchronisation delay, so that a multiple of four beats falls on the chart's sync point.
//
// The scene package (0x330066) is loaded with the scene; its entries are taken by index and
// any missing entry leaves its part out (headless runs have no package at all). The view is
// the scene framework's, with the game scene's renderer inside it holding the package's root,
// so the scene receives the keys, touches and ticks of the screen. Main thread only; nothing
// is allocated while a song plays.
class InstrumentsGameScene : public GameScene {
public:
    static constexpr int32_t kSceneId = 82;
    static constexpr PackageId kPackage = PackageIds::kInstrumentScene;
    static constexpr int32_t kHitWindowMs = 150;
    static constexpr int32_t kChordWaitMs = 100;
    static constexpr int32_t kLaneCount = 4;
    static constexpr int32_t kIntroMs = 4000;
    static constexpr int32_t kOutroMs = 967;

    explicit InstrumentsGameScene(int32_t sceneId = kSceneId, PackageId packageId = kPackage);
    // The device's machine identifier, which decides the high-end looks (a setting the
    // program gives at start-up; none counts as high-end). Copied, at most 63 bytes.
    static void SetMachineVersion(const char* machineVersion);
    static const char* GetMachineVersion();
    ~InstrumentsGameScene() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t dt) override;
    void Load() override;
    bool IsLoaded() const override;
    bool HasLoadFailed() const override;
    void CreateView() override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    bool OnKeyDown(int32_t key) override;
    bool OnKeyUp(int32_t key) override;
    bool OnPenMove(Component* sender, int8_t touch, int16_t x, int16_t y) override;
    int32_t PenToKey(int16_t x, int16_t y) const override;
    void OnFailed(int32_t instrument) override;
    void OnSavior() override;
    void OnSongOver(bool success) override;
    bool IsValidRenderingComponent(GameSceneRenderingState::RenderedComponent which) const override;
    Component*
    GetRenderedComponent(GameSceneRenderingState::RenderedComponent which) const override;
    Viewport* GetCrowdMeterViewport() const override { return mCrowdViewport; }
    GroupNode* GetBandScoreMultiplierParentSceneGraph() const override { return mMultiplierParent; }
    Component* GetAnimatedBackgroundViewport() const override { return mBackgroundViewport; }
    Viewport* GetStreakMeterBoxViewport() const override { return mStreakViewport; }
    Viewport* GetScoreViewport() const override { return mScoreViewport; }
    GroupNode* GetStarRatingParentSceneGraph() const override { return mStarParent; }
    Viewport* GetOverdriveMeterViewport() const override { return mOverdriveViewport; }
    GroupNode* GetUnisonBonusParentSceneGraph() const override { return mAnchorParent; }
    GroupNode* GetSavedFailedBandmatesParentSceneGraph() const override { return mAnchorParent; }
    GroupNode* GetOverdriveTutorialParentSceneGraph() const override { return mAnchorParent; }
    int32_t GetClearSoftkeySelectionID() const override { return 2; }
    void ResetGeneralized3DAnchors() override;
    void Reset() override;
    StreakMeter* CreateStreakMeter() override;
    void OnResume() override;
    int32_t GetOnResumeTime() override;
    bool IsGamePausable() override;

    void ToggleSustainedNote(int32_t lane, bool on, bool overdrive);
    void ShowTrailsViewport(bool show);
    // The animation time (1000 per beat) at which the highway and lanes start.
    int32_t GetSynchronizationDelay();
    // The animation time that passes in `durationMs` at `bps` beats a second.
    static int32_t CalculateHighwayTempoTime(int32_t durationMs, float bps);

    Highway& GetHighway() { return mHighway; }
    LaneManager& GetLaneManager() { return mLaneManager; }
    Playline& GetPlayline() { return mPlayline; }
    SoloMeter& GetSoloMeter() { return mSoloMeter; }
    const LaneManager& GetLaneManager() const { return mLaneManager; }
    int32_t GetChordTimer() const { return mChordTimer; }
    int32_t GetPendingChordLane() const { return mPendingChordLane; }
    bool AreChordsEnabled() const { return mChordsEnabled; }
    bool IsSustainEffectShown() const { return mSustainShown; }
    bool AreTrailsShown() const { return mTrailsShown; }

private:
    void ApplyTempoChange();
    void ResolvePendingChordAsMiss();
    int32_t GemStart(int32_t noteParam) const;

    Highway mHighway;
    LaneManager mLaneManager;
    Playline mPlayline;
    SoloMeter mSoloMeter;
    // The camera intro the scene made itself (the scene's animator unless one was given).
    InstrumentsGameSceneIntroOutroAnimator* mCameraIntro = nullptr;
    TimeSystem* mBackgroundAnimation = nullptr;
    bool mChordsEnabled = false;
    bool mSliding = false;
    bool mSustainShown = false;
    bool mTrailsShown = false;
    int32_t mChordTimer = -1;
    int32_t mPendingChordLane = -1;
    bool mViewRegistered = false;
    // Package entries, null when the package lacks them.
    Component* mRendered[2] = {};
    Viewport* mCrowdViewport = nullptr;
    Viewport* mScoreViewport = nullptr;
    Viewport* mStreakViewport = nullptr;
    Viewport* mOverdriveViewport = nullptr;
    Component* mBackgroundViewport = nullptr;
    GroupNode* mMultiplierParent = nullptr;
    GroupNode* mAnchorParent = nullptr;
    GroupNode* mStarParent = nullptr;
    // Viewport 284 under viewport 6, and the held trails' and trails' views with the
    // viewports they are put into while shown.
    Viewport* mExtraViewport = nullptr;
    Viewport* mSustainViewport = nullptr;
    Viewport3D* mSustain3D = nullptr;
    Viewport* mTrailsViewport = nullptr;
    Viewport3D* mTrails3D = nullptr;
};
