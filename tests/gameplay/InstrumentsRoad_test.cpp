#include <gtest/gtest.h>

#include <filesystem>

#include "game/SceneOrder.h"
#include "gameplay/GameplayScenes.h"
#include "gameplay/HitListener.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "graphics/Messages.h"
#include "songs/Event.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "tests/game/SceneWorld.h"

// The instrument scene on the road of a whole game application over the built bundle: the
// command handler's factory row makes it through the program's gameplay factory, the scene
// framework loads its package and brings it on screen, its view passes it the global ticks
// and the keys of the focus, it plays a built-in song and asks for the results screen.
namespace {

using sceneworld::SceneWorld;

// The gameplay library's scenes first, the world's test screens otherwise.
class GameplayFirst : public sceneworld::Factory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        BaseScene* scene = GameplayScenes::NewScene(order);
        return scene != nullptr ? scene : sceneworld::Factory::NewScene(order);
    }
};

class InstrumentsRoad : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        // The built-in song's files beside the library.
        for (const auto& entry : std::filesystem::directory_iterator(TARNWICK_BUNDLE_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("harbourlights", 0) == 0) {
                std::filesystem::create_symlink(entry.path(), folder / name);
            }
        }
        GameManagerFactory::Install(&gameplayFirst);
    }
    InstrumentsGameScene* Scene() const {
        return dynamic_cast<InstrumentsGameScene*>(Transitions()->GetCurrentScene());
    }
    void Key(int32_t key, bool down) {
        Component* focus = app->GetCurrentFocus();
        ASSERT_NE(focus, nullptr);
        focus->SendMsg(focus, down ? FrameworkMsg::kKeyDown : FrameworkMsg::kKeyUp, key);
    }
    GameplayFirst gameplayFirst;
};

TEST_F(InstrumentsRoad, TheFactoryRowOpensTheSceneWhichPlaysTheSongToItsResults) {
    BootToMainMenu();
    SongManager* songs = SongManager::Get();
    ASSERT_NE(songs, nullptr);
    songs->UpdateSongList();
    ASSERT_TRUE(songs->InitSong(0, TWTypes::kGuitar));
    TWFacade::Get()->SetCurrentSession(TWTypes::kQuickPlay);
    TWSession* session = TWFacade::Get()->GetCurrentSession();
    session->SetSongId(0);
    session->SetInstrument(TWTypes::kGuitar);
    session->SetDifficulty(TWTypes::kEasy);

    Execute(CommandIds::cmdGotoInstrumentsGameScene);
    for (int i = 0; i < 400 && (Scene() == nullptr ||
                                Scene()->GetTransitionState() != BaseScene::kActiveState);
         ++i) {
        Tick();
    }
    InstrumentsGameScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetTransitionState(), BaseScene::kActiveState);
    EXPECT_NE(scene->GetRenderedComponent(GameSceneRenderingState::kComponent0), nullptr);
    const SongData& chart = scene->GetSongData();
    ASSERT_GT(chart.GetGemCount(), 10);

    // The global ticks reach the scene: the intro runs and play starts.
    for (int i = 0; i < 400 && scene->GetGameState() != GameScene::kPlaying; ++i) {
        Tick();
    }
    ASSERT_EQ(scene->GetGameState(), GameScene::kPlaying);

    // Keys of the focus press the lanes: every gem pressed on its frame.
    int32_t next = 0;
    for (int i = 0; i < 20000 && Transitions()->GetCurrentScene() == scene &&
                    scene->GetGameState() != GameScene::kSongOver;
         ++i) {
        Tick();
        while (next < chart.GetGemCount() &&
               chart.GetInstrumentGemEvent(next)->GetStartTime() <= scene->GetSongTime()) {
            const int32_t lane = chart.GetInstrumentGemEvent(next++)->GetLane();
            const int32_t key = lane == 0 ? 4 : lane + 7;
            Key(key, true);
            Key(key, false);
        }
    }
    ASSERT_EQ(scene->GetGameState(), GameScene::kSongOver);
    EXPECT_EQ(scene->GetHitListener()->GetHitCount(TWTypes::kHitGem), chart.GetGemCount());
    EXPECT_EQ(scene->GetHitListener()->GetMaxConsecutiveHits(), chart.GetGemCount());
}

} // namespace
