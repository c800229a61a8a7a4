#pragma once

#include <cstdint>
#include <vector>

#include "game/GameCommandHandler.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "gameplay/GameScene.h"
#include "gameplay/hud/IntroOutroAnimator.h"
#include "gameplay/hud/StreakMeter.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "tests/gameplay/GameplayTestSupport.h"
#include "tests/support/SmfWriter.h"

// A game scene run headless as the scene framework runs it, on a manual clock: the smallest
// complete scene (no highway; its resume time and what is left to play are set by the test),
// the game's command handler with the scene on top of its stack (recording the commands it
// is asked to run, without allocating), and a song whose chart is a real MIDI file.
namespace gameplaytest {

// The chart of a song: one easy guitar gem a beat at 120 beats a minute, from the first beat.
inline std::vector<uint8_t> OneGemABeat(int32_t gems) {
    SmfWriter w(480);
    w.Tempo(0, 500000);
    for (int32_t i = 0; i < gems; ++i) {
        w.Note(i == 0 ? 480 : 240, 2, 60 + i % 4, 240);
    }
    return w.Finish();
}

// The scene framework's road into a scene: loaded (until ready), initialised, focused.
inline void EnterScene(GameScene& scene) {
    scene.Load();
    scene.GetEntryPoints();
    scene.CreateView();
    scene.Initialize();
    scene.OnInitialized();
    scene.ReceiveFocus();
}

// A song plays a chart (a MIDI file's bytes) instead of its own.
inline void SetChart(Song& song, const std::vector<uint8_t>& chart) {
    auto* bytes = new signed char[chart.size()];
    for (size_t i = 0; i < chart.size(); ++i) {
        bytes[i] = static_cast<signed char>(chart[i]);
    }
    song.SetMidiBuffer(bytes, static_cast<int32_t>(chart.size()));
}

class HeadlessGameScene : public GameScene {
public:
    static constexpr int32_t kIntroMs = 1000;
    static constexpr int32_t kSceneId = 14;

    HeadlessGameScene() : GameScene(kSceneId, 0x18001) {}

    void Load() override {
        GameScene::Load();
        SetIntroOutroAnimator(new IntroOutroAnimator(kIntroMs, 500));
    }
    int32_t PenToKey(int16_t x, int16_t) const override { return x / 100; }
    bool IsValidRenderingComponent(GameSceneRenderingState::RenderedComponent) const override {
        return false;
    }
    Component* GetRenderedComponent(GameSceneRenderingState::RenderedComponent) const override {
        return nullptr;
    }
    Viewport* GetCrowdMeterViewport() const override { return nullptr; }
    GroupNode* GetBandScoreMultiplierParentSceneGraph() const override { return nullptr; }
    Component* GetAnimatedBackgroundViewport() const override { return nullptr; }
    Viewport* GetStreakMeterBoxViewport() const override { return nullptr; }
    Viewport* GetScoreViewport() const override { return nullptr; }
    GroupNode* GetStarRatingParentSceneGraph() const override { return nullptr; }
    Viewport* GetOverdriveMeterViewport() const override { return nullptr; }
    GroupNode* GetUnisonBonusParentSceneGraph() const override { return nullptr; }
    GroupNode* GetSavedFailedBandmatesParentSceneGraph() const override { return nullptr; }
    GroupNode* GetOverdriveTutorialParentSceneGraph() const override { return nullptr; }
    int32_t GetClearSoftkeySelectionID() const override { return 5; }
    void ResetGeneralized3DAnchors() override {}
    StreakMeter* CreateStreakMeter() override { return new StreakMeter(); }
    void OnResume() override { ++resumes; }
    int32_t GetOnResumeTime() override { return resumeTime; }
    bool IsGamePausable() override { return pausable; }
    void OnPause() override { pausedAt = GetSongTime(); }

    void Enter() { EnterScene(*this); }

    int32_t resumeTime = 0;
    bool pausable = true;
    int32_t resumes = 0;
    int32_t pausedAt = -1;
};

// Records the commands it is asked to run in a fixed table (no allocation while a song plays).
class RecordingCommandHandler : public GameCommandHandler {
public:
    int32_t Execute(int32_t command) override {
        if (count < kCapacity) {
            commands[count++] = command;
        }
        return 1;
    }
    std::vector<int32_t> Commands() const { return {commands, commands + count}; }

    static constexpr int32_t kCapacity = 16;
    int32_t commands[kCapacity] = {};
    int32_t count = 0;
};

// The game around a scene: settings, the song catalogue with the session's song charted, the
// command handler with the scene active on top of the stack.
class GameSceneRig {
public:
    GameSceneRig(int32_t sessionType, int32_t gems)
        : session(sessionType, TWTypes::kGuitar, TWTypes::kEasy, kSong) {
        SetChart(*songs.GetSong(kSong), OneGemABeat(gems));
        handler.Initialize(&transitions, &stack);
    }
    ~GameSceneRig() { stack.PopAll(); }

    // A new scene, active on top of the stack (which owns it).
    HeadlessGameScene* NewScene() {
        auto* scene = new HeadlessGameScene();
        stack.Push(scene);
        scene->SetTransitionState(BaseScene::kActiveState);
        return scene;
    }

    static constexpr int32_t kSong = 3;
    Settings settings;
    SongManager songs;
    CurrentSession session;
    SceneStack stack;
    SceneTransitionController transitions;
    RecordingCommandHandler handler;
};

} // namespace gameplaytest
