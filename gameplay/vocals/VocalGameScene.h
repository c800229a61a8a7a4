#pragma once

#include <cstdint>

#include "gameplay/GameScene.h"
#include "gameplay/vocals/PitchLine.h"
#include "gameplay/vocals/VoiceCarpet.h"
#include "gameplay/vocals/VoiceElementsManager.h"
#include "gameplay/vocals/VoiceStreakFeedbackBanner.h"
#include "songs/PackageIdsGenerated.h"

class TimerSequence;

// The game scene of the vocal part. There is no microphone: the singer taps one of four
// horizontal bands (x 0-160, y 228-475 of the screen) in time with the voice elements that
// scroll along the carpet towards the pitch line. The bands from the bottom are keys 9, 12,
// 15 and 18, the vocal tracks 124 to 127; claps take any band. Taps are judged only while
// playing (state 4); releases also while the local player has failed in a live band (5).
//
// The scene owns the pitch line, the carpet, the voice elements and the streak banner, and
// wires them to the gameplay messages: element hits, misses and sustain ticks reach the hit
// listener (at most one sustain tick per sixteenth note and track, however often the message
// comes), the pitch-line context follows the next element's kind (the message is consumed
// here), the overdrive and danger looks follow their messages, and banners show at 10, 20
// and 30 hits in a row. A pause resumes at the start of the element that was current.
//
// The scene package (0x308061) is loaded with the game scene's sound packages; its root is
// shown inside the game scene's renderer, itself inside the scene's view, so the carpet and
// its elements are drawn and the bands receive the pens. A scene whose package cannot be
// had is reported by HasLoadFailed. Main thread only; nothing is allocated while a song
// plays (the elements are built at initialisation).
class VocalGameScene : public GameScene {
public:
    static constexpr int32_t kSceneId = 81;
    static constexpr PackageId kPackage = PackageIds::kVocalScene;
    static constexpr int32_t kTrackCount = 4;
    // The touch area of the four bands, both ends included.
    static constexpr int16_t kTouchRight = 160;
    static constexpr int16_t kTouchTop = 228;
    static constexpr int16_t kTouchBottom = 475;

    VocalGameScene(int32_t sceneId = kSceneId, PackageId packageId = kPackage);
    ~VocalGameScene() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t dt) override;
    void Load() override;
    bool IsLoaded() const override;
    void CreateView() override;
    void DeleteView() override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    bool OnKeyDown(int32_t key) override;
    bool OnKeyUp(int32_t key) override;
    int32_t PenToKey(int16_t x, int16_t y) const override;
    void StartGamePlay() override;
    void OnSongOver(bool success) override;
    void OnFailed(int32_t instrument) override;
    void OnSavior() override;
    bool IsValidRenderingComponent(GameSceneRenderingState::RenderedComponent) const override;
    Component* GetRenderedComponent(GameSceneRenderingState::RenderedComponent) const override;
    Viewport* GetCrowdMeterViewport() const override;
    GroupNode* GetBandScoreMultiplierParentSceneGraph() const override;
    Component* GetAnimatedBackgroundViewport() const override;
    Viewport* GetStreakMeterBoxViewport() const override;
    Viewport* GetScoreViewport() const override;
    GroupNode* GetStarRatingParentSceneGraph() const override;
    Viewport* GetOverdriveMeterViewport() const override;
    GroupNode* GetUnisonBonusParentSceneGraph() const override;
    GroupNode* GetSavedFailedBandmatesParentSceneGraph() const override;
    GroupNode* GetOverdriveTutorialParentSceneGraph() const override;
    int32_t GetClearSoftkeySelectionID() const override { return 2; }
    void ResetGeneralized3DAnchors() override;
    void Reset() override;
    StreakMeter* CreateStreakMeter() override;
    void OnResume() override;
    int32_t GetOnResumeTime() override;
    bool IsGamePausable() override;

    // Keys 8-10 give track 124, 11-13 125, 14-16 126, 18 127; any other key -1.
    static int32_t KeyToTrack(int32_t key);

    PitchLine& GetPitchLine() { return mPitchLine; }
    VoiceCarpet& GetCarpet() { return mCarpet; }
    VoiceElementsManager& GetElementsManager() { return mElements; }
    VoiceStreakFeedbackBanner& GetStreakBanner() { return mBanner; }
    // The song time from which the next sustain tick of a track (0-3) may count.
    int32_t GetNextTickTime(int32_t track) const;

protected:
    void OnPause() override;

private:
    // The package entry of a rendered component (-1: the scene has none).
    static constexpr int32_t kRenderedComponentEntryPoints[2] = {-1, -1};
    template <class T> T* Entry(int32_t index) const;
    void OnElementMessage(int32_t id, int32_t index, int32_t instrument);

    PitchLine mPitchLine;
    VoiceCarpet mCarpet;
    VoiceElementsManager mElements;
    VoiceStreakFeedbackBanner mBanner;
    TimerSequence* mFailedAnimation = nullptr;
    TimerSequence* mSavedAnimation = nullptr;
    bool mViewRegistered = false;
};
