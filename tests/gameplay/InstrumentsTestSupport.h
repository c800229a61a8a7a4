#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/Application.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "gameplay/hud/IntroOutroAnimator.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "songs/Event.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "tests/gameplay/GameSceneTestSupport.h"
#include "tests/support/SongFiles.h"

// The instrument scene run headless on a manual clock over the built-in songs of the built
// bundle (their real MIDI charts), or over a chart a test writes.
namespace instrumentstest {

using gameplaytest::CurrentSession;
using gameplaytest::RecordingCommandHandler;

constexpr int32_t kTick = 16;

// The scene with an intro of a chosen length, driven as the scene framework drives it.
class TestScene : public InstrumentsGameScene {
public:
    explicit TestScene(int32_t introMs) {
        SetIntroOutroAnimator(new IntroOutroAnimator(introMs, 100));
    }
    void Enter() { gameplaytest::EnterScene(*this); }
    // Frames until the song is playing.
    void RunToPlay() {
        for (int32_t i = 0; i < 1000 && GetGameState() != kPlaying; ++i) {
            OnTime(0, kTick);
        }
    }
};

// The game around the scene, with the bundle's songs as the catalogue.
class Rig {
public:
    // With a chart, the song plays that MIDI file instead of its own.
    Rig(int32_t instrument, int32_t difficulty, int32_t song = 0,
        const std::vector<uint8_t>& chart = {})
        : session(TWTypes::kQuickPlay, instrument, difficulty, song) {
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                data.Path().c_str());
        songs.UpdateSongList();
        songs.InitSong(song, instrument);
        if (!chart.empty()) {
            gameplaytest::SetChart(*songs.GetSong(song), chart);
        }
        handler.Initialize(&transitions, &stack);
    }
    ~Rig() {
        stack.PopAll();
        songs.Unload();
    }
    TestScene* NewScene(int32_t introMs = 1000) {
        auto* scene = new TestScene(introMs);
        stack.Push(scene);
        scene->SetTransitionState(BaseScene::kActiveState);
        scene->Enter();
        return scene;
    }

    songtest::TempFolder data{"instrument-scene"};
    Settings settings;
    SongManager songs;
    CurrentSession session;
    SceneStack stack;
    SceneTransitionController transitions;
    RecordingCommandHandler handler;
};

inline int32_t LaneKey(int32_t lane) {
    return lane == 0 ? 4 : lane + 7;
}

// Plays the rest of the song to its end: every gem pressed on its frame (a chord's keys
// together) and each key held to its gem's end, or no key at all.
inline void PlaySong(TestScene& scene, bool press) {
    const SongData& chart = scene.GetSongData();
    int32_t next = 0;
    while (next < chart.GetGemCount() &&
           chart.GetInstrumentGemEvent(next)->GetStartTime() < scene.GetSongTime() - 100) {
        ++next;
    }
    int32_t releaseAt[4] = {-1, -1, -1, -1};
    for (int32_t frame = 0; frame < 20000 && scene.GetGameState() != GameScene::kSongOver;
         ++frame) {
        scene.OnTime(0, kTick);
        const int32_t now = scene.GetSongTime();
        for (int32_t lane = 0; lane < 4; ++lane) {
            if (releaseAt[lane] != -1 && now >= releaseAt[lane]) {
                scene.OnKeyUp(LaneKey(lane));
                releaseAt[lane] = -1;
            }
        }
        while (next < chart.GetGemCount() &&
               chart.GetInstrumentGemEvent(next)->GetStartTime() <= now) {
            const InstrumentGemEvent* gem = chart.GetInstrumentGemEvent(next++);
            if (press) {
                scene.OnKeyDown(LaneKey(gem->GetLane()));
                releaseAt[gem->GetLane()] = gem->GetEndTime();
            }
        }
    }
}

} // namespace instrumentstest
