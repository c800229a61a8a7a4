#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/PackageLoader.h"
#include "framework/TimeSystem.h"
#include "game/Settings.h"
#include "game/View.h"
#include "gameplay/vocals/VocalGameScene.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "tests/gameplay/GameSceneTestSupport.h"
#include "tests/support/SongFiles.h"

// The vocal scene's world for the tests: the game library over the built bundle in immediate
// mode, a manual global clock, the game around the scene (settings, the song catalogue over
// the bundle's built-in songs, the session on vocals, the command handler and the scene
// stack), and the scene entered as the scene framework enters it.
namespace vocaltest {

class VocalWorld : public ::testing::Test {
protected:
    static constexpr int32_t kTick = 16;
    static constexpr int32_t kChartSong = 3;

    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    void SetUp() override {
        Application::SetFolders(TARNWICK_BUNDLE_DIR "/", (data.Path() + "/").c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        SetGlobalTime(&root);
        settings = std::make_unique<Settings>();
        songs = std::make_unique<SongManager>();
        handler.Initialize(&transitions, &stack);
    }
    void TearDown() override {
        // Scenes the transitions hold are unloaded while the library is still there.
        transitions.Terminate();
        // As the scene framework leaves a scene: unloaded and its view deleted, then released.
        if (entered != nullptr) {
            entered->Unload();
            entered->DeleteView();
        }
        stack.PopAll();
        for (MetaPackage* handle : held) {
            library->ReleasePackage(handle);
        }
        held.clear();
        songs->Unload();
        songs.reset();
        settings.reset();
        SetGlobalTime(nullptr);
        library.reset();
        languages.reset();
    }
    // Holds a package of the bundle (and its dependencies).
    void Hold(uint32_t id) {
        MetaPackage* handle = library->GetPackage(static_cast<PackageId>(id));
        ASSERT_TRUE(library->IsPackageLoaded(handle)) << std::hex << id;
        held.push_back(handle);
    }
    // One tick of the global clock, then the queued package loads, as the frame does.
    void Tick(int32_t ms = kTick) {
        now += ms;
        root.OnTime(now, ms);
        PackageLoader::GetInstance()->LoadQueuedPackages();
    }
    // The session on vocals (easy) with a song whose chart is the given MIDI file.
    void UseChart(const std::vector<uint8_t>& midi, int32_t sessionType = TWTypes::kQuickPlay) {
        session = std::make_unique<gameplaytest::CurrentSession>(sessionType, TWTypes::kVocals,
                                                                 TWTypes::kEasy, kChartSong);
        auto* bytes = new signed char[midi.size()];
        for (size_t i = 0; i < midi.size(); ++i) {
            bytes[i] = static_cast<signed char>(midi[i]);
        }
        songs->GetSong(kChartSong)->SetMidiBuffer(bytes, static_cast<int32_t>(midi.size()));
    }
    // The session on vocals with a built-in song of the bundle, its chart and streams opened.
    void UseBuiltinSong(int32_t id, int32_t difficulty) {
        session = std::make_unique<gameplaytest::CurrentSession>(TWTypes::kQuickPlay,
                                                                 TWTypes::kVocals, difficulty, id);
        songs->UpdateSongList();
        ASSERT_TRUE(songs->InitSong(id, TWTypes::kVocals));
    }
    // A new vocal scene on top of the stack, entered: loaded, its view built and sized,
    // initialised and focused.
    VocalGameScene* Enter() {
        auto* scene = new VocalGameScene();
        stack.Push(scene);
        scene->SetTransitionState(BaseScene::kActiveState);
        scene->Load();
        EXPECT_TRUE(scene->IsLoaded());
        scene->CreateView();
        if (View* view = static_cast<BaseScene*>(scene)->GetView()) {
            view->SetRect(0, 0, 320, 480);
        }
        scene->GetEntryPoints();
        scene->Initialize();
        scene->OnInitialized();
        scene->ReceiveFocus();
        entered = scene;
        return scene;
    }
    // Ticks the scene and the global clock until the scene plays.
    void PlayIntro(VocalGameScene& scene) {
        for (int32_t i = 0; i < 1000 && scene.GetGameState() != GameScene::kPlaying; ++i) {
            Frame(scene);
        }
        ASSERT_EQ(GameScene::kPlaying, scene.GetGameState());
    }
    void Frame(VocalGameScene& scene) {
        scene.OnTime(now + kTick, kTick);
        Tick();
    }

    VocalGameScene* entered = nullptr;
    songtest::TempFolder data{"vocal-data"};
    TimeSystem root;
    int32_t now = 0;
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    std::vector<MetaPackage*> held;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SongManager> songs;
    std::unique_ptr<gameplaytest::CurrentSession> session;
    SceneStack stack;
    SceneTransitionController transitions;
    gameplaytest::RecordingCommandHandler handler;
};

} // namespace vocaltest
