// The game's link to the game facade: the solo tour's progress kept in save segment 6 of the
// real save files from one run to the next, the online profile's fans, the achievement and
// reward events reaching the usage tracker; and the command ids the sessions and the tour
// answer with agree with the game's command table.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "application/Application.h"
#include "game/CommandIds.h"
#include "game/GameFacadeLink.h"
#include "game/NetworkProfile.h"
#include "game/Statistics.h"
#include "game/popups/ProfileContext.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitResource.h"
#include "songs/CircuitSession.h"
#include "songs/GameLibrary.h"
#include "songs/SessionCommands.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongPool.h"
#include "songs/TWFacade.h"
#include "tests/game/ProfileTestSupport.h"
#include "tests/support/TestGameLibrary.h"

using namespace profiletest;

namespace {

// Two cities of two gigs; the second gig of the first city is a mystery over songs 30 and 31.
std::vector<uint8_t> TourPackage() {
    const std::vector<int32_t> values = {2, 30, 31, 2,             // pool, cities
                                         0, 2,  0,  0, 0, 0, 0, 4, // city 0, gig 0
                                         1, 1,  0,  1, 0,          //         gig 1
                                         6, 2,  0,  0, 0, 2, 0, 5, // city 1, gig 0
                                         0, 1,  3,  1, 0, 6};      //         gig 1
    PackageWriter w;
    for (int32_t v : values) {
        w.Entry().Inline(5).Int32(v);
    }
    return w.Finish();
}

class Fans : public NetworkProfile {
public:
    int32_t GetTotalFans() const override { return 5000; }
};

// One run of the game: the profile's managers over the data folder, the game library with the
// tour, the facade and the installed link; the tour is filled the way the splash screen does.
struct GameRun {
    GameRun(const TempFolder& data, const TempFolder& bundle) : launch(data) {
        FacadeGameLink::Install(&link);
        Application::SetFolders(bundle.Path().string().c_str(), data.Path().string().c_str());
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        CircuitResource resource;
        resource.Load();
        EXPECT_TRUE(facade.Initialize(resource));
        resource.Unload();
        launch.EnterMainMenu();
    }
    ~GameRun() { FacadeGameLink::Install(nullptr); }

    CircuitSession& Play(int32_t city, int32_t event, int32_t stars, TWTypes::SongId song) {
        facade.SetCurrentSession(TWTypes::kCircuit);
        auto& session = *static_cast<CircuitSession*>(facade.GetCurrentSession());
        session.Reset();
        session.SetCityId(city);
        session.SetEventId(event);
        session.SetSongId(song);
        session.SetInstrument(TWTypes::kGuitar);
        session.SetDifficulty(TWTypes::kHard);
        session.GetScore()->SetStars(stars);
        session.GetScore()->SetDifficulty(TWTypes::kHard);
        session.GetScore()->SetSongSucceeded(true);
        facade.UpdateModel();
        return session;
    }

    Launch launch;
    GameFacadeLink link;
    std::unique_ptr<GameLibrary> library;
    TWFacade facade;
};

TEST(FacadeLink, TheTourProgressIsKeptInSegmentSixFromRunToRun) {
    TempFolder data;
    TempFolder bundle;
    ASSERT_TRUE(testlib::WriteGameLibrary(bundle.Path().string(), {{129, TourPackage()}}));
    TestTracker events;
    {
        GameRun first(data, bundle);
        EXPECT_EQ(first.facade.GetTotalStars(), 0);
        first.Play(0, 0, 4, 4);
        first.Play(0, 1, 3, 31);
        ASSERT_TRUE(first.launch.Save());
        // Segment 6 is valid and starts with gig 0's record: no song, 4 stars, 114 fans on
        // guitar; gig 1 holds song 31.
        const Bytes file = data.Read("a2");
        EXPECT_EQ(Le32(file, kFlagOffset[FileManager::kFacade]), 1u);
        const size_t body = kFlagOffset[FileManager::kFacade] + 4;
        EXPECT_EQ(file[body], 0xFF);
        EXPECT_EQ(file[body + 1], 4);
        EXPECT_EQ(file[body + 5], 114);
        EXPECT_EQ(file[body + 20], 31);
    }
    GameRun second(data, bundle);
    const CircuitContext& tour = second.facade.GetCircuitContext();
    EXPECT_EQ(second.facade.GetTotalStars(), 7);
    EXPECT_EQ(tour.GetEvent(0, 0)->GetFans(TWTypes::kGuitar), 114);
    EXPECT_EQ(tour.GetEvent(0, 1)->GetPlayedSong(), 31);
    EXPECT_FALSE(tour.GetMysterySongPool().Contains(31));
    EXPECT_TRUE(second.facade.IsCityAvailable(1));
    // The profile's records see the same tour.
    const ProfileContext& profile = *ProfileContext::Get();
    EXPECT_EQ(profile.GetEventCount(), 4);
    EXPECT_EQ(profile.GetCompletedEventCount(), 2);
    EXPECT_TRUE(profile.IsCityUnlocked(1));
    EXPECT_TRUE(profile.IsCityCompleted(0));
    EXPECT_FALSE(profile.IsCityCompleted(1));
    EXPECT_FALSE(profile.IsCityCompleted(2));
    EXPECT_EQ(profile.GetOfflineFans(), 114 + 86);
    // Nothing changed: the next save writes no file.
    second.launch.files->WriteApplicationObjects();
    EXPECT_FALSE(second.launch.files->GetGameFile()->IsAnySegmentModified());
}

TEST(FacadeLink, FansAndEventsReachTheGame) {
    TestTracker events;
    TempFolder data;
    Launch launch(data);
    GameFacadeLink link;
    FacadeGameLink::Install(&link);
    EXPECT_EQ(link.GetOnlineFans(), 0); // no online profile yet
    {
        Fans profile;
        TWFacade facade;
        EXPECT_EQ(facade.GetOnlineFansCount(), 5000);
        EXPECT_EQ(facade.GetTotalFans(), 5000);
    }
    events.Mark();
    UnlockedData record;
    record.SetUnlockNewAchievement(true, 4);
    record.SetUnlockNewProgression(true, 2);
    EXPECT_EQ(events.NewIds(), (std::vector<int32_t>{149, 150}));
    FacadeGameLink::Install(nullptr);
}

TEST(FacadeLink, TheProfileSeesTheOnlineFansAndTheCatalogueTitles) {
    const ProfileContext& context = *ProfileContext::Get();
    String title;
    String band;
    EXPECT_EQ(context.GetOnlineFans(), 0);               // no online profile
    EXPECT_FALSE(context.GetSongTitle(12, title, band)); // no catalogue
    Fans profile;
    SongManager songs;
    songs.GetSong(12)->SetTitle(String(u"Low Tide"));
    songs.GetSong(12)->SetBandName(String(u"The Gulls"));
    EXPECT_EQ(context.GetOnlineFans(), 5000);
    EXPECT_FALSE(context.GetSongTitle(12, title, band)); // not in the catalogue's pool
    songs.GetSongPool()->Add(12);
    ASSERT_TRUE(context.GetSongTitle(12, title, band));
    EXPECT_TRUE(title == String(u"Low Tide"));
    EXPECT_TRUE(band == String(u"The Gulls"));
    EXPECT_FALSE(context.GetSongTitle(256, title, band));

    // The best score of all names its song.
    Statistics statistics;
    EXPECT_TRUE(statistics.UpdateBestScore(900, 12, TWTypes::kDrums, 3));
    EXPECT_TRUE(statistics.GetBestScoreSongNameAndBandName() == String(u"Low Tide - The Gulls"));
}

TEST(FacadeLink, SessionCommandsAreRowsOfTheCommandTable) {
    using C = CommandIds;
    const std::pair<int32_t, int32_t> rows[] = {
        {SessionCommands::kNone, C::cmdNone},
        {SessionCommands::kGotoCircuitResultScreen, C::cmdGotoCircuitResultScreen},
        {SessionCommands::kGotoQuickPlayResultScreen, C::cmdGotoQuickPlayResultScreen},
        {SessionCommands::kGotoMultiPlayersResultScreen, C::cmdGotoMultiPlayersResultScreen},
        {SessionCommands::kGotoMultiplayerLiveResultScreen, C::cmdGotoMultiplayerLiveResultScreen},
        {SessionCommands::kSelectNormalEvent, C::cmdSelectNormalEvent},
        {SessionCommands::kSelectMysteryEvent, C::cmdSelectMysteryEvent},
        {SessionCommands::kAccessDenied, C::cmdAccessDenied},
        {SessionCommands::kNetworkRequestSubmitOpenJamTrack,
         C::cmdNetworkRequestSubmitOpenJamTrack},
        {SessionCommands::kNetworkRequestCreatePrivateParty,
         C::cmdNetworkRequestCreatePrivateParty},
        {SessionCommands::kNetworkRequestInviteSubmitTrack, C::cmdNetworkRequestInviteSubmitTrack},
    };
    for (const auto& [session, table] : rows) {
        EXPECT_EQ(session, table);
    }
}

} // namespace
