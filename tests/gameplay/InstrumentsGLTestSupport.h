#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "content/Look.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "game/View.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"
#include "songs/SongManager.h"
#include "tests/gameplay/GameSceneTestSupport.h"
#include "tests/support/GLContext.h"
#include "tests/support/SongFiles.h"

// The instrument scene over the real scene package of the built bundle, on the first
// built-in song (on guitar unless told), with a real GL display of 320 x 480 to draw it into
// and read it back.
namespace instrumentstest {

class InstrumentSceneGLTest : public test::GLTest {
public:
    using Rgba = test::GLContext::Rgba;

protected:
    explicit InstrumentSceneGLTest(const char* folder = "instrument-gl",
                                   int32_t difficulty = TWTypes::kHard,
                                   int32_t instrument = TWTypes::kGuitar)
        : data(folder), instrument(instrument),
          session(TWTypes::kQuickPlay, instrument, difficulty, 0) {}

    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }

    void SetUp() override {
        test::GLTest::SetUp();
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                data.Path().c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        ASSERT_TRUE(library->IsLibraryAvailable());
        library->SetImmediateLoadModeEnabled(true);
        songs.UpdateSongList();
        songs.InitSong(0, instrument);
        handler.Initialize(&transitions, &stack);
        display = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        display->InitializeGL();
        display->ActivateZBuffer(true);
    }
    void TearDown() override {
        stack.PopAll();
        songs.Unload();
        display.reset();
        library.reset();
        languages.reset();
        test::GLTest::TearDown();
    }

    // A scene of the current session entered as the scene framework does, ready to draw.
    InstrumentsGameScene* Enter() {
        auto* scene = new InstrumentsGameScene();
        stack.Push(scene);
        scene->SetTransitionState(BaseScene::kActiveState);
        scene->Load();
        EXPECT_TRUE(scene->IsLoaded());
        scene->CreateView();
        scene->GetEntryPoints();
        scene->BaseScene::GetView()->SetRect(0, 0, 320, 480);
        scene->Initialize();
        scene->ReceiveFocus();
        return scene;
    }

    // One frame of the scene's view over a screen cleared to `clear`, read back.
    std::vector<Rgba> Draw(const InstrumentsGameScene& scene, Color888 clear = Color888{0, 0, 0}) {
        display->BeginScene();
        display->SetAbsoluteClippingRect(0, 0, 320, 480);
        display->ClearFullscreen(clear);
        scene.BaseScene::GetView()->OnDraw(*display);
        display->FlushRenderRequests2D();
        return Context().ReadPixels();
    }

    static const Rgba& At(const std::vector<Rgba>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y) * 320 + x];
    }
    // How many pixels of a box are within `tolerance` of a colour (16-bit pictures round it).
    static int Count(const std::vector<Rgba>& pixels, int x0, int y0, int x1, int y1,
                     bundle::Rgb colour, int tolerance = 20) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Rgba& p = At(pixels, x, y);
                count += std::abs(p.r - colour.r) <= tolerance &&
                         std::abs(p.g - colour.g) <= tolerance &&
                         std::abs(p.b - colour.b) <= tolerance;
            }
        }
        return count;
    }

    songtest::TempFolder data;
    int32_t instrument;
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    Settings settings;
    SongManager songs;
    gameplaytest::CurrentSession session;
    SceneStack stack;
    SceneTransitionController transitions;
    gameplaytest::RecordingCommandHandler handler;
    std::unique_ptr<GLDisplayContext> display;
};

} // namespace instrumentstest
