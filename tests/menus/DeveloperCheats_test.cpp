// What the developer cheats do: autoplay presses the chart's lanes through the OS event queue
// (the keys reach the application only when the next frame drains it), complete-tour fills the
// bundle's real tour, and the tip viewer pages through the bundle's tips and trivia.

#include "MenuTestSupport.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#include "framework/EventQueue.h"
#include "game/Cheats.h"
#include "game/CommandIds.h"
#include "game/GameCommandHandler.h"
#include "game/Rewards.h"
#include "graphics/Messages.h"
#include "graphics/Text.h"
#include "menus/front/TipViewerScene.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitResource.h"
#include "songs/Event.h"
#include "songs/Song.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "songs/SongPool.h"
#include "songs/TWFacade.h"

namespace {

using menutest::RecordingHandler;

namespace fs = std::filesystem;

// The application, recording the key messages that reach it (it is its own focus).
class KeyApp : public Application {
public:
    void OnLowMemoryWarning() override {}
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kKeyDown || id == FrameworkMsg::kKeyUp) {
            keys.push_back((id == FrameworkMsg::kKeyDown ? "down " : "up ") +
                           std::to_string(param));
        }
        return 0;
    }
    std::vector<std::string> keys;
};

class AutoPlayTest : public ::testing::Test {
protected:
    void SetUp() override { ClearEvents(); }
    void TearDown() override { ClearEvents(); }
    // One frame: the queue drained, then the scene's tick asking autoplay for a gem.
    void Frame(int32_t sceneId, int32_t songTime) {
        ProcessEvents();
        frameStart = app.keys.size();
        cheat.MonitorAutoplay(sceneId, songTime, data);
    }
    KeyApp app;
    AutoPlayCheat cheat;
    SongData data;
    size_t frameStart = 0;
};

TEST_F(AutoPlayTest, LaneKeysArriveOnTheNextFrameNeverInsideTheTick) {
    data.AddGem(new InstrumentGemEvent(0, 100, 110));
    data.AddGem(new InstrumentGemEvent(2, 100, 110)); // a chord: same start
    data.AddGem(new InstrumentGemEvent(1, 300, 310));
    data.AddGem(new InstrumentGemEvent(7, 400, 410)); // no such lane: skipped
    Frame(21, 100);
    EXPECT_EQ(0, GetEventCount()) << "a gem not yet started";
    Frame(21, 150);
    EXPECT_EQ(1, GetEventCount());
    EXPECT_EQ(frameStart, app.keys.size()) << "nothing during the tick";
    EXPECT_TRUE(cheat.IsLanePressed(0));
    Frame(21, 160);
    EXPECT_EQ(std::vector<std::string>({"down 4"}), app.keys);
    EXPECT_TRUE(cheat.IsLanePressed(2)); // the chord's second gem: nothing released first
    Frame(21, 350);                      // a later gem releases both lanes, then presses
    EXPECT_FALSE(cheat.IsLanePressed(0));
    EXPECT_FALSE(cheat.IsLanePressed(2));
    EXPECT_TRUE(cheat.IsLanePressed(1));
    EXPECT_EQ(3, GetEventCount());
    Frame(21, 450); // the unknown lane still releases what is pressed, then is skipped
    EXPECT_EQ(4, cheat.GetCursor());
    EXPECT_EQ(1, GetEventCount());
    ProcessEvents();
    // The application holds one key at a time: a second press only ends the held one.
    EXPECT_EQ(std::vector<std::string>({"down 4", "up 4", "down 8", "up 8"}), app.keys);
}

TEST_F(AutoPlayTest, TheVocalsSceneUsesItsOwnKeysPerTrack) {
    data.AddGem(new VocalGemEvent(125, 100, 200));
    Frame(AutoPlayCheat::kVocalsSceneId, 150);
    Frame(AutoPlayCheat::kVocalsSceneId, 160);
    EXPECT_EQ(std::vector<std::string>({"down 12"}), app.keys);
    cheat.Reset();
    EXPECT_EQ(0, cheat.GetCursor());
    EXPECT_FALSE(cheat.IsLanePressed(1));
}

TEST(CompleteTourCheatTest, EveryGigGetsFiveStarsAndTheMysterySongIsWon) {
    const fs::path data =
        fs::temp_directory_path() / ("tarnwick_cheat_tour_" + std::to_string(::getpid()));
    fs::create_directories(data);
    Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                            (data.string() + "/").c_str());
    SongManager songs;
    songs.UpdateSongList();
    LanguageManager languages;
    GameLibrary library;
    library.SetImmediateLoadModeEnabled(true);
    CircuitResource resource;
    resource.Load();
    ASSERT_TRUE(resource.IsLoaded());
    TWFacade facade;
    ASSERT_TRUE(facade.Initialize(resource));
    resource.Unload();
    Rewards rewards;
    RecordingHandler handler;

    CircuitContext& tour = facade.GetCircuitContext();
    const int32_t poolBefore = tour.GetMysterySongPool().Count();
    ASSERT_GT(poolBefore, 0);
    CompleteCircuitCheat cheat;
    cheat.Activate(0);
    EXPECT_TRUE(cheat.IsActivated());
    int32_t won = 0;
    for (int32_t c = 0; c < tour.GetCityCount(); ++c) {
        for (int32_t e = 0; e < tour.GetCity(c)->GetEventCount(); ++e) {
            const CircuitEvent* gig = tour.GetEvent(c, e);
            EXPECT_EQ(5, gig->GetStars()) << c << " " << e;
            EXPECT_FALSE(gig->IsMystery());
            if (gig->GetPlayedSong() != -1) {
                ++won;
                EXPECT_FALSE(tour.GetMysterySongPool().Contains(gig->GetPlayedSong()));
                EXPECT_FALSE(songs.GetSong(gig->GetPlayedSong())->IsLocked());
            }
        }
    }
    EXPECT_GE(won, 1);
    EXPECT_EQ(poolBefore - won, tour.GetMysterySongPool().Count());
    for (int32_t r = 0; r < TWTypes::kProgressionCount; ++r) {
        EXPECT_TRUE(rewards.IsProgressionRewardObtained(r)) << r;
    }
    EXPECT_EQ(std::vector<int32_t>({CommandIds::cmdPopAllAndGotoMainMenu}), handler.executed);
    // A second time changes nothing more: the won songs stay the gigs' own.
    cheat.Activate(0);
    EXPECT_EQ(poolBefore - won, tour.GetMysterySongPool().Count());
    fs::remove_all(data);
}

class TipViewerTest : public menutest::BundleTest {};

TEST_F(TipViewerTest, PagesThroughTheTriviaThenTheTipsWrappingAtBothEnds) {
    RecordingHandler handler;
    TipViewerScene viewer;
    viewer.Load();
    ASSERT_TRUE(viewer.IsLoaded());
    viewer.GetEntryPoints();
    viewer.Initialize();
    ASSERT_NE(nullptr, viewer.GetCaption());
    // The bundle's three bands hold 2, 2 and 1 trivia lines; then its tips.
    EXPECT_EQ(5, viewer.GetTriviaCount());
    EXPECT_GE(viewer.GetTipCount(), 16);
    EXPECT_EQ(viewer.GetTriviaCount() + viewer.GetTipCount(), viewer.GetTotal());
    const auto caption = [&] {
        const String* c = viewer.GetCaption()->GetCaption();
        return std::u16string(c->GetData(), static_cast<size_t>(c->GetLength()));
    };
    EXPECT_EQ(u"The Lantern Keepers used to rehearse in an old lighthouse.", caption());
    const Text& text = *viewer.GetCaption();
    EXPECT_EQ((text.GetViewport()->GetHeight() - text.GetHeight()) / 2, text.GetTop());

    EXPECT_TRUE(viewer.OnKeyUp(4));
    EXPECT_EQ(u"Their drummer plays with sticks carved from driftwood.", caption());
    viewer.OnPenUp(nullptr, 0, 10, 10);
    EXPECT_EQ(u"Copper Engine recorded their first album in a locomotive shed.", caption());
    viewer.ShowIndex(5);
    EXPECT_EQ(u"Tap the notes as they reach the line.", caption());
    viewer.ShowIndex(0);
    EXPECT_TRUE(viewer.OnKeyUp(3));
    EXPECT_EQ(viewer.GetTotal() - 1, viewer.GetIndex());
    EXPECT_TRUE(viewer.OnKeyUp(4));
    EXPECT_EQ(0, viewer.GetIndex());
    EXPECT_FALSE(viewer.OnKeyUp(1));

    viewer.OnCommand(107);
    viewer.OnCommand(251);
    EXPECT_EQ(std::vector<int32_t>({CommandIds::cmdBack, 251}), handler.executed);
    viewer.Unload();
}

} // namespace
