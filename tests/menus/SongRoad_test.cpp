// The road of one song end to end inside the whole game over the built bundle, with every
// screen that exists: the maker's splash, the main menu, the song list, musician select, the
// song loading screen, the instrument game played by keys to the song's end, the quick play
// results and back to the main menu. Each screen is rendered by the real OpenGL ES 1.1
// renderer and kept as a PNG in the build's artefacts folder for a person to look at; the
// saved profile afterwards holds the song's result.

#include "GLRoadWorld.h"

#include <algorithm>
#include <set>
#include <vector>

#include "framework/KeyManager.h"
#include "game/Statistics.h"
#include "gameplay/GameplayScenes.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "graphics/DisplayManager.h"
#include "graphics/Messages.h"
#include "graphics/Presenter.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "host/GLSurface.h"
#include "menus/MenuScreens.h"
#include "menus/front/MainMenu.h"
#include "menus/results/QuickPlayResultsScreen.h"
#include "menus/road/MusicianSelectMenu.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "tests/support/GLContext.h"
#include "tests/support/ScreenPens.h"

namespace {

using playroad::C;
using playroad::Rgba;

class SongRoadTest : public playroad::GLRoadWorld {
protected:
    // Runs the command of the current menu's row that carries it, as a tap on the row does.
    void ChooseRow(int32_t command) {
        BaseScene* scene = Current();
        ASSERT_NE(scene, nullptr);
        scene->OnCommand(command);
    }
    // Closes the popup on screen as a player does: a tap on the select soft key at the
    // bottom left of the screen through the pen input, or the return key through the
    // application's key input. True when the popup went.
    bool ClosePopupByHand(bool byKey) {
        if (!RunUntilPopup()) {
            return false;
        }
        // A player answers once the popup has opened.
        for (int i = 0;
             i < 200 && PopupManager::Get()->GetActivePopup()->GetState() != Popup::kShown; ++i) {
            Tick();
        }
        const int32_t before = PopupCount();
        if (byKey) {
            app->OnKeyFromOS(::Key::kReturn, false);
            Tick();
            app->OnKeyFromOS(::Key::kReturn, true);
        } else {
            test::ScreenPens pens;
            pens.Down(32, 463);
            Tick();
            pens.Up(32, 463);
        }
        for (int i = 0; i < 200 && PopupCount() >= before; ++i) {
            Tick();
        }
        return PopupCount() < before;
    }
    void Key(int32_t key, bool down) {
        Component* focus = app->GetCurrentFocus();
        ASSERT_NE(focus, nullptr);
        focus->SendMsg(focus, down ? FrameworkMsg::kKeyDown : FrameworkMsg::kKeyUp, key);
    }
    // From the start through quick play, musician select (guitar, easy) and the song played
    // by keys to its end; with screenshots kept when `shots` is true.
    void PlayQuickPlaySong(bool shots) {
        mShots = shots;
        // The maker's splash, then the main menu.
        BootThroughSplash(mShots ? "splash" : nullptr);
        MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
        Shot("main-menu");

        // Quick play: the song list (prepared by its loading screen).
        ChooseRow(C::cmdGotoQuickPlaySession);
        ASSERT_TRUE(RunUntilActive(kSongList, 2000));
        Shot("song-list");
        const int32_t song = SongId("harbourlights");
        ASSERT_GE(song, 0);
        ChooseRow(251 + song);

        // Musician select: guitar, easy.
        auto* musicians = RunUntilScreen<MusicianSelectMenu>(kMusicianSelect);
        ASSERT_NE(musicians, nullptr);
        Shot("musician-select");
        ChooseRow(C::cmdSelectGuitarInstrument);
        ChooseRow(C::cmdSelectEasyDifficulty);

        // The loading screen, then the game.
        for (int i = 0; i < 400 && (Current() == nullptr || Current()->GetSceneId() != kLoading);
             ++i) {
            Tick();
        }
        ASSERT_NE(Current(), nullptr);
        Shot("loading");
        auto* game = RunUntilScreen<InstrumentsGameScene>(kGameScene, 2000);
        ASSERT_NE(game, nullptr);
        for (int i = 0; i < 400 && game->GetGameState() != GameScene::kPlaying; ++i) {
            Tick();
        }
        ASSERT_EQ(game->GetGameState(), GameScene::kPlaying);
        const SongData& chart = game->GetSongData();
        int32_t next = 0;
        bool shotGame = false;
        for (int i = 0;
             i < 20000 && Current() == game && game->GetGameState() != GameScene::kSongOver; ++i) {
            Tick();
            while (next < chart.GetGemCount() &&
                   chart.GetInstrumentGemEvent(next)->GetStartTime() <= game->GetSongTime()) {
                const int32_t lane = chart.GetInstrumentGemEvent(next++)->GetLane();
                const int32_t key = lane == 0 ? 4 : lane + 7;
                Key(key, true);
                Key(key, false);
            }
            if (!shotGame && next > 20) {
                Shot("game");
                shotGame = true;
            }
        }
    }
    void Shot(const char* name) {
        if (mShots) {
            EXPECT_GT(Shoot(name), 2u);
        }
    }
    bool mShots = true;
};

TEST_F(SongRoadTest, SplashMenusSongGameResultsAndBackWithTheResultSaved) {
    PlayQuickPlaySong(true);
    if (HasFatalFailure()) {
        return;
    }
    const int32_t song = SongId("harbourlights");

    // The results, their reward popups, then back to the main menu.
    auto* results = RunUntilScreen<QuickPlayResultsScreen>(kQuickPlayResults, 2000);
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(Session()->GetScore()->IsSongSucceeded());
    const int32_t points = Session()->GetScore()->GetPoints();
    EXPECT_GT(points, 0);
    bool shotResults = false;
    int closed = 0;
    while (PopupCount() > 0 && RunUntilPopup()) {
        if (!shotResults) {
            EXPECT_GT(Shoot("results-reward"), 2u);
            shotResults = true;
        }
        ASSERT_TRUE(ClosePopupByHand(false)) << PopupText();
        ++closed;
    }
    EXPECT_GT(closed, 0);
    for (int i = 0; i < 200; ++i) {
        Tick(); // the result lines open
    }
    EXPECT_GT(Shoot("results"), 2u);
    ChooseRow(C::cmdPopAllAndGotoMainMenu);
    ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
    EXPECT_GT(Shoot("main-menu-after"), 2u);

    // The profile on disk holds the result: a new run reads it back.
    Transitions()->SetObserver(nullptr);
    app.reset();
    app = std::make_unique<GameApp>();
    Transitions()->SetObserver(this);
    BootThroughSplash(nullptr);
    EXPECT_EQ(Statistics::Get()->GetBestScore(song, TWTypes::kGuitar), points);
}

// The reward popups over the results close by the return key (the select key) as well.
TEST_F(SongRoadTest, TheResultsRewardPopupsCloseByTheReturnKey) {
    PlayQuickPlaySong(false);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_NE(RunUntilScreen<QuickPlayResultsScreen>(kQuickPlayResults, 2000), nullptr);
    int closed = 0;
    while (PopupCount() > 0 && RunUntilPopup()) {
        ASSERT_TRUE(ClosePopupByHand(true)) << PopupText();
        ++closed;
    }
    EXPECT_GT(closed, 0);
}

} // namespace
