// Every screen of the game in each of the five languages, drawn by the real OpenGL ES 1.1
// renderer over the built bundle: each text must be seen whole, neither covered by another
// element nor cut by the screen's edge (tests/menus/LayoutCheck.h). The frames are kept in
// the build's artefacts folder as layout-<language>-<screen>.png and side by side on one
// contact sheet per language, layout-sheet-<language>.png, with a red frame round every text
// the check finds at fault (the sheet's screens are listed, in order, in
// layout-sheet-<language>.txt). Two faults the check of texts does not see have tests of their
// own: the tour's frame running under the soft keys and the main menu's lights passing
// behind its captions. A last test shows the check at work on texts laid out for it.

#include "GLRoadWorld.h"
#include "LayoutCheck.h"
#include "LocalBandSupport.h"
#include "SocialBackend.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <GLES/gl.h>

#include "game/BaseController.h"
#include "game/DRXDecoder.h"
#include "game/DeviceServices.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "game/TWNetworkPlayerGameState.h"
#include "game/TWNetworkPlayerState.h"
#include "game/View.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Softkey.h"
#include "gameplay/GameScene.h"
#include "gameplay/hud/CrowdMeter.h"
#include "graphics/Messages.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Selector.h"
#include "graphics/Shape.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "menus/band/MenuMultiplayerLiveGameList.h"
#include "menus/front/MainMenu.h"
#include "menus/online/LeaderboardMenu.h"
#include "menus/online/LeaderboardSelection.h"
#include "menus/online/MessageListMenu.h"
#include "menus/online/MessageScreens.h"
#include "menus/road/MusicianSelectMenu.h"
#include "menus/settings/OptionsMenu.h"
#include "menus/store/DownloadingPackMenu.h"
#include "menus/store/StoreListMenu.h"
#include "menus/store/StoreListSelection.h"
#include "menus/tour/EventListMenu.h"
#include "online/CircuitInboxInviteMessage.h"
#include "online/CircuitInboxMessageExtractor.h"
#include "online/CircuitInboxResultCoopMessage.h"
#include "online/NetworkProfileImpl.h"
#include "online/OnlineManagerFactory.h"
#include "online/TWNetworkGameStateImpl.h"
#include "services/InProcessPeerNetwork.h"
#include "services/PeerMedium.h"
#include "services/VnConnectionManager.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMTServer.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitResource.h"
#include "songs/CircuitSession.h"
#include "songs/GameLibrary.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/TWScore.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeGameWorld.h"
#include "tests/support/HTTPTestSupport.h"

namespace {

using playroad::C;
using playroad::Rgba;

constexpr int kWidth = 320;
constexpr int kHeight = 480;
// The contact sheet: screens at half size, six to a row.
constexpr int kColumns = 6;
constexpr int kThumbWidth = kWidth / 2;
constexpr int kThumbHeight = kHeight / 2;
constexpr int kGap = 4;
constexpr int32_t kMultiPlayersResults = 44;
constexpr int32_t kVocalScene = 81;
constexpr int32_t kStoreList = 59;
constexpr int32_t kBandMenu = 17;
constexpr int32_t kGameList = 18;
constexpr int32_t kHostLobby = 19;
constexpr int32_t kJoinerLobby = 20;
constexpr int32_t kBandResults = 41;

// Every screen the program has with the working online managers, the band a working one on
// device 0 of the in-process peer-to-peer network.
class BandScreens : public OnlineManagerFactory {
public:
    explicit BandScreens(InProcessPeerNetwork& net) : mNet(net) {}
    BaseScene* NewScene(const SceneOrder& order) override { return mProgram.NewScene(order); }
    TWNetworkGameState* NewNetworkGameState() override { return menutest::NewLeadState(mNet); }

private:
    InProcessPeerNetwork& mNet;
    playroad::ProgramScreens mProgram;
};

class ScreenLayouts : public playroad::GLRoadWorld,
                      public ::testing::WithParamInterface<const char*> {
protected:
    InProcessPeerNetwork peers;
    BandScreens bandScreens{peers};

    // The player of the online screens: social-network user 10, account "acc0".
    static constexpr uint64_t kMyUid = 10;
    static void SetUpTestSuite() { onlineworld::SocialBackend::Start(); }
    static void TearDownTestSuite() { onlineworld::SocialBackend::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(contentServer.Http().IsRunning());
        ASSERT_TRUE(readThread.Started());
        ASSERT_TRUE(gameServer.IsRunning()) << gameServer.Error();
        ASSERT_TRUE(onlineworld::SocialBackend::IsRunning());
        onlineworld::SocialBackend::Prepare(kMyUid, "Robin Ashdown");
        VnConnectionManager::GetInstance()->ForceConnectionStatus(VnConnectionManager::kReachable);
        world.AddAccount(std::to_string(kMyUid), "acc0", 1840);
        // The player's friends on the social network; all but the last play.
        onlineworld::SocialBackend::Server().SetFriends({
            {"11", "Hannah Schäfer", "", ""},
            {"12", "Marco Bellini", "", ""},
            {"13", "Bartholomew Featherstonehaugh", "", ""},
            {"14", "Camille Rousseau", "", ""},
            {"15", "Diego Fernández Ortega", "", ""},
            {"16", "Nadia Okonkwo", "", ""},
        });
        for (int i = 1; i <= 5; ++i) {
            world.AddAccount(std::to_string(kMyUid + i), "acc" + std::to_string(i), 0);
        }
        peers.AddDevice(String(u"device-id-0"), String(u"Lead"));
        // A second device of the band, made before the game so that the game's facade and
        // band are the ones the screens reach.
        bassFacade = std::make_unique<TWFacade>();
        bassFacade->SetCurrentSession(TWTypes::kMultiplayerLive);
        bassBand = menutest::MakeBand(peers, u"device-id-1", u"Bass", bassFacade.get(), nullptr,
                                      &bassCommands);
        bassBand->SetController(&bassNotices);
        GLRoadWorld::SetUp();
        ASSERT_TRUE(LoggedIn());
    }
    GameManagerFactory* Factory() override { return &bandScreens; }
    void TearDown() override {
        GLRoadWorld::TearDown();
        bassBand.reset();
        ContentStoreClient::Install(nullptr);
        VnMTServer::DestroyInstance();
        onlineworld::SocialBackend::Finish();
        VnConnectionManager::GetInstance()->ClearForcedConnectionStatus();
    }
    // The content server's address is configured, but the store reaches it only once its
    // client is installed (StoreWithPacks): until then the store waits for its catalogue. The
    // game server and the social network are the fakes on 127.0.0.1.
    void PrepareBundle() override {
        WriteBundleFile("config.txt", std::string("Force-Locale ") + GetParam() + "\nMTServerURL " +
                                          contentServer.BaseUrl() + "\nMT_SellableEntityId 9001\n" +
                                          gameServer.ConfigText() +
                                          onlineworld::SocialBackend::ConfigText());
    }

    // The store's list of three packs from the content server: a free one of 1.6 MB, a paid
    // one of 5 MB and a bit, one whose title has two separators. The free pack's download
    // holds after its first megabyte.
    bool StoreWithPacks() {
        freePack = test::FakeContentServer::OneSongPack(70, u"Downloaded", 1600000);
        test::ScriptedReply stalled;
        stalled.body = freePack;
        stalled.stallAfter = 1000000;
        contentServer.SetDownloadReply(stalled);
        contentServer.SetReply(
            test::FakeContentServer::kCataloguePath,
            R"({"resultCode":0,"productData":[)"
            R"({"sellId":15,"title":"Fresh Pack - Volume One","size":)" +
                std::to_string(freePack.size()) +
                R"(,"free":"true","released":20261215},)"
                R"({"sellId":16,"title":"Big Rock Pack","size":5543210,"free":"false",)"
                R"("released":20261101},)"
                R"({"sellId":17,"title":"Quiet Songs - Acoustic - Live","size":1048575,)"
                R"("free":"false","released":20261001}]})");
        ContentStoreClient::Install(&storeClient);
        if (!Opens(C::cmdGotoMusicStore, kStoreList)) {
            return false;
        }
        auto* store = dynamic_cast<StoreListMenu*>(Current());
        if (store == nullptr || !test::PumpUntil([&] {
                Tick();
                return store->GetRequestState() == -1;
            })) {
            return false;
        }
        Settle();
        return store->IsCatalogueLoaded() && store->GetRowCount() == 3;
    }
    // The free pack chosen on the store's list: the prompt to download it.
    bool StoreDownloadPrompt() {
        auto* store = dynamic_cast<StoreListMenu*>(Current());
        const SongPack* pack = SongManager::Get()->GetSongPackWithSellId(15);
        if (store == nullptr || pack == nullptr) {
            return false;
        }
        store->OnCommand(StoreListSelection::kFirstRowCommand + pack->GetSongPackId());
        return OpensPopup();
    }
    // Its download under way, held part of the way through.
    bool StoreDownloading() {
        if (Current() == nullptr) {
            return false;
        }
        Current()->OnCommand(C::cmdDownloadPack);
        DownloadingPackMenu* screen = nullptr;
        const bool running = test::PumpUntil([&] {
            Tick();
            screen = dynamic_cast<DownloadingPackMenu*>(Current());
            return RunUntilActive(DownloadingPackMenu::kSceneId, 1) && screen != nullptr &&
                   screen->GetState() == DownloadingPackMenu::kRunning &&
                   screen->GetProgressBar()->GetWidth() > 0 && PopupCount() == 0;
        });
        if (!running) {
            return false;
        }
        Settle();
        return screen->GetProgressBar()->GetWidth() < DownloadingPackMenu::kBarFullWidth;
    }

    // Ticks, with a millisecond's pause for the servers' threads, until `done`.
    bool OnlineUntil(const std::function<bool()>& done) {
        return onlineworld::SocialBackend::RunUntil([this] { Tick(); }, done);
    }
    // The player logged in to the social network and the game server as on an earlier visit,
    // the friends downloaded and looked up: the online screens open without asking.
    bool LoggedIn() {
        NetworkProfileImpl* profile = NetworkProfileImpl::Get();
        if (profile == nullptr) {
            return false;
        }
        profile->SetAccountId(String(u"acc0"));
        const auto tick = [this] { Tick(); };
        return onlineworld::SocialBackend::LogIn(tick) &&
               onlineworld::SocialBackend::DownloadFriends(tick);
    }
    // The fans ranking of every player, a page of it round the player's own rank (312): the
    // social network names the players, the game server's filter refuses one name (shown as
    // unknown), and one name is longer than its row.
    bool FansBoard() {
        constexpr int32_t kLeaderboardChoice = 36;
        constexpr int32_t kLeaderboard = 35;
        struct Entry {
            const char* uid;
            const char* name;
            int32_t fans;
        } const entries[] = {
            {"901", "Jürgen Kowalczyk", 2415},
            {"902", "Maximiliana Featherstonehaugh-Wainwright", 2198},
            {"903", "Dirtbag Dave", 2050},
            {"904", "Zoë Lindqvist", 1977},
            {"905", "Mathilde Bérénger", 1902},
            {"10", "Robin Ashdown", 1840},
            {"906", "Sofía Castellanos", 1733},
            {"907", "Giancarlo Moretti", 1690},
            {"908", "Aoife Ní Bhriain", 1642},
            {"909", "Tobias Brandt", 1580},
            {"910", "Priya Raghunathan", 1512},
            {"911", "Élodie Marchand", 1498},
        };
        std::vector<std::string> rows;
        int32_t rank = 307;
        for (const Entry& e : entries) {
            onlineworld::SocialBackend::Server().SetUserName(e.uid, e.name);
            rows.push_back(std::string(e.uid) + "~" + std::to_string(e.fans) + "~" +
                           std::to_string(rank++));
        }
        world.RefuseName("Dirtbag Dave");
        gameServer.Answer("getSocialFansRanking", test::DRXValues()
                                                      .Str(std::to_string(kMyUid))
                                                      .Int(1840)
                                                      .Int(312)
                                                      .Array("STRING", rows)
                                                      .Text());
        if (!Opens(C::cmdGotoLeaderboardSelectionMenu, kLeaderboardChoice)) {
            return false;
        }
        Current()->OnCommand(C::cmdNetworkRequestLeaderboardOnlineFans);
        LeaderboardMenu* board = nullptr;
        if (!OnlineUntil([&] {
                board = dynamic_cast<LeaderboardMenu*>(Current());
                return board != nullptr && RunUntilActive(kLeaderboard, 1) && PopupCount() == 0;
            })) {
            return false;
        }
        Settle();
        const int32_t shown = static_cast<int32_t>(std::size(entries));
        return board->GetCurrentBoard() == LeaderboardMenu::kPlayersBoard &&
               board->GetRow(LeaderboardMenu::kPlayersBoard, shown - 1) != nullptr &&
               ShownName(*board, LeaderboardMenu::kPlayersBoard, 0) == entries[0].name &&
               ShownName(*board, LeaderboardMenu::kPlayersBoard, 2) != entries[2].name;
    }
    // The name a row of a board shows (UTF-8).
    static std::string ShownName(const LeaderboardMenu& board, int32_t which, int32_t row) {
        const LeaderboardSelection* selection = board.GetRow(which, row);
        return selection != nullptr ? playroad::Utf8(selection->GetShownName()) : std::string();
    }
    // The friends' board after the switch from the fans board: the ranking of the friends
    // who play, the player after the friend with the same fans.
    bool FriendsBoard() {
        auto* board = dynamic_cast<LeaderboardMenu*>(Current());
        if (board == nullptr) {
            return false;
        }
        gameServer.Answer(
            "getFriendsSocialFansRanking",
            test::DRXValues()
                .Str(std::to_string(kMyUid))
                .Int(1840)
                .Int(312)
                .Array("STRING", {"11~6420~1", "15~2975~2", "12~1840~3", "13~1205~4", "14~640~5"})
                .Text());
        board->OnCommand(C::cmdSortList);
        if (!OnlineUntil([&] {
                return board->IsFriendsBoardLoaded() &&
                       board->GetCurrentBoard() == LeaderboardMenu::kFriendsBoard &&
                       PopupCount() == 0;
            })) {
            return false;
        }
        Settle();
        return board->GetRow(LeaderboardMenu::kFriendsBoard, 5) != nullptr &&
               ShownName(*board, LeaderboardMenu::kFriendsBoard, 3) == "Robin Ashdown";
    }

    // A screen of the sheet: its name and how it is opened from the main menu; `open` answers
    // false when the screen did not show.
    struct Screen {
        std::string name;
        std::function<bool()> open;
        // Opened over the screen before it (a popup, a second page), not from the main menu.
        bool over = false;
    };

    bool Opens(int32_t command, int32_t sceneId) {
        Execute(command);
        if (!RunUntilActive(sceneId, 800)) {
            return false;
        }
        Settle();
        return true;
    }
    // Lets openings, fly-ins and fades end.
    void Settle() {
        for (int i = 0; i < 120; ++i) {
            Tick();
        }
    }
    bool OpensPopup() {
        if (!RunUntilPopup(400)) {
            return false;
        }
        Settle();
        return true;
    }
    // Back to the main menu: every popup closed, then the back command until it shows.
    bool BackToMainMenu() {
        // A song in play is left straight for the main menu (a band's song has no pause menu
        // to quit it from); a band's is disbanded on the way.
        if (Current() != nullptr && Current()->HasFlag(BaseScene::kGameScene)) {
            Execute(C::cmdPopAllAndGotoMainMenu);
            RunUntilActive(kMainMenu, 800);
        }
        for (int i = 0; i < 8 && PopupCount() > 0; ++i) {
            DismissPopup();
        }
        for (int i = 0; i < 6; ++i) {
            if (RunUntilActive(kMainMenu, 1) && PopupCount() == 0) {
                return true;
            }
            Execute(C::cmdBack);
            RunUntilActive(kMainMenu, 400);
            for (int k = 0; k < 8 && PopupCount() > 0; ++k) {
                DismissPopup();
            }
        }
        return RunUntilActive(kMainMenu, 400);
    }

    // A tour gig at the first city just played: passed or failed.
    void PlayedTourGig(bool passed) {
        BuildTour();
        TWFacade::Get()->SetCurrentSession(TWTypes::kCircuit);
        auto* tour = static_cast<CircuitSession*>(Session());
        tour->SetCityId(0);
        tour->SetEventId(0);
        tour->SetSongId(TWFacade::Get()->GetCity(0)->GetEvent(0)->GetSongId());
        tour->SetInstrument(TWTypes::kGuitar);
        tour->SetDifficulty(TWTypes::kMedium);
        TWScore& score = *tour->GetScore();
        score.Reset();
        score.SetSongSucceeded(passed);
        score.SetPoints(passed ? 40000 : 1200);
        score.SetStars(passed ? 4 : 0);
        score.SetGemSuccessPercent(passed ? 91 : 12);
        score.SetMaxStreak(passed ? 120 : 4);
    }
    void PlayedQuickSong(bool passed) {
        StartQuickPlay();
        Session()->SetInstrument(TWTypes::kBass);
        Session()->SetDifficulty(TWTypes::kEasy);
        TWScore& score = *Session()->GetScore();
        score.Reset();
        score.SetSongSucceeded(passed);
        score.SetPoints(passed ? 25000 : 800);
        score.SetStars(passed ? 3 : 0);
        score.SetGemSuccessPercent(passed ? 84 : 9);
        score.SetMaxStreak(passed ? 60 : 2);
    }

    // A song begun from the musician select with the instrument's command, a few seconds in;
    // its loading screen is looked at on the way as `loading`.
    bool PlayingSong(int32_t instrumentCommand, int32_t sceneId, const std::string& loading) {
        return LoadingSong(instrumentCommand, loading) && SongPlaying(sceneId);
    }
    // The song's loading screen with its tip: it is looked at when it stands fully shown
    // (OnStateChange), before it prepares the song and goes on to it within the same tick. The
    // song is first put out of memory (earlier screens left it ready), as it is when a player
    // first picks it.
    bool LoadingSong(int32_t instrumentCommand, const std::string& name) {
        StartQuickPlay();
        SongManager::Get()->ReleaseAllSongs();
        if (!Opens(C::cmdGotoMusicianSelectMenu, kMusicianSelect)) {
            return false;
        }
        loadingName = name;
        Current()->OnCommand(instrumentCommand);
        Current()->OnCommand(C::cmdSelectEasyDifficulty);
        for (int i = 0; i < 3000 && !loadingName.empty(); ++i) {
            Tick();
        }
        return loadingName.empty();
    }
    // A loading screen awaited as `loadingName` is looked at as soon as it stands fully shown:
    // it goes on to its next screen at once when it has nothing to wait for.
    void OnStateChange(BaseScene* scene, int32_t from, int32_t to) override {
        GLRoadWorld::OnStateChange(scene, from, to);
        if (!loadingName.empty() && scene != nullptr && scene->GetSceneId() == kLoading &&
            to == BaseScene::kActiveState) {
            const std::string name = loadingName;
            loadingName.clear();
            Look(name);
        }
    }
    // The song that follows its loading screen, a few seconds in.
    bool SongPlaying(int32_t sceneId) {
        auto* game = RunUntilScreen<GameScene>(sceneId, 3000);
        for (int i = 0; game != nullptr && i < 400 && game->GetGameState() != GameScene::kPlaying;
             ++i) {
            Tick();
        }
        if (game == nullptr || game->GetGameState() != GameScene::kPlaying) {
            return false;
        }
        Settle();
        return true;
    }

    // A message of the inbox read from its element of the inbox reply, its players named as
    // the social network names them.
    template <class Message>
    std::unique_ptr<Message> InboxMessage(const std::string& element,
                                          const std::vector<std::u16string>& names) {
        DRXDecoder decoder;
        decoder.Decode(String(std::u16string(element.begin(), element.end()).c_str()),
                       DRXDecoder::kObject);
        std::unique_ptr<CircuitInboxMessage> message(
            CircuitInboxMessageExtractor::Extract(decoder));
        auto* typed = dynamic_cast<Message*>(message.get());
        if (typed == nullptr) {
            return nullptr;
        }
        message.release();
        for (size_t i = 0; i < names.size(); ++i) {
            if (!names[i].empty()) {
                typed->SetPlayerName(String(names[i].c_str()), static_cast<int32_t>(i));
            }
        }
        return std::unique_ptr<Message>(typed);
    }
    // An invitation from Cleo to play the song with her band of four.
    bool MessageInvitation() {
        StartQuickPlay();
        const std::string song = std::to_string(SongId("harbourlights"));
        invitation = InboxMessage<CircuitInboxInviteMessage>(
            "0~i1~N~d~Harbour Lights#The Quay~-1~" + song + "~fb1~party-i1~4~fb1~fb2~fb3~fb4",
            {u"Cleo", u"Bea", u"Dru", u"Viv"});
        if (invitation == nullptr || invitation->GetSongId() < 0) {
            return false;
        }
        MessageScreens::LaunchMessageInviteMenu(*invitation);
        return RunUntilActive(MessageScreens::kInviteSceneId, 800) && Settled();
    }
    // An invitation from Cleo to a song of a pack this device does not have: the accept key
    // is off and a prompt offers the store.
    bool MessageInvitationToAMissingSong() {
        StartQuickPlay();
        const std::string song = std::to_string(SongId("harbourlights"));
        missingSongInvitation = InboxMessage<CircuitInboxInviteMessage>(
            "0~i2~N~d~Harbour Lights#The Quay~4242~" + song + "~fb1~party-i2~2~fb1~fb2",
            {u"Cleo", u"Bea"});
        if (missingSongInvitation == nullptr ||
            missingSongInvitation->GetSongPackSellId() != 4242) {
            return false;
        }
        MessageScreens::LaunchMessageInviteMenu(*missingSongInvitation);
        return RunUntilActive(MessageScreens::kInviteSceneId, 800) && OpensPopup();
    }
    // The inbox the game server holds for the player: two co-op results and two invitations
    // from friends, fetched by the play-live menu, the results on show first.
    bool InboxWithMessages() {
        const int32_t song = SongId("harbourlights");
        const struct {
            const char* id;
            const char* title;
            const char* band;
            std::vector<std::string> results;
        } results[] = {{"r1", "Harbour Lights", "The Quay", {"11:0:12000", "15:2:9500"}},
                       {"r2", "Copper Engine Blues", "Copper Engine", {"12:1:4200"}}};
        for (const auto& r : results) {
            test::FakeGameWorld::Message m;
            m.id = r.id;
            m.title = r.title;
            m.band = r.band;
            m.songId = song;
            m.results = r.results;
            m.totalScore = 21500;
            world.AddCoopResult("acc0", m);
        }
        for (const char* creator : {"11", "14"}) {
            test::FakeGameWorld::Message m;
            m.id = std::string("i") + creator;
            m.creator = creator;
            m.partyId = std::string("party-") + creator;
            m.players = {creator, "15"};
            m.title = "Harbour Lights";
            m.band = "The Quay";
            m.songId = song;
            world.AddInvitation("acc0", m);
        }
        if (!Opens(C::cmdGotoPlayLiveMenu, 32)) {
            return false;
        }
        Current()->OnCommand(C::cmdNetworkRequestInboxGetMessages);
        MessageListMenu* list = nullptr;
        if (!OnlineUntil([&] {
                list = dynamic_cast<MessageListMenu*>(Current());
                return list != nullptr && RunUntilActive(33, 1) && PopupCount() == 0;
            })) {
            return false;
        }
        Settle();
        return list->GetCategory() == MessageListMenu::kResults &&
               list->GetScrollerFromIndex(MessageListMenu::kResults)->GetNumElements() == 2 &&
               list->GetScrollerFromIndex(MessageListMenu::kInvitations)->GetNumElements() == 2;
    }
    // The inbox's other category.
    bool InboxInvitations() {
        auto* list = dynamic_cast<MessageListMenu*>(Current());
        if (list == nullptr) {
            return false;
        }
        list->OnCommand(C::cmdChangeMessageCategory);
        Settle();
        return list->GetCategory() == MessageListMenu::kInvitations;
    }
    // The result of a co-op gig: guitar, drums and the drummer singing too.
    bool MessageCoopResult() {
        StartQuickPlay();
        const std::string song = std::to_string(SongId("harbourlights"));
        coopResult = InboxMessage<CircuitInboxResultCoopMessage>(
            "1~r1~N~d~Harbour Lights#The Quay~-1~" + song +
                "~123456~77~3~0~fb1~0~1000~0~fb2~2~2000~0~fb3~3~500",
            {u"Gus", u"", u"Dru", u"Dru"});
        if (coopResult == nullptr || coopResult->GetSongId() < 0) {
            return false;
        }
        MessageScreens::LaunchMessageResultsMenu(*coopResult);
        if (!RunUntilActive(MessageScreens::kResultsSceneId, 800)) {
            return false;
        }
        // A first co-op gig earns an achievement, told in a popup first.
        while (PopupCount() > 0 && DismissPopup()) {
        }
        return Settled();
    }
    bool Settled() {
        Settle();
        return true;
    }

    // The band menu, on a device whose peer-to-peer link (on the in-process network) can
    // reach others nearby.
    bool BandMenu() {
        struct PeerDevice : DeviceServices {
            bool IsPeerToPeerSupported() override { return true; }
        } peer;
        DeviceServices* previousDevice = DeviceServices::Install(&peer);
        PeerMedium* previousMedium = PeerMedium::Install(&peers.GetDevice(0));
        const bool shown = Opens(C::cmdGotoMenuMultiplayerLive, kBandMenu);
        PeerMedium::Install(previousMedium);
        DeviceServices::Install(previousDevice);
        return shown && PopupCount() == 0;
    }
    // The lobby of a band hosted on this device, from the band menu, before anyone joins.
    bool HostLobby() {
        if (Current() == nullptr || Current()->GetSceneId() != kBandMenu) {
            return false;
        }
        Current()->OnCommand(C::cmdGotoMenuMultiplayerLiveLobbyServer);
        for (int i = 0; i < 800 && !RunUntilActive(kHostLobby, 1); ++i) {
            peers.Advance(15);
        }
        // This device becomes the band's first player at the first network update.
        for (int i = 0; i < 120; ++i) {
            Tick();
            peers.Advance(15);
        }
        auto* band = dynamic_cast<TWNetworkGameStateImpl*>(TWNetworkGameState::Get());
        return RunUntilActive(kHostLobby, 1) && band != nullptr && band->GetPlayerIdLocal() == 0;
    }

    // The results of a song the band of two just played, this device singing and the other
    // on the bass: passed or failed.
    bool BandResults(bool passed) {
        auto* band = dynamic_cast<TWNetworkGameStateImpl*>(TWNetworkGameState::Get());
        if (band == nullptr) {
            return false;
        }
        if (band->GetPlayerCount() < 2) {
            menutest::Host(*band);
            menutest::JoinLeader(peers, *bassBand);
        }
        // Results on show are left for the host's lobby first (leaving them clears the
        // session's scores).
        if (Current() != nullptr && Current()->GetSceneId() == kBandResults &&
            !Opens(C::cmdGotoMenuMultiplayerLiveLobbyServer, kHostLobby)) {
            return false;
        }
        TWFacade::Get()->SetCurrentSession(TWTypes::kMultiplayerLive);
        if (!SongManager::Get()->HasSongListBeenInitialized()) {
            SongManager::Get()->UpdateSongList();
        }
        Session()->SetSongId(SongId("harbourlights"));
        bassBand->OnMenuMusicianSelectUpdateLocal(TWTypes::kBass);
        band->OnMenuMusicianSelectUpdateLocal(TWTypes::kVocals);
        bassBand->OnMenuDifficultySelectUpdateLocal(TWTypes::kHard);
        band->OnMenuDifficultySelectUpdateLocal(TWTypes::kEasy);
        peers.Advance(100);
        auto* session = dynamic_cast<MultiplayerLiveSession*>(Session());
        if (session == nullptr || band->GetInstrument(1) != TWTypes::kBass) {
            return false;
        }
        for (int32_t p = 0; p < 2; ++p) {
            TWScore* score = session->GetScore(p);
            if (score == nullptr) {
                return false;
            }
            score->SetSongSucceeded(passed);
            score->SetPoints(12000 + 1000 * p);
            score->SetStars(static_cast<TWTypes::ScoreStar>(3 + p));
            score->SetGemSuccessPercent(80 + p);
            score->SetMaxStreak(40 + p);
            score->SetSongDurationCompletePercent(50 + p);
        }
        if (!Opens(C::cmdGotoMultiplayerLiveResultScreen, kBandResults)) {
            return false;
        }
        while (PopupCount() > 0 && DismissPopup()) {
        }
        Settle();
        return true;
    }

    // The list of bands nearby, the other device hosting one.
    bool BandGameList() {
        bassBand->Disconnect();
        menutest::Host(*bassBand);
        if (!BandMenu()) {
            return false;
        }
        Current()->OnCommand(C::cmdGotoMenuMultiplayerLiveGameList);
        for (int i = 0; i < 800 && !RunUntilActive(kGameList, 1); ++i) {
            peers.Advance(15);
        }
        // The first search runs at once and finds the host.
        for (int i = 0; i < 120; ++i) {
            Tick();
            peers.Advance(15);
        }
        auto* list = dynamic_cast<MenuMultiplayerLiveGameList*>(Current());
        return RunUntilActive(kGameList, 1) && list != nullptr && list->GetRowCount() == 1;
    }

    // The lobby of the band nearby, joined from the list of bands.
    bool JoinerLobby() {
        if (Current() == nullptr || Current()->GetSceneId() != kGameList) {
            return false;
        }
        Current()->OnCommand(251);
        for (int i = 0; i < 2000 && !RunUntilActive(kJoinerLobby, 1); ++i) {
            peers.Advance(15);
        }
        for (int i = 0; i < 120; ++i) {
            Tick();
            peers.Advance(15);
        }
        auto* band = dynamic_cast<TWNetworkGameStateImpl*>(TWNetworkGameState::Get());
        return RunUntilActive(kJoinerLobby, 1) && PopupCount() == 0 && band != nullptr &&
               band->GetPlayerIdLocal() == 1;
    }

    // One frame of the game and of the peer network, the bass's device doing what its screens
    // do on their network updates.
    void BandFrame() {
        Tick();
        menutest::AdvanceNetwork(peers, 15, {bassBand.get()});
    }
    // Band frames until the screen is active (at most `limit`).
    bool BandFramesUntilActive(int32_t sceneId, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (RunUntilActive(sceneId, 1)) {
                return true;
            }
            menutest::AdvanceNetwork(peers, 15, {bassBand.get()});
        }
        return false;
    }
    // The band's song a few seconds in, as this device sees it. This device hosts a new band
    // and the bass's device (leaving the band it hosted) joins; the host starts, and when the
    // bass's song list is ready too picks the song and the guitar, the bass's device takes
    // the bass; both choose their difficulty and the band starts together. This device
    // presses its gems; the bass's game sends its hits and points, then its crowd falling
    // into the red: its icon sits low on the band's meter, apart from the guitar's.
    bool BandSong() {
        bassBand->Disconnect();
        if (!BandMenu() || !HostLobby()) {
            return false;
        }
        menutest::JoinLeader(peers, *bassBand);
        auto* band = dynamic_cast<TWNetworkGameStateImpl*>(TWNetworkGameState::Get());
        const Softkey* start = Current()->GetSelectSoftkey();
        for (int i = 0; i < 200 && start != nullptr && !start->IsEnabled(); ++i) {
            BandFrame();
        }
        if (HasFatalFailure() || band == nullptr || band->GetPlayerCount() != 2 ||
            start == nullptr || !start->IsEnabled()) {
            return false;
        }
        Current()->OnCommand(start->GetCommand());
        for (int i = 0; i < 2000 && !SongManager::Get()->HasSongListBeenInitialized(); ++i) {
            BandFrame();
        }
        bassBand->OnMenuInitSongListReadyLocal();
        const int32_t song = SongId("harbourlights");
        if (!BandFramesUntilActive(kSongList, 3000) || song < 0) {
            return false;
        }
        Current()->OnCommand(251 + song);
        if (!BandFramesUntilActive(kMusicianSelect, 2000)) {
            return false;
        }
        Current()->OnCommand(C::cmdSelectGuitarInstrument);
        BandFrame();
        bassBand->OnMenuMusicianSelectUpdateLocal(TWTypes::kBass);
        bassBand->OnMenuDifficultySelectUpdateLocal(TWTypes::kHard);
        BandFrame();
        Current()->OnCommand(C::cmdSelectMediumDifficulty);
        if (!BandFramesUntilActive(kGameScene, 3000)) {
            return false;
        }
        auto* game = dynamic_cast<GameScene*>(Current());
        if (game == nullptr) {
            return false;
        }
        bassBand->OnGameStartReadyLocal();
        for (int i = 0; i < 1000 && game->GetGameState() != GameScene::kPlaying; ++i) {
            BandFrame();
        }
        if (game->GetGameState() != GameScene::kPlaying ||
            band->GetInstrument(1) != TWTypes::kBass) {
            return false;
        }
        // Four seconds of song, the bass's game sending its hits and points every half
        // second; then the bass's crowd falls into the red, and a second and a half more.
        int32_t next = 0;
        int32_t bassPoints = 0;
        const int32_t bassCrowd = CrowdMeter::GetVisualMin(TWTypes::kBass, TWTypes::kHard) + 400;
        auto press = [this](int32_t key) {
            Component* focus = app->GetCurrentFocus();
            if (focus != nullptr) {
                focus->SendMsg(focus, FrameworkMsg::kKeyDown, key);
                focus->SendMsg(focus, FrameworkMsg::kKeyUp, key);
            }
        };
        bool fell = false;
        for (int frame = 0; frame < 1000 && game->GetSongTime() < 5500; ++frame) {
            BandFrame();
            menutest::PressDueGems(*game, next, press);
            if (!fell && game->GetSongTime() >= 4000) {
                fell = true;
                bassBand->OnLocalEvent(TWTypes::kMsgCrowdValueBass, bassCrowd);
            }
            if (frame % 32 == 0) {
                bassPoints += 150;
                menutest::BandmateScores(*bassBand, bassPoints);
            }
        }
        // Both play: the band's points are the bass's and this device's hits.
        return game->GetGameState() == GameScene::kPlaying &&
               game->GetCrowdMeterView().GetValue(TWTypes::kBass) == bassCrowd &&
               band->GetPlayerState(1)->GetGameState().GetPoints() == bassPoints &&
               band->GetPoints() > bassPoints;
    }

    std::vector<Screen> Screens() {
        auto command = [this](int32_t cmd, int32_t scene) {
            return [this, cmd, scene] { return Opens(cmd, scene); };
        };
        std::vector<Screen> screens = MenuScreens(command);
        // Every page of the help (scene = command - 82), before the songs that end the sheet.
        for (int32_t c = C::cmdGotoHelpContentsIntroductionScene;
             c <= C::cmdGotoHelpContentsCreditsScene; ++c) {
            screens.insert(
                screens.end() - 2,
                {"help-page-" + std::to_string(c - C::cmdGotoHelpContentsIntroductionScene + 1),
                 command(c, c - 82)});
        }
        return screens;
    }
    template <class Command> std::vector<Screen> MenuScreens(Command command) {
        return {
            {"main-menu", [] { return true; }},
            {"options", command(C::cmdGotoOptionsMenu, 22)},
            {"help", command(C::cmdGotoHelpMenu, 21)},
            {"extras", command(C::cmdGotoExtrasMenu, 25)},
            {"claims-to-fame", command(C::cmdGotoClaimsToFameMenu, 23)},
            {"statistics", command(C::cmdGotoStatisticsMenu, 26)},
            {"achievements", command(C::cmdGotoAchievementsMenu, 27)},
            {"progression", command(C::cmdGotoProgressionMenu, 28)},
            {"about", command(C::cmdGotoAboutMenu, 77)},
            {"language", command(C::cmdGotoLanguageMenuFromOptionsMenu, 38)},
            // The language menu of a first start, before the maker's splash.
            {"language-first-start", command(C::cmdGotoLanguageMenuFromBootProcess, 12)},
            // The song list after its loading screen ("song-list-loading").
            {"song-list",
             [this] {
                 loadingName = "song-list-loading";
                 return Opens(C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu, 29) &&
                        loadingName.empty();
             }},
            {"studio",
             [this] {
                 BuildTour();
                 TWFacade::Get()->SetCurrentSession(TWTypes::kCircuit);
                 return Opens(C::cmdGotoInitSongListLoadingMenuAndStudioMenu, 31);
             }},
            {"tour-events",
             [this] {
                 BuildTour();
                 return Opens(C::cmdGotoEventListMenu, 34);
             }},
            {"tour-gigs",
             [this] {
                 auto* tour = dynamic_cast<EventListMenu*>(Current());
                 if (tour == nullptr) {
                     return false;
                 }
                 tour->GetCityList()->SetSingleSelection(0, false, false, false);
                 tour->OnCommand(C::cmdSelectCityEvent);
                 Settle();
                 return !tour->IsCityListShown();
             },
             true},
            {"musician-select",
             [this] {
                 StartQuickPlay();
                 return Opens(C::cmdGotoMusicianSelectMenu, kMusicianSelect);
             }},
            {"leaderboard", command(C::cmdGotoLeaderboardMenu, 35)},
            {"legal", command(C::cmdGotoPoliticsMenu, 79)},
            {"usage-statistics", command(C::cmdGotoOptInOptOutMenu, 78)},
            {"pause", command(C::cmdGotoPauseMenu, kPause)},
            {"reset-prompt",
             [this] {
                 if (!Opens(C::cmdGotoOptionsMenu, 22)) {
                     return false;
                 }
                 Execute(OptionsMenu::kResetCommand);
                 return OpensPopup();
             }},
            // Leaving the options with a change while a folder stands at both save files'
            // paths: the save fails and a message tells of it over the main menu.
            {"options-save-failed",
             [this] {
                 if (!Opens(C::cmdGotoOptionsMenu, 22)) {
                     return false;
                 }
                 namespace fs = std::filesystem;
                 for (const std::string name : {"a1", "a2"}) {
                     if (fs::exists(data / name)) {
                         fs::rename(data / name, data / (name + "-aside"));
                     }
                     fs::create_directories(data / name / "kept");
                 }
                 Settings* settings = Settings::Get();
                 settings->SetMusicVolume(settings->GetMusicVolume() == 255 ? 238 : 255);
                 Execute(C::cmdBack);
                 const bool told = RunUntilActive(kMainMenu, 400) && OpensPopup();
                 for (const std::string name : {"a1", "a2"}) {
                     fs::remove_all(data / name);
                     if (fs::exists(data / (name + "-aside"))) {
                         fs::rename(data / (name + "-aside"), data / name);
                     }
                 }
                 return told;
             }},
            {"tell-a-friend", command(C::cmdGotoTellAFriendListMenu, 61)},
            {"play-live", command(C::cmdGotoPlayLiveMenu, 32)},
            {"messages", command(C::cmdGotoMessageListMenu, 33)},
            {"messages-results", [this] { return InboxWithMessages(); }},
            {"messages-invitations", [this] { return InboxInvitations(); }, true},
            {"message-invitation", [this] { return MessageInvitation(); }},
            {"message-invitation-missing-song",
             [this] { return MessageInvitationToAMissingSong(); }},
            {"message-coop-result", [this] { return MessageCoopResult(); }},
            {"leaderboards", command(C::cmdGotoLeaderboardSelectionMenu, 36)},
            {"leaderboard-fans", [this] { return FansBoard(); }},
            {"leaderboard-friends", [this] { return FriendsBoard(); }, true},
            {"coop-setup", command(C::cmdGotoCoopSetupMenu, 37)},
            {"band", [this] { return BandMenu(); }},
            {"band-host-lobby", [this] { return HostLobby(); }, true},
            {"band-results", [this] { return BandResults(true); }},
            // From the passed results through the lobby: back at the main menu the band is
            // disbanded.
            {"band-results-failed", [this] { return BandResults(false); }, true},
            {"band-game-list", [this] { return BandGameList(); }},
            {"band-joiner-lobby", [this] { return JoinerLobby(); }, true},
            {"band-song", [this] { return BandSong(); }},
            {"friends", command(C::cmdGotoFriendsListMenu, 60)},
            {"store", command(C::cmdGotoMusicStore, kStoreList)},
            {"store-packs", [this] { return StoreWithPacks(); }},
            {"store-download-prompt", [this] { return StoreDownloadPrompt(); }, true},
            // Left on its way back to the main menu: the partial file stays.
            {"store-downloading", [this] { return StoreDownloading(); }, true},
            {"quick-play-results",
             [this] {
                 PlayedQuickSong(true);
                 return Opens(C::cmdGotoQuickPlayResultScreen, kQuickPlayResults);
             }},
            {"quick-play-results-failed",
             [this] {
                 PlayedQuickSong(false);
                 return Opens(C::cmdGotoQuickPlayResultScreen, kQuickPlayResults);
             }},
            {"tour-results",
             [this] {
                 PlayedTourGig(true);
                 return Opens(C::cmdGotoCircuitResultScreen, kTourResults);
             }},
            {"tour-results-popup", [this] { return OpensPopup(); }, true},
            {"tour-results-failed",
             [this] {
                 PlayedTourGig(false);
                 return Opens(C::cmdGotoCircuitResultScreen, kTourResults);
             }},
            // A song played for the game server: an open jam passed, a private party failed.
            {"multi-players-results",
             [this] {
                 PlayedMultiPlayersSong(TWTypes::kOpenJam, true);
                 return Opens(C::cmdGotoMultiPlayersResultScreen, kMultiPlayersResults);
             }},
            {"multi-players-results-failed",
             [this] {
                 PlayedMultiPlayersSong(TWTypes::kPrivateParty, false);
                 return Opens(C::cmdGotoMultiPlayersResultScreen, kMultiPlayersResults);
             }},
            // Last: a song on the guitar, then on the microphone, a few seconds in, each after
            // its loading screen.
            {"song",
             [this] {
                 return PlayingSong(C::cmdSelectGuitarInstrument, kGameScene, "song-loading");
             }},
            {"vocals",
             [this] {
                 Execute(C::cmdPopAllAndGotoMainMenu);
                 return RunUntilActive(kMainMenu, 800) &&
                        PlayingSong(C::cmdSelectVocalsInstrument, kVocalScene, "vocals-loading");
             },
             true},
        };
    }

    // Renders the screen on a cleared frame (the renderer draws over the last frame, which
    // would otherwise show through where components are hidden for the check).
    void ClearedRender() {
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
        Render();
    }
    // Checks the screen on show, keeps its frame and adds it to the sheet.
    void Look(const std::string& name) {
        // Under a popup on show only the popup's layer is looked at.
        const Component* from = nullptr;
        const PopupManager* popups = PopupManager::Get();
        if (const Popup* popup = popups != nullptr ? popups->GetActivePopup() : nullptr) {
            from = popup->GetFrameViewport();
        }
        // The musician select's caption is a ticker's: it scrolls through its line.
        std::vector<const Text*> scrolling;
        if (const auto* musicians = dynamic_cast<const MusicianSelectMenu*>(Current())) {
            scrolling.push_back(musicians->GetCaptionText());
        }
        const std::vector<layoutcheck::Fault> faults = layoutcheck::Check(
            *Application::GetInstance(),
            [this] {
                ClearedRender();
                return presenter.frame;
            },
            kWidth, kHeight, from, scrolling);
        EXPECT_TRUE(faults.empty()) << GetParam() << " " << name << ":\n"
                                    << layoutcheck::Describe(faults);
        Render();
        std::vector<Rgba> frame = presenter.frame;
        std::vector<uint8_t> rgba;
        for (const Rgba& p : frame) {
            rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
        }
        const std::string file =
            std::string(TARNWICK_ARTEFACT_DIR) + "/layout-" + GetParam() + "-" + name + ".png";
        EXPECT_TRUE(WritePng(file, rgba, kWidth, kHeight)) << file;
        for (const layoutcheck::Fault& f : faults) {
            Outline(frame, f.box);
        }
        shots.push_back({name, std::move(frame)});
    }
    static void Outline(std::vector<Rgba>& frame, const layoutcheck::Box& box) {
        auto put = [&frame](int x, int y) {
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
                frame[static_cast<size_t>(y) * kWidth + x] = Rgba{255, 0, 0, 255};
            }
        };
        for (int x = box.left - 1; x <= box.right + 1; ++x) {
            put(x, box.top - 1);
            put(x, box.bottom + 1);
        }
        for (int y = box.top - 1; y <= box.bottom + 1; ++y) {
            put(box.left - 1, y);
            put(box.right + 1, y);
        }
    }
    // One sheet of every screen at half size, in rows of six.
    void WriteSheet() {
        const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
        const int width = kColumns * (kThumbWidth + kGap) + kGap;
        const int height = rows * (kThumbHeight + kGap) + kGap;
        std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 48);
        std::string index;
        for (size_t n = 0; n < shots.size(); ++n) {
            const int left = kGap + static_cast<int>(n % kColumns) * (kThumbWidth + kGap);
            const int top = kGap + static_cast<int>(n / kColumns) * (kThumbHeight + kGap);
            const std::vector<Rgba>& frame = shots[n].second;
            for (int y = 0; y < kThumbHeight; ++y) {
                for (int x = 0; x < kThumbWidth; ++x) {
                    // The mean of the 2 x 2 pixels, but a red outline pixel stays red.
                    int r = 0, g = 0, b = 0;
                    bool red = false;
                    for (int dy = 0; dy < 2; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            const Rgba& p =
                                frame[static_cast<size_t>(2 * y + dy) * kWidth + 2 * x + dx];
                            r += p.r;
                            g += p.g;
                            b += p.b;
                            red = red || (p.r == 255 && p.g == 0 && p.b == 0);
                        }
                    }
                    uint8_t* out = &sheet[(static_cast<size_t>(top + y) * width + left + x) * 4];
                    out[0] = red ? 255 : static_cast<uint8_t>(r / 4);
                    out[1] = red ? 0 : static_cast<uint8_t>(g / 4);
                    out[2] = red ? 0 : static_cast<uint8_t>(b / 4);
                    out[3] = 255;
                }
            }
            index += std::to_string(n + 1) + " " + shots[n].first + "\n";
        }
        const std::string base = std::string(TARNWICK_ARTEFACT_DIR) + "/layout-sheet-" + GetParam();
        EXPECT_TRUE(WritePng(base + ".png", sheet, width, height)) << base;
        std::ofstream(base + ".txt") << index;
    }

    std::vector<std::pair<std::string, std::vector<Rgba>>> shots;
    test::FakeContentServer contentServer;
    test::ReadThreadScope readThread;
    VnMTContentStoreClient storeClient;
    std::string freePack;
    // The game server and its world of players, accounts and name filter.
    test::FakeGameServer gameServer;
    test::FakeGameWorld world{gameServer};
    // The band's second device, on the bass: its facade, the commands and notices its band
    // gives (no screens of its own here).
    struct NotedCommands : CommandHandler {
        int32_t Execute(int32_t) override { return 1; }
    } bassCommands;
    struct NotedNotices : BaseController {
        int32_t OnMsg(Component*, int32_t, int32_t) override { return 1; }
    } bassNotices;
    std::unique_ptr<TWFacade> bassFacade;
    std::unique_ptr<TWNetworkGameStateImpl> bassBand;
    // The inbox's messages on show (their screens keep them by reference).
    std::unique_ptr<CircuitInboxInviteMessage> invitation;
    std::unique_ptr<CircuitInboxInviteMessage> missingSongInvitation;
    std::unique_ptr<CircuitInboxResultCoopMessage> coopResult;
    // The name under which the song's loading screen is looked at when it stands shown; empty
    // when it is not awaited.
    std::string loadingName;
};

TEST_P(ScreenLayouts, EveryTextOfEveryScreenIsSeenWhole) {
    // The maker's splash, then the main menu (the splash movie's end as the shell reports it).
    ASSERT_TRUE(RunUntilActive(kMakerSplash));
    Look("splash");
    Current()->OnVideoEnd();
    ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
    MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
    Settle();
    for (const Screen& screen : Screens()) {
        SCOPED_TRACE(screen.name);
        if (!screen.over) {
            ASSERT_TRUE(BackToMainMenu()) << "before " << screen.name;
        }
        if (!screen.open()) {
            ADD_FAILURE() << screen.name << " did not show";
            continue;
        }
        Look(screen.name);
    }
    WriteSheet();
}

using ScreenLayoutsInEnglish = ScreenLayouts;

// The tour's frame closes below the last row of the city list and of every open city's gig
// list, and above the soft keys.
TEST_P(ScreenLayoutsInEnglish, TheTourFrameHoldsItsListsAboveTheSoftKeys) {
    BootPastSplash();
    BuildTour();
    ASSERT_TRUE(Opens(C::cmdGotoEventListMenu, 34));
    auto* tour = dynamic_cast<EventListMenu*>(Current());
    ASSERT_NE(tour, nullptr);
    const Component* bottom = tour->GetFrameSprite(3);
    ASSERT_NE(bottom, nullptr);
    const Selection* key = tour->GetSelectSoftkey()->GetSelection();
    const int frameBottom = bottom->GetAbsoluteTop() + bottom->GetHeight();
    EXPECT_LE(frameBottom, key->GetAbsoluteTop()) << "the frame runs under the soft keys";
    auto lastRowBottom = [](const Scroller* list) {
        int lowest = 0;
        for (int32_t i = 0; i < list->GetNumElements(); ++i) {
            if (const Component* row = list->GetElementAt(i)) {
                lowest = std::max(lowest, row->GetAbsoluteTop() + row->GetHeight());
            }
        }
        return lowest;
    };
    EXPECT_LE(lastRowBottom(tour->GetCityList()), bottom->GetAbsoluteTop()) << "the cities";
    tour->GetCityList()->SetSingleSelection(0, false, false, false);
    tour->OnCommand(C::cmdSelectCityEvent);
    Settle();
    ASSERT_FALSE(tour->IsCityListShown());
    EXPECT_LE(lastRowBottom(tour->GetEventList(0)), bottom->GetAbsoluteTop()) << "the gigs";
    EXPECT_EQ(frameBottom, bottom->GetAbsoluteTop() + bottom->GetHeight());
}

// The main menu's three stage lights drift over the stage without ever passing behind a
// caption of the menu: over their whole drift, what they draw stays out of every caption's
// box.
TEST_P(ScreenLayoutsInEnglish, TheMainMenuLightsNeverPassBehindACaption) {
    BootPastSplash();
    auto* menu = dynamic_cast<MainMenu*>(Current());
    ASSERT_NE(menu, nullptr);
    std::vector<Text*> captions;
    layoutcheck::VisibleTexts(*menu->GetView(), captions);
    ASSERT_GE(captions.size(), 8u);
    std::vector<layoutcheck::Box> boxes;
    for (const Text* caption : captions) {
        layoutcheck::Box box = layoutcheck::MeasuredBox(*caption);
        box.left -= layoutcheck::kMargin;
        box.top -= layoutcheck::kMargin;
        box.right += layoutcheck::kMargin;
        box.bottom += layoutcheck::kMargin;
        boxes.push_back(box);
    }
    std::vector<Node*> lights;
    for (int32_t i = 5; i < 8; ++i) {
        ASSERT_NE(menu->GetNodeAnimation(i), nullptr);
        lights.push_back(menu->GetNodeAnimation(i)->GetNode());
    }
    // The longest drift lasts 4.4 s: 6 s of frames, one every 150 ms.
    int seen = 0;
    for (int frame = 0; frame < 40; ++frame) {
        for (int i = 0; i < 10; ++i) {
            Tick();
        }
        ClearedRender();
        const std::vector<Rgba> with = presenter.frame;
        for (Node* light : lights) {
            light->SetVisible(false);
        }
        ClearedRender();
        const std::vector<Rgba> without = presenter.frame;
        for (Node* light : lights) {
            light->SetVisible(true);
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kWidth + x;
                if (!layoutcheck::Differs(with[i], without[i])) {
                    continue;
                }
                ++seen;
                for (size_t b = 0; b < boxes.size(); ++b) {
                    const layoutcheck::Box& box = boxes[b];
                    if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) {
                        ADD_FAILURE() << "a light at (" << x << ", " << y << ") behind \""
                                      << layoutcheck::Utf8(captions[b]->GetDisplayedCaption())
                                      << "\" at " << 150 * (frame + 1) << " ms";
                        return;
                    }
                }
            }
        }
    }
    EXPECT_GT(seen, 0) << "the lights were not seen at all";
}

// The tour's results after a passed gig: the fans icon stands just left of the fans line's
// first line, inside that line's box, and nowhere else on the screen (not over the title
// banner): every pixel that the icon changes lies there.
TEST_P(ScreenLayoutsInEnglish, TheFansIconStandsBesideTheFansLine) {
    BootPastSplash();
    PlayedTourGig(true);
    ASSERT_TRUE(Opens(C::cmdGotoCircuitResultScreen, kTourResults));
    Package* package = Current()->GetPackage();
    auto* icon = PackageEntries::As<Sprite>(package, 13);
    const auto* fans = PackageEntries::As<Text>(package, 12);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(fans, nullptr);
    ASSERT_TRUE(icon->IsVisible());
    ASSERT_GT(fans->GetNbLines(), 0);
    // The first line's left end on the screen, and the rows of the line.
    const int lineLeft = fans->GetAbsoluteLeft() + (fans->GetWidth() - fans->GetLineWidth(0)) / 2;
    const int lineTop = fans->GetAbsoluteTop();
    ClearedRender();
    const std::vector<Rgba> with = presenter.frame;
    icon->SetVisible(false);
    ClearedRender();
    const std::vector<Rgba> without = presenter.frame;
    icon->SetVisible(true);
    int seen = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            if (!layoutcheck::Differs(with[i], without[i])) {
                continue;
            }
            ++seen;
            if (x < lineLeft - icon->GetWidth() || x >= lineLeft || y < lineTop ||
                y >= lineTop + icon->GetHeight()) {
                ADD_FAILURE() << "the fans icon draws at (" << x << ", " << y
                              << "), away from the fans line starting at (" << lineLeft << ", "
                              << lineTop << ")";
                return;
            }
        }
    }
    EXPECT_GT(seen, 50) << "the fans icon was not seen";
}

// The check itself, on texts laid out for it over the main menu: it sees a shape drawn over a
// text, a small shape poking under one, and a text running over the screen's edge, and finds
// nothing wrong with a text on a plain panel.
TEST_P(ScreenLayoutsInEnglish, TheCheckSeesTextsCoveredCrossedAndCut) {
    BootPastSplash();
    auto* menu = dynamic_cast<MainMenu*>(Current());
    ASSERT_NE(menu, nullptr);
    std::vector<Text*> captions;
    layoutcheck::VisibleTexts(*menu->GetView(), captions);
    ASSERT_FALSE(captions.empty());
    const Font* font = captions.front()->GetFont();
    ASSERT_NE(font, nullptr);
    auto shape = [](Viewport& parent, int16_t x, int16_t y, int16_t w, int16_t h, Color888 colour) {
        auto* s = new Shape();
        s->SetRect(x, y, w, h);
        s->SetColor(colour);
        s->SetViewport(&parent);
    };
    auto text = [font](Viewport& parent, int16_t x, const char16_t* caption) {
        auto* t = new Text();
        t->SetFont(font);
        t->SetRect(x, 200, 300, 30);
        t->SetCaption(new String(caption), false);
        t->SetViewport(&parent);
    };
    const Color888 ground{20, 22, 34};
    const Color888 panel{40, 44, 70};
    const Color888 red{230, 60, 60};
    struct Case {
        const char* what;
        std::function<void(Viewport&)> lay;
        const char* fault; // the start of the fault's description, or null for none
    } const cases[] = {
        {"a text on a plain panel",
         [&](Viewport& v) {
             shape(v, 10, 180, 300, 60, panel);
             text(v, 40, u"Harbour Lights");
         },
         nullptr},
        {"a shape drawn over a text",
         [&](Viewport& v) {
             text(v, 40, u"Harbour Lights");
             shape(v, 60, 195, 30, 30, red);
         },
         "covered"},
        {"a small shape under a text",
         [&](Viewport& v) {
             shape(v, 60, 205, 12, 12, red);
             text(v, 40, u"Harbour Lights");
         },
         "crossed"},
        {"a text across the border of two bands",
         [&](Viewport& v) {
             shape(v, 10, 180, 300, 30, panel);
             shape(v, 10, 210, 300, 30, ground);
             text(v, 40, u"Harbour Lights");
         },
         nullptr},
        {"a text running from a panel onto the accent beside it",
         [&](Viewport& v) {
             shape(v, 10, 180, 90, 60, panel);
             shape(v, 100, 180, 210, 60, red);
             text(v, 40, u"Harbour Lights");
         },
         "crossed"},
        {"a text over the screen's edge", [&](Viewport& v) { text(v, 250, u"Harbour Lights"); },
         "cut by the screen edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = std::make_unique<Viewport>();
        layer->SetRect(0, 0, kWidth, kHeight);
        shape(*layer, 0, 0, kWidth, kHeight, ground);
        c.lay(*layer);
        layer->SetViewport(Application::GetInstance());
        const std::vector<layoutcheck::Fault> faults = layoutcheck::Check(
            *Application::GetInstance(),
            [this] {
                ClearedRender();
                return presenter.frame;
            },
            kWidth, kHeight, layer.get());
        layer->SetViewport(nullptr);
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << layoutcheck::Describe(faults);
        } else {
            ASSERT_EQ(faults.size(), 1u) << layoutcheck::Describe(faults);
            EXPECT_EQ(faults.front().what.rfind(c.fault, 0), 0u) << faults.front().what;
            EXPECT_EQ(faults.front().text, "Harbour Lights");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(English, ScreenLayoutsInEnglish, ::testing::Values("en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Languages, ScreenLayouts, ::testing::Values("en", "de", "fr", "es", "it"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
