// The screens on the road of a song inside the whole game over the built bundle: musician
// select, the song-list and song loading screens, the pause menu and the results. Each test
// boots to the main menu on a manual clock and drives the real command handler.

#include "PlayRoadWorld.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/FileManager.h"
#include "game/Rewards.h"
#include "game/Statistics.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "menus/results/CircuitResultsScreen.h"
#include "menus/results/QuickPlayResultsScreen.h"
#include "menus/road/DownloadSongLoadingMenu.h"
#include "menus/road/InitSongListLoadingMenu.h"
#include "menus/road/MusicianSelectMenu.h"
#include "menus/road/PauseMenu.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitResource.h"
#include "songs/CircuitSession.h"
#include "songs/GameLibrary.h"
#include "songs/UnlockedData.h"
#include "tests/support/HeldDataFolder.h"

namespace {

using playroad::C;
using playroad::CaptionOf;

class PlayRoadTest : public playroad::PlayRoadWorld {
protected:
    MusicianSelectMenu* OpenMusicianSelect() {
        StartQuickPlay();
        Execute(C::cmdGotoMusicianSelectMenu);
        return RunUntilScreen<MusicianSelectMenu>(kMusicianSelect);
    }
};

TEST_F(PlayRoadTest, ChoosingAnInstrumentAndADifficultyLoadsTheSongAndStartsTheGame) {
    BootToMainMenu();
    MusicianSelectMenu* menu = OpenMusicianSelect();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CaptionOf(menu->GetCaptionText()), "The Lantern Keepers - Harbour Lights");
    ASSERT_NE(menu->GetDifficultyList(), nullptr);
    EXPECT_FALSE(menu->GetDifficultyList()->IsVisible());
    menu->OnCommand(C::cmdSelectGuitarInstrument);
    EXPECT_EQ(menu->GetChosenInstrument(), TWTypes::kGuitar);
    EXPECT_TRUE(menu->GetDifficultyList()->IsVisible());
    menu->OnCommand(C::cmdSelectMediumDifficulty);
    EXPECT_EQ(Session()->GetInstrumentLocal(), TWTypes::kGuitar);
    EXPECT_EQ(Session()->GetDifficultyLocal(), TWTypes::kMedium);
    // Not in memory: the loading screen prepares the song, then the game scene follows.
    shown.clear();
    ASSERT_TRUE(RunUntilActive(kGameScene));
    EXPECT_EQ(shown, (std::vector<int32_t>{kLoading, kGameScene}));
    EXPECT_TRUE(SongManager::Get()->IsSongReady(Session()->GetSongId(), TWTypes::kGuitar));
}

TEST_F(PlayRoadTest, AnInstrumentChosenAgainIsGivenUpAndRowsOutsideTheMaskAreDisabled) {
    BootToMainMenu();
    StartQuickPlay();
    Session()->SetAvailableInstruments(4 | 1); // guitar and bass only
    Execute(C::cmdGotoMusicianSelectMenu);
    MusicianSelectMenu* menu = RunUntilScreen<MusicianSelectMenu>(kMusicianSelect);
    ASSERT_NE(menu, nullptr);
    // Rows: bass, guitar, drums, vocals.
    const bool enabled[4] = {true, true, false, false};
    for (int32_t row = 0; row < 4; ++row) {
        Selection* selection = menu->GetInstrumentRow(row);
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->IsEnabled(), enabled[row]) << row;
        EXPECT_EQ(selection->GetChild(2)->IsVisible(), !enabled[row]) << row;
    }
    menu->OnCommand(C::cmdSelectBassInstrument);
    EXPECT_TRUE(menu->GetInstrumentRow(0)->IsSelected());
    menu->OnCommand(C::cmdSelectGuitarInstrument);
    EXPECT_FALSE(menu->GetInstrumentRow(0)->IsSelected());
    EXPECT_TRUE(menu->GetInstrumentRow(1)->IsSelected());
    EXPECT_TRUE(menu->GetDifficultyList()->IsVisible());
    menu->OnCommand(C::cmdSelectGuitarInstrument);
    EXPECT_EQ(menu->GetChosenInstrument(), -1);
    EXPECT_FALSE(menu->GetInstrumentRow(1)->IsSelected());
    EXPECT_FALSE(menu->GetDifficultyList()->IsVisible());
    // English: the difficulty list is 91 pixels wide, its frame 80 more.
    EXPECT_EQ(MusicianSelectMenu::GetDifficultyWidth(), 91);
    EXPECT_EQ(menu->GetDifficultyList()->GetWidth(), 91);
    EXPECT_EQ(menu->GetDifficultyRow(0)->GetWidth(), 91);
}

struct ResultCase {
    bool succeeded;
    int32_t points;
    int32_t stars;
    const char* scoreLine; // the displayed text of the score line
    const char* title;
    bool postRow;
};

TEST_F(PlayRoadTest, ResultsShowTheNewBestLabelOnlyForABetterScoreAndOneStarGlyphPerStar) {
    BootToMainMenu();
    const ResultCase cases[] = {
        {true, 12345, 3, "NEW 12,345sss", "Song Passed!", true},
        {true, 12000, 5, "12,000sssss", "Song Passed!", true},
        {true, 20000, 0, "NEW 20,000", "Song Passed!", true},
        {false, 0, 0, "42% played", "Song Failed", false},
    };
    for (const ResultCase& c : cases) {
        StartQuickPlay();
        Session()->SetInstrument(TWTypes::kGuitar);
        Session()->SetDifficulty(TWTypes::kMedium);
        TWScore& score = *Session()->GetScore();
        score.Reset();
        score.SetSongSucceeded(c.succeeded);
        score.SetPoints(c.points);
        score.SetStars(c.stars);
        score.SetGemSuccessPercent(87);
        score.SetMaxStreak(42);
        score.SetSongDurationCompletePercent(42);
        Execute(C::cmdGotoQuickPlayResultScreen);
        auto* results = RunUntilScreen<QuickPlayResultsScreen>(kQuickPlayResults);
        ASSERT_NE(results, nullptr) << c.points;
        EXPECT_EQ(playroad::Displayed(results->GetScoreLine()), c.scoreLine) << c.points;
        EXPECT_EQ(CaptionOf(results->GetResultTitle()), c.title);
        const std::vector<int32_t> rows = RowCommands(results->GetScroller());
        EXPECT_EQ(std::count(rows.begin(), rows.end(), 125), c.postRow ? 1 : 0) << c.points;
        EXPECT_EQ(results->GetDecoration(0)->IsVisible(), !c.succeeded);
        if (c.succeeded) {
            EXPECT_EQ(CaptionOf(results->GetHitPercentText()), "87%");
            EXPECT_EQ(CaptionOf(results->GetStreakLine()), "Longest streak: 42");
        }
        while (PopupCount() > 0 && DismissPopup()) {
        }
        Execute(C::cmdPopAllAndGotoMainMenu);
        ASSERT_TRUE(RunUntilActive(kMainMenu));
    }
    EXPECT_EQ(Statistics::Get()->GetBestScore(SongId("harbourlights"), TWTypes::kGuitar), 20000);
}

TEST_F(PlayRoadTest, RewardPopupsComeOneByOneInRewardOrderBeforeTheLinesOpen) {
    BootToMainMenu();
    StartQuickPlay();
    Session()->SetInstrument(TWTypes::kGuitar);
    Session()->SetDifficulty(TWTypes::kHard);
    TWScore& score = *Session()->GetScore();
    score.Reset();
    score.SetSongSucceeded(true);
    score.SetPoints(50000);
    score.SetStars(5);
    score.SetGemSuccessPercent(100);
    score.SetMaxStreak(5000);
    score.UpdateOverdriveTime(600000);
    Execute(C::cmdGotoQuickPlayResultScreen);
    auto* results = RunUntilScreen<QuickPlayResultsScreen>(kQuickPlayResults);
    ASSERT_NE(results, nullptr);
    // Every achievement reached is shown, in achievement order.
    std::vector<std::string> expected;
    UnlockedData captions;
    for (int32_t a = 0; a < TWTypes::kAchievementCount; ++a) {
        if (Rewards::Get()->GetAchievementRewardState(a) == Rewards::kShown) {
            String text;
            captions.UpdateUnlockedAchievementString(a, text);
            expected.push_back(playroad::Utf8(text));
        }
    }
    ASSERT_GE(expected.size(), 3u);
    std::vector<std::string> shownPopups;
    for (std::string text; PopupCount() > 0 && RunUntilPopup();) {
        EXPECT_TRUE(results->IsAnimationPending());
        ASSERT_TRUE(DismissPopup(&text));
        shownPopups.push_back(text);
    }
    Tick();
    EXPECT_EQ(shownPopups, expected);
    EXPECT_FALSE(results->IsAnimationPending());
    EXPECT_EQ(results->GetLineAnimationCount(), 4);
}

TEST_F(PlayRoadTest, LeavingTheResultsSavesTheBestScoreOnlyOnceTheMainMenuAllowsSaving) {
    BootToMainMenu();
    StartQuickPlay();
    const int32_t song = Session()->GetSongId();
    // Saves are enabled by the main menu; until then the results write nothing.
    for (const bool enabled : {false, true}) {
        if (enabled) {
            FileManager::Get()->EnableWriteObject(); // what the main menu does when it opens
        }
        StartQuickPlay(song);
        Session()->SetInstrument(TWTypes::kDrums);
        Session()->SetDifficulty(TWTypes::kEasy);
        TWScore& score = *Session()->GetScore();
        score.Reset();
        score.SetSongSucceeded(true);
        score.SetPoints(enabled ? 7777 : 5555);
        score.SetStars(2);
        Execute(C::cmdGotoQuickPlayResultScreen);
        ASSERT_TRUE(RunUntilActive(kQuickPlayResults));
        while (PopupCount() > 0 && DismissPopup()) {
        }
        Execute(C::cmdPopAllAndGotoMainMenu);
        ASSERT_TRUE(RunUntilActive(kMainMenu));
        const bool saved =
            std::filesystem::exists(data / "a1") || std::filesystem::exists(data / "a2");
        EXPECT_EQ(saved, enabled);
    }
    // A new run over the same data folder reads the result back.
    Transitions()->SetObserver(nullptr);
    app.reset();
    app = std::make_unique<GameApp>();
    Transitions()->SetObserver(this);
    BootToMainMenu();
    EXPECT_EQ(Statistics::Get()->GetBestScore(song, TWTypes::kDrums), 7777);
}

// No save can be written (a folder stands at both save files' paths): the results of a song
// say, after its rewards, that its progress could not be saved, why, and what becomes of it;
// they and the main menu go on, and nothing more is told while the saves keep failing (the
// main menu's save, the next song's results). Once files can be written again, the next
// results tell that saving works again, and then nothing; the best score, kept in memory, was
// written.
TEST_F(PlayRoadTest, ResultsAndTheMainMenuGoOnWhenTheSaveFailsAndTheScoreIsKept) {
    BootToMainMenu();
    FileManager::Get()->EnableWriteObject(); // what the main menu does when it opens
    std::filesystem::create_directories(data / "a1" / "kept");
    std::filesystem::create_directories(data / "a2" / "kept");
    StartQuickPlay();
    const int32_t song = Session()->GetSongId();
    // A song passed with these points, its results and then the main menu: what they told.
    const auto played = [&](int32_t points) {
        StartQuickPlay(song);
        Session()->SetInstrument(TWTypes::kGuitar);
        Session()->SetDifficulty(TWTypes::kEasy);
        TWScore& score = *Session()->GetScore();
        score.Reset();
        score.SetSongSucceeded(true);
        score.SetPoints(points);
        score.SetStars(2);
        Execute(C::cmdGotoQuickPlayResultScreen);
        EXPECT_TRUE(RunUntilActive(kQuickPlayResults));
        std::vector<std::string> told;
        for (std::string text; PopupCount() > 0 && DismissPopup(&text);) {
            told.push_back(text);
        }
        Execute(C::cmdPopAllAndGotoMainMenu);
        EXPECT_TRUE(RunUntilActive(kMainMenu, 200))
            << "the results leave and the main menu comes in";
        for (std::string text; PopupCount() > 0 && DismissPopup(&text);) {
            told.push_back("main menu: " + text);
        }
        return told;
    };
    const std::string notSaved =
        "The progress of this song could not be saved. The save folder cannot be written to. "
        "The changes are saved as soon as a save succeeds; if the game is closed before that, "
        "they are lost.";
    std::vector<std::string> told = played(6543);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), notSaved) << "after the rewards";
    EXPECT_EQ(std::count(told.begin(), told.end(), notSaved), 1);
    EXPECT_EQ(played(6000), std::vector<std::string>{}) << "told once while the saves fail";
    EXPECT_TRUE(std::filesystem::is_directory(data / "a2" / "kept"));
    std::filesystem::remove_all(data / "a1");
    std::filesystem::remove_all(data / "a2");
    EXPECT_EQ(played(5000),
              std::vector<std::string>{"Saving works again: all your changes are saved."});
    EXPECT_EQ(played(4000), std::vector<std::string>{}) << "a save that holds";
    Transitions()->SetObserver(nullptr);
    app.reset();
    app = std::make_unique<GameApp>();
    Transitions()->SetObserver(this);
    BootToMainMenu();
    EXPECT_EQ(Statistics::Get()->GetBestScore(song, TWTypes::kGuitar), 6543);
}

// A save file that cannot be read at start-up (here a link that leads back to itself, which no
// one may open, not even the superuser), or a data folder that another program holds, holds
// back every save of the run: the results of each song, passed or failed, say first that its
// progress is not saved, and why; nothing is written.
TEST_F(PlayRoadTest, ResultsTellThatTheSongIsNotSavedWhileNoSaveIsWritten) {
    struct Case {
        const char* what;
        bool held; // else a1 leads back to itself
        const char* told;
    };
    const Case cases[] = {
        {"a save file that cannot be read", false,
         "The progress of this song is not saved: the save file cannot be read."},
        {"a data folder another program holds", true,
         "The progress of this song is not saved: the profile is open in another window."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app != nullptr) {
            Transitions()->SetObserver(nullptr);
            app.reset();
        }
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        std::unique_ptr<test::HeldDataFolder> other;
        if (c.held) {
            other = std::make_unique<test::HeldDataFolder>(data);
            ASSERT_TRUE(other->Held());
        } else {
            ASSERT_EQ(::symlink("a1", (data / "a1").c_str()), 0);
        }
        const auto folder = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(data)) {
                std::error_code error; // a link that leads back to itself has no size
                const uintmax_t size = std::filesystem::file_size(entry.path(), error);
                names.push_back(entry.path().filename().string() + " " +
                                (error ? std::string("-") : std::to_string(size)));
            }
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = folder();
        app = std::make_unique<GameApp>();
        Transitions()->SetObserver(this);
        BootToMainMenu();
        FileManager::Get()->EnableWriteObject(); // what the main menu does when it opens
        ASSERT_TRUE(FileManager::Get()->AreSavesWithheld());
        StartQuickPlay();
        const int32_t song = Session()->GetSongId();
        for (const bool passed : {true, false}) {
            SCOPED_TRACE(passed ? "passed" : "failed");
            StartQuickPlay(song);
            Session()->SetInstrument(TWTypes::kGuitar);
            Session()->SetDifficulty(TWTypes::kEasy);
            TWScore& score = *Session()->GetScore();
            score.Reset();
            score.SetSongSucceeded(passed);
            score.SetPoints(4321);
            score.SetStars(passed ? 3 : 0);
            Execute(C::cmdGotoQuickPlayResultScreen);
            ASSERT_TRUE(RunUntilActive(kQuickPlayResults));
            std::string told;
            ASSERT_TRUE(DismissPopup(&told));
            EXPECT_EQ(told, c.told);
            while (PopupCount() > 0 && DismissPopup()) {
            }
            Execute(C::cmdPopAllAndGotoMainMenu);
            ASSERT_TRUE(RunUntilActive(kMainMenu));
        }
        Transitions()->SetObserver(nullptr);
        app.reset(); // the game closes
        EXPECT_FALSE(std::filesystem::exists(data / "a2")) << "a save is written";
        if (c.held) {
            EXPECT_EQ(folder(), before) << "the other program's folder is written";
        } else {
            EXPECT_TRUE(std::filesystem::is_symlink(data / "a1"));
        }
    }
}

TEST_F(PlayRoadTest, TourResultsQueueEventsThenCitiesThenAchievementsThenRewards) {
    BootToMainMenu();
    // The tour's data, as the tour screens fill it.
    ASSERT_NO_FATAL_FAILURE(BuildTour());
    TWFacade::Get()->SetCurrentSession(TWTypes::kCircuit);
    auto* tour = static_cast<CircuitSession*>(Session());
    tour->SetCityId(0);
    tour->SetEventId(0);
    const CircuitEvent* gig = TWFacade::Get()->GetCity(0)->GetEvent(0);
    ASSERT_NE(gig, nullptr);
    tour->SetSongId(gig->GetSongId());
    tour->SetInstrument(TWTypes::kBass);
    tour->SetDifficulty(TWTypes::kHard);
    TWScore& score = *tour->GetScore();
    score.Reset();
    score.SetSongSucceeded(true);
    score.SetPoints(40000);
    score.SetStars(5);
    score.SetGemSuccessPercent(100);
    score.SetMaxStreak(3000);
    Execute(C::cmdGotoCircuitResultScreen);
    auto* results = RunUntilScreen<CircuitResultsScreen>(kTourResults);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(CaptionOf(results->GetReturnToCityText()), "Back to Harbour Town");
    EXPECT_EQ(CaptionOf(results->GetFansLine()).rfind("+", 0), 0u);
    // Popups by kind: 0 a new gig, 1 a new city, 2 an achievement, 3 a reward.
    const char* const kinds[] = {"New gig in", "New city:", "Achievement:", "Reward:"};
    std::vector<int> order;
    for (std::string text; PopupCount() > 0 && DismissPopup(&text);) {
        int kind = -1;
        for (int k = 0; k < 4; ++k) {
            kind = text.rfind(kinds[k], 0) == 0 ? k : kind;
        }
        order.push_back(kind);
    }
    ASSERT_FALSE(order.empty());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << ::testing::PrintToString(order);
    EXPECT_EQ(order.front(), 0);
    EXPECT_EQ(std::count(order.begin(), order.end(), -1), 0);
    EXPECT_TRUE(std::count(order.begin(), order.end(), 2) > 0);
    EXPECT_FALSE(gig->IsNew());
}

struct PauseCase {
    int32_t session;
    std::vector<int32_t> rows;
    const char* cityCaption;
};

TEST_F(PlayRoadTest, PauseRowsFollowTheSessionAlwaysInTheirOrder) {
    BootToMainMenu();
    const PauseCase cases[] = {
        {TWTypes::kQuickPlay, {-74, -24, 36, -26, -25}, nullptr},
        {TWTypes::kCircuit, {-74, -24, 36, 102, -25}, "Back to Harbour Town"},
        {TWTypes::kOpenJam, {-74, -24, 36, 41, -25}, nullptr},
        {TWTypes::kLeaderboard, {-74, -24, 36, -25}, nullptr},
    };
    for (const PauseCase& c : cases) {
        TWFacade::Get()->SetCurrentSession(c.session);
        if (c.session == TWTypes::kCircuit) {
            static_cast<CircuitSession*>(Session())->SetCityId(0);
        }
        Execute(C::cmdGotoPauseMenu);
        PauseMenu* pause = RunUntilScreen<PauseMenu>(kPause);
        ASSERT_NE(pause, nullptr) << c.session;
        EXPECT_TRUE(pause->HasFlag(PauseMenu::kFlag));
        EXPECT_EQ(RowCommands(pause->GetScroller()), c.rows) << c.session;
        if (c.cityCaption != nullptr) {
            const auto* city =
                dynamic_cast<const Selection*>(pause->GetScroller()->GetElementAt(3));
            EXPECT_EQ(CaptionOf(dynamic_cast<const Text*>(city->GetChild(0))), c.cityCaption);
        }
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(kMainMenu)) << c.session;
    }
}

} // namespace
