#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "framework/Application.h"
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

// The instrument scene over the real bundle drawn over a screen the previous scene left red,
// without clearing it: the stage fills every pixel the highway and the display leave, so
// nothing of the previous screen stays.
namespace {

using Rgba = test::GLContext::Rgba;

class GameSceneBackdrop : public test::GLTest {
protected:
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    void SetUp() override {
        test::GLTest::SetUp();
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(), data.Path().c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        ASSERT_TRUE(library->IsLibraryAvailable());
        library->SetImmediateLoadModeEnabled(true);
        songs.UpdateSongList();
        songs.InitSong(0, TWTypes::kGuitar);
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

    songtest::TempFolder data{"backdrop"};
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    Settings settings;
    SongManager songs;
    gameplaytest::CurrentSession session{TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kEasy, 0};
    SceneStack stack;
    SceneTransitionController transitions;
    gameplaytest::RecordingCommandHandler handler;
    std::unique_ptr<GLDisplayContext> display;
};

TEST_F(GameSceneBackdrop, NoPixelOfThePreviousScreenStaysBehindTheHighway) {
    auto* scene = new InstrumentsGameScene();
    stack.Push(scene);
    scene->SetTransitionState(BaseScene::kActiveState);
    scene->Load();
    ASSERT_TRUE(scene->IsLoaded());
    scene->CreateView();
    scene->GetEntryPoints();
    scene->BaseScene::GetView()->SetRect(0, 0, 320, 480);
    scene->Initialize();
    scene->ReceiveFocus();
    for (int i = 0; i < 30; ++i) {
        scene->OnTime(0, 16);
    }
    ASSERT_NE(0, scene->GetAnimatedBackground().GetVenuePackageId());
    display->BeginScene();
    display->SetAbsoluteClippingRect(0, 0, 320, 480);
    display->ClearFullscreen(Color888{255, 0, 0});
    scene->BaseScene::GetView()->OnDraw(*display);
    display->FlushRenderRequests2D();
    const std::vector<Rgba> pixels = Context().ReadPixels();
    int stale = 0;
    for (const Rgba& p : pixels) {
        stale += p == Rgba{255, 0, 0, 255} ? 1 : 0;
    }
    EXPECT_EQ(0, stale);
    scene->Unload();
}

} // namespace
