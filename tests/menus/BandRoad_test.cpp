// The local band's road inside the whole game over the built bundle: this device is one of
// four on the in-process peer medium (the other three are real band states with their own
// facades and command handlers, doing what their screens would do), with every screen the
// program has. A song is played to its end on the manual clock (this device by keys, the
// others sending their states and scores over the medium) up to the band's results and back
// to the lobby. The band menu, the list of bands to join, the lobbies, the game and the
// results are rendered by the real OpenGL ES 1.1 renderer and kept as PNGs in the build's
// artefacts folder.

#include "PlayRoadWorld.h"
#include "services/IPhoneBluetoothConnection.h"
#include "services/PeerMedium.h"
#include "services/PeerSession.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LocalBandSupport.h"
#include "game/BaseController.h"
#include "game/DeviceServices.h"
#include "game/TWNetworkPlayerGameState.h"
#include "game/TWNetworkPlayerState.h"
#include "game/widgets/Softkey.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameplayScenes.h"
#include "gameplay/OverdriveDetector.h"
#include "gameplay/hud/CrowdMeter.h"
#include "gameplay/hud/SavedFailedBandmates.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "graphics/DisplayManager.h"
#include "graphics/Messages.h"
#include "graphics/Presenter.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "host/GLSurface.h"
#include "menus/MenuScreens.h"
#include "menus/band/MenuMultiplayerLive.h"
#include "menus/band/MenuMultiplayerLiveGameList.h"
#include "menus/band/MenuMultiplayerLiveLobby.h"
#include "menus/band/MultiplayerGameListSelection.h"
#include "menus/results/MultiplayerLiveResultsScreen.h"
#include "online/TWNetworkGameStateImpl.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/SongData.h"
#include "tests/support/GLContext.h"
#include "tests/support/ReadBackPresenter.h"

namespace {

using playroad::C;
using playroad::Displayed;
using Rgba = test::GLContext::Rgba;

std::vector<int32_t> History(const SceneStack& stack) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < stack.GetCount(); ++i) {
        ids.push_back(stack.GetAt(i)->GetSceneId());
    }
    return ids;
}

using ReadBackPresenter = test::ReadBackPresenter;

// A device's command handler that only notes the commands its band runs.
class NotedCommands : public CommandHandler {
public:
    int32_t Execute(int32_t command) override {
        executed.push_back(command);
        return 1;
    }
    std::vector<int32_t> executed;
};

class PeerDevice : public DeviceServices {
public:
    bool IsPeerToPeerSupported() override { return true; }
};

// Every screen the program has; the band is the working one, on device 0 of the network.
class BandProgram : public GameManagerFactory {
public:
    explicit BandProgram(InProcessPeerNetwork& net) : mNet(net) {}
    BaseScene* NewScene(const SceneOrder& order) override {
        if (BaseScene* screen = MenuScreens::NewScreen(order)) {
            return screen;
        }
        if (BaseScene* screen = GameplayScenes::NewScene(order)) {
            return screen;
        }
        return GameManagerFactory::NewScene(order);
    }
    TWNetworkGameState* NewNetworkGameState() override { return menutest::NewLeadState(mNet); }

private:
    InProcessPeerNetwork& mNet;
};

// The notices a band state gives its screen, for the devices whose screens are not here.
class NotedNotices : public BaseController {
public:
    int32_t OnMsg(Component*, int32_t id, int32_t) override {
        ids.push_back(id);
        return 1;
    }
    int32_t Count(int32_t id) const {
        return static_cast<int32_t>(std::count(ids.begin(), ids.end(), id));
    }
    std::vector<int32_t> ids;
};

// One of the other devices.
struct Remote {
    std::unique_ptr<TWFacade> facade;
    NotedCommands commands;
    NotedNotices notices;
    std::unique_ptr<TWNetworkGameStateImpl> band;
};

class BandRoadTest : public playroad::PlayRoadWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        const VideoMode phone(320, 480, 16);
        ASSERT_TRUE(manager.Initialize(phone, phone, false));
        previous = DisplayManager::SetInstance(&manager);
        previousDevice = DeviceServices::Install(&peerDevice);
        PlayRoadWorld::SetUp();
        std::filesystem::create_directories(TARNWICK_ARTEFACT_DIR);
        // The game again, now with the working band on device 0; the other devices' facades
        // and bands are made first, so the game's are the ones the screens reach.
        Transitions()->SetObserver(nullptr);
        app.reset();
        net.AddDevice(String(u"device-id-0"), String(u"Lead"));
        const char16_t* ids[3] = {u"device-id-1", u"device-id-2", u"device-id-3"};
        for (int i = 0; i < 3; ++i) {
            remotes[i].facade = std::make_unique<TWFacade>();
            remotes[i].facade->SetCurrentSession(TWTypes::kMultiplayerLive);
            remotes[i].band =
                menutest::MakeBand(net, ids[i], remoteNames[i].c_str(), remotes[i].facade.get(),
                                   nullptr, &remotes[i].commands);
            remotes[i].band->SetController(&remotes[i].notices);
        }
        GameManagerFactory::Install(&program);
        app = std::make_unique<GameApp>();
        Transitions()->SetObserver(this);
    }
    void TearDown() override {
        PlayRoadWorld::TearDown();
        for (Remote& remote : remotes) {
            remote.band.reset();
        }
        DeviceServices::Install(previousDevice);
        DisplayManager::SetInstance(previous);
    }

    TWNetworkGameStateImpl& Band() {
        return *static_cast<TWNetworkGameStateImpl*>(TWNetworkGameState::Get());
    }
    // One frame of the game and of the network; the other devices report their view of the
    // band every 512 ms, as their lobbies do.
    void Step(int32_t ms = 15) {
        Tick(ms);
        menutest::AdvanceNetwork(
            net, ms, {remotes[0].band.get(), remotes[1].band.get(), remotes[2].band.get()});
    }
    template <class T> T* StepUntilScreen(int32_t sceneId, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            BaseScene* current = Current();
            if (current != nullptr && current->GetSceneId() == sceneId &&
                current->GetTransitionState() == BaseScene::kActiveState &&
                Transitions()->GetIncomingScene() == nullptr &&
                Transitions()->GetQueuedScene() == nullptr && !Transitions()->IsLeaving()) {
                return dynamic_cast<T*>(current);
            }
            Step();
        }
        return nullptr;
    }
    // Renders the screen, keeps it as band-<name>.png and answers how many colours it has.
    size_t Shoot(const std::string& name) {
        Application::GetInstance()->RequestRedraw();
        manager.RenderApplication();
        std::vector<uint8_t> rgba;
        std::set<uint32_t> colours;
        for (const Rgba& p : presenter.frame) {
            rgba.insert(rgba.end(), {p.r, p.g, p.b, 255});
            colours.insert(static_cast<uint32_t>(p.r) << 16 | p.g << 8 | p.b);
        }
        const std::string path = std::string(TARNWICK_ARTEFACT_DIR) + "/band-" + name + ".png";
        EXPECT_TRUE(WritePng(path, rgba, 320, 480)) << path;
        return colours.size();
    }
    void Key(int32_t key, bool down) {
        Component* focus = app->GetCurrentFocus();
        ASSERT_NE(focus, nullptr);
        focus->SendMsg(focus, down ? FrameworkMsg::kKeyDown : FrameworkMsg::kKeyUp, key);
    }
    static bool Ran(const Remote& remote, int32_t command) {
        for (const int32_t c : remote.commands.executed) {
            if (c == command) {
                return true;
            }
        }
        return false;
    }

    // Boots the game, hosts the band on this device and lets the three others join: once all
    // four are fully connected the host starts by itself (110, then 109 on every device) and
    // this device goes on to the song list's loading. The screens are kept when `shoot`.
    void FormTheBand(bool shoot) {
        // The maker's splash ends at its movie's end (no movie decoder here).
        ASSERT_TRUE(RunUntilActive(kMakerSplash));
        Current()->OnVideoEnd();
        ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
        MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);

        // The main menu's band row opens the band menu: no session, no band, two rows.
        Execute(C::cmdGotoMenuMultiplayerLive);
        auto* entry = StepUntilScreen<MenuMultiplayerLive>(kBandMenu);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(TWFacade::Get()->GetCurrentSessionType(), -1);
        ASSERT_NE(entry->GetScroller(), nullptr);
        EXPECT_EQ(entry->GetScroller()->GetNumElements(), 2);
        if (shoot) {
            EXPECT_GT(Shoot("1-menu"), 2u);
        }

        // Hosting: this device becomes player 0 at the first network update and searches.
        entry->OnCommand(C::cmdGotoMenuMultiplayerLiveLobbyServer);
        auto* lobby = StepUntilScreen<MenuMultiplayerLiveLobby>(kHostLobby);
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(TWFacade::Get()->GetCurrentSessionType(), TWTypes::kMultiplayerLive);
        for (int i = 0; i < 40; ++i) {
            Step();
        }
        ASSERT_EQ(Band().GetPlayerIdLocal(), 0);
        EXPECT_EQ(Displayed(lobby->GetNameText(0)), "Lead");
        EXPECT_EQ(Displayed(lobby->GetCountText()), "(1)");
        // Alone, the band is not fully connected: the start key stays off.
        ASSERT_NE(lobby->GetSelectSoftkey(), nullptr);
        EXPECT_FALSE(lobby->GetSelectSoftkey()->IsEnabled());
        if (shoot) {
            EXPECT_GT(Shoot("2-host-lobby-alone"), 2u);
        }

        // Two devices join: their names come, the count follows.
        for (int i = 0; i < 2; ++i) {
            menutest::JoinLeader(net, *remotes[i].band);
            for (int t = 0; t < 80; ++t) {
                Step();
            }
        }
        EXPECT_EQ(Displayed(lobby->GetNameText(1)), "Bass");
        EXPECT_EQ(Displayed(lobby->GetNameText(2)), "Drums");
        EXPECT_EQ(Displayed(lobby->GetNameText(3)), "");
        EXPECT_EQ(Displayed(lobby->GetCountText()), "(3)");
        EXPECT_TRUE(Band().IsNetworkFullyConnected());
        EXPECT_TRUE(lobby->GetSelectSoftkey()->IsEnabled());
        EXPECT_NE(Displayed(lobby->GetSearchingText()), "");
        if (shoot) {
            EXPECT_GT(Shoot("3-host-lobby-three"), 2u);
        }

        // The fourth: once all four are fully connected the host starts by itself.
        menutest::JoinLeader(net, *remotes[2].band);
        for (int t = 0; t < 200 && Current() == lobby; ++t) {
            Step();
        }
        EXPECT_NE(Current(), lobby);
        for (const Remote& remote : remotes) {
            EXPECT_TRUE(Ran(remote, C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu));
            EXPECT_EQ(remote.band->GetPlayerCount(), 4);
        }
        // Every device's song list is ready once its catalogue is.
        for (int t = 0; t < 2000 && !SongManager::Get()->HasSongListBeenInitialized(); ++t) {
            Step();
        }
        ASSERT_TRUE(SongManager::Get()->HasSongListBeenInitialized());
    }

    // The other devices send their lists of playable songs; the leader merges them and the
    // song list opens.
    void OpenTheSongList() {
        for (Remote& remote : remotes) {
            remote.band->OnMenuInitSongListReadyLocal();
        }
        ASSERT_NE(StepUntilScreen<BaseScene>(kSongList, 3000), nullptr);
        EXPECT_TRUE(Band().IsSongListMergedReady());
        for (const Remote& remote : remotes) {
            EXPECT_TRUE(remote.band->IsSongListMergedReady());
        }
    }

    // The leader picks "harbourlights", the musicians are chosen (guitar arbitrated), every
    // difficulty is easy, and the synchronised start comes: `game` is the game once it plays.
    // With `guitar` this device asks for the guitar first and plays it; the first of the
    // other devices takes the bass.
    void StartTheSong(bool shoot, GameScene*& game, bool guitar = false) {
        // The leader picks a song: every device is told (251 + song) and moves on.
        const int32_t song = SongId("harbourlights");
        ASSERT_GE(song, 0);
        Current()->OnCommand(251 + song);
        ASSERT_NE(StepUntilScreen<BaseScene>(kMusicianSelect, 2000), nullptr);
        for (int t = 0; t < 10; ++t) {
            Step();
        }
        for (const Remote& remote : remotes) {
            EXPECT_TRUE(Ran(remote, 251 + song));
        }

        if (guitar) {
            Current()->OnCommand(C::cmdSelectGuitarInstrument);
            Step();
            remotes[0].band->OnMenuMusicianSelectUpdateLocal(TWTypes::kBass);
            Step();
            EXPECT_EQ(Band().GetInstrument(1), TWTypes::kBass);
        } else {
            // Guitar arbitration: the other device asks first and wins; this device's ask
            // for guitar is refused, so it takes bass.
            remotes[0].band->OnMenuMusicianSelectUpdateLocal(TWTypes::kGuitar);
            Step();
            Current()->OnCommand(C::cmdSelectGuitarInstrument);
            Step();
            EXPECT_EQ(Band().GetInstrument(1), TWTypes::kGuitar);
            EXPECT_EQ(Band().GetInstrumentLocal(), -1);
            Current()->OnCommand(C::cmdSelectBassInstrument);
        }
        remotes[1].band->OnMenuMusicianSelectUpdateLocal(TWTypes::kDrums);
        remotes[2].band->OnMenuMusicianSelectUpdateLocal(TWTypes::kVocals);
        Step();
        EXPECT_EQ(Band().GetInstrumentLocal(), guitar ? TWTypes::kGuitar : TWTypes::kBass);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(remotes[0].band->GetInstrument(p), Band().GetInstrument(p)) << p;
        }

        // Every difficulty chosen: the song loads and the game waits for the band's start,
        // which every device's game asks for; then it plays.
        for (Remote& remote : remotes) {
            remote.band->OnMenuDifficultySelectUpdateLocal(TWTypes::kEasy);
        }
        Current()->OnCommand(C::cmdSelectEasyDifficulty);
        game = StepUntilScreen<GameScene>(kGameScene, 3000);
        ASSERT_NE(game, nullptr);
        for (Remote& remote : remotes) {
            remote.band->OnGameStartReadyLocal();
        }
        for (int t = 0; t < 1000 && game->GetGameState() != GameScene::kPlaying; ++t) {
            Step();
        }
        ASSERT_EQ(game->GetGameState(), GameScene::kPlaying);
        EXPECT_TRUE(Band().IsInGame());
        if (shoot) {
            EXPECT_GT(Shoot("4-game"), 2u);
        }
    }

    // A song being played: this device's bass by keys on the chart's gems, the other devices
    // reporting their hits and points as their games do, a state every half second.
    struct Playing {
        GameScene* game = nullptr;
        int32_t next = 0; // the next gem of the chart
        int32_t remotePoints = 0;
        int32_t lastPhrase = TWNetworkPlayerGameState::kPhraseNone;
        int32_t frame = 0;
        // This device presses the gems that start before this song time, and lets the
        // others pass.
        int32_t pressUntil = INT32_MAX;
    };
    void PlayFrame(Playing& play) {
        Step();
        menutest::PressDueGems(
            *play.game, play.next,
            [this](int32_t key) {
                Key(key, true);
                Key(key, false);
            },
            play.pressUntil);
        // The bandmates follow this device's energy phrases: they start each with it and
        // complete it when it does, so the band plays the phrase in unison.
        const int32_t phrase = Band().GetPlayerState(0)->GetGameState().GetEnergyPhraseState();
        if (phrase != play.lastPhrase) {
            play.lastPhrase = phrase;
            const int32_t event = phrase == TWNetworkPlayerGameState::kPhraseRunning
                                      ? TWTypes::kMsgPhraseStarted
                                  : phrase == TWNetworkPlayerGameState::kPhraseCompleted
                                      ? TWTypes::kMsgPhraseCompleted
                                      : 0;
            for (int r = 0; r < 3 && event != 0; ++r) {
                remotes[r].band->OnLocalEvent(event, 0);
            }
        }
        if (play.frame++ % 32 == 0) {
            play.remotePoints += 100;
            for (int r = 0; r < 3; ++r) {
                menutest::BandmateScores(*remotes[r].band, play.remotePoints + r);
            }
        }
    }
    // Plays on until `done` holds or the song is over.
    template <class Done> void PlayUntil(Playing& play, Done done) {
        for (int i = 0; i < 20000 && play.game->GetGameState() != GameScene::kSongOver && !done();
             ++i) {
            PlayFrame(play);
        }
    }
    void PlayFrames(Playing& play, int frames) {
        int n = 0;
        PlayUntil(play, [&] { return n++ >= frames; });
    }
    // The band formed and the song started, played until this device has overdrive energy to
    // spend.
    void PlayUntilThisDeviceCanSpendEnergy(Playing& play) {
        ASSERT_NO_FATAL_FAILURE(FormTheBand(false));
        ASSERT_NO_FATAL_FAILURE(OpenTheSongList());
        ASSERT_NO_FATAL_FAILURE(StartTheSong(false, play.game));
        PlayUntil(play, [&] { return play.game->GetOverdriveMeter().CanActivate(); });
        ASSERT_TRUE(play.game->GetOverdriveMeter().CanActivate());
        ASSERT_EQ(play.game->GetGameState(), GameScene::kPlaying);
    }
    // The drummer's game (player 2, on the second of the other devices) reports its crowd
    // value, then the song goes on for a while; a failing value goes out at once, any other
    // with the next periodic state.
    void DrummersCrowd(Playing& play, int32_t value, int frames = 10) {
        remotes[1].band->OnLocalEvent(TWTypes::kMsgCrowdValueDrums, value);
        PlayFrames(play, frames);
    }
    // The others' scores as their games send them at the song's end (a failed song's
    // completion 40 + r, or `completion` when given; a device that left the band has no one to
    // send to); then the band's results, their reward popups closed.
    MultiplayerLiveResultsScreen* BandResults(const Playing& play, bool passed,
                                              int32_t completion = -1) {
        for (int r = 0; r < 3; ++r) {
            TWScore score;
            score.SetSongSucceeded(passed);
            score.SetPoints(play.remotePoints + r);
            score.SetStars(TWTypes::ScoreStar(passed ? 3 : 0));
            score.SetDifficulty(TWTypes::kEasy);
            score.SetGemSuccessPercent(90 + r);
            score.SetMaxStreak(30 + r);
            score.SetSongDurationCompletePercent(passed           ? 100
                                                 : completion < 0 ? 40 + r
                                                                  : completion);
            remotes[r].band->OnPlayerScoreUpdateLocal(score);
        }
        auto* results = StepUntilScreen<MultiplayerLiveResultsScreen>(kBandResults, 2000);
        while (results != nullptr && PopupCount() > 0 && RunUntilPopup()) {
            if (!DismissPopup()) {
                ADD_FAILURE() << "a popup stays";
                break;
            }
        }
        return results;
    }
    // Continue is the results' one row; the leader's choice takes every device back to the
    // band's lobby (this device hosts), the band still whole and the song's scores cleared.
    void ContinueToTheLobby(MultiplayerLiveResultsScreen& results) {
        ASSERT_NE(results.GetScroller(), nullptr);
        ASSERT_EQ(results.GetScroller()->GetNumElements(), 1);
        auto* row = dynamic_cast<Selection*>(results.GetScroller()->GetElementAt(0));
        ASSERT_NE(row, nullptr);
        const int32_t back = row->GetCommand();
        EXPECT_EQ(back, C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbySynch);
        results.OnCommand(back);
        ASSERT_NE(StepUntilScreen<MenuMultiplayerLiveLobby>(kHostLobby, 2000), nullptr);
        EXPECT_EQ(History(*Stack()), (std::vector<int32_t>{kMainMenu, kBandMenu, kHostLobby}));
        for (const Remote& remote : remotes) {
            EXPECT_TRUE(Ran(remote, C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby));
        }
        EXPECT_EQ(Band().GetPlayerCount(), 4);
        EXPECT_EQ(Session()->GetScore()->GetPoints(), -1);
    }

    // This device's song list loading waits on (its keys off) for a merged list that does
    // not come.
    void WaitForTheMergedList() {
        ASSERT_NE(StepUntilScreen<BaseScene>(kLoading, 2000), nullptr);
        BaseScene* loading = Current();
        for (int t = 0; t < 100; ++t) {
            Step();
        }
        ASSERT_EQ(Current(), loading);
        EXPECT_FALSE(Band().IsSongListMergedReady());
        ASSERT_NE(loading->GetClearSoftkey(), nullptr);
        EXPECT_FALSE(loading->GetClearSoftkey()->IsEnabled());
    }
    // The band is formed and this device's song list loading waits for the leader's merged
    // list (the others never send theirs); `cut` then breaks the band on the medium. The
    // leader keeps its band: every device goes back to the lobby, this one to its own lobby
    // with its keys working, the loading screen's lost-connection popup withdrawn with it,
    // and the lobby hosts again: a bandmate can join anew.
    void LoseTheBandWhileLoading(const std::function<void()>& cut) {
        ASSERT_NO_FATAL_FAILURE(FormTheBand(false));
        ASSERT_NO_FATAL_FAILURE(WaitForTheMergedList());

        cut();
        auto* lobby = StepUntilScreen<MenuMultiplayerLiveLobby>(kHostLobby);
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(History(*Stack()), (std::vector<int32_t>{kMainMenu, kBandMenu, kHostLobby}));
        for (int t = 0; t < 80; ++t) {
            Step();
        }
        EXPECT_EQ(Current(), lobby);
        EXPECT_EQ(PopupCount(), 0);
        EXPECT_EQ(Band().GetPlayerIdLocal(), 0);
        EXPECT_EQ(Band().GetPlayerCount(), 1);
        EXPECT_EQ(Displayed(lobby->GetCountText()), "(1)");
        ASSERT_NE(lobby->GetClearSoftkey(), nullptr);
        EXPECT_TRUE(lobby->GetClearSoftkey()->IsEnabled());
        EXPECT_FALSE(lobby->GetSelectSoftkey()->IsEnabled());

        menutest::JoinLeader(net, *remotes[0].band);
        for (int t = 0; t < 80; ++t) {
            Step();
        }
        EXPECT_EQ(Displayed(lobby->GetCountText()), "(2)");
        EXPECT_TRUE(lobby->GetSelectSoftkey()->IsEnabled());
    }

    // Boots the game; the first of the other devices hosts a band and this device, on the
    // list of bands, searches until `list` has had time to find it.
    void FindTheHost(MenuMultiplayerLiveGameList*& list) {
        ASSERT_TRUE(RunUntilActive(kMakerSplash));
        Current()->OnVideoEnd();
        ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
        MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
        menutest::Host(*remotes[0].band);

        Execute(C::cmdGotoMenuMultiplayerLive);
        ASSERT_NE(StepUntilScreen<MenuMultiplayerLive>(kBandMenu), nullptr);
        Current()->OnCommand(C::cmdGotoMenuMultiplayerLiveGameList);
        list = StepUntilScreen<MenuMultiplayerLiveGameList>(kGameList);
        ASSERT_NE(list, nullptr);
        for (int t = 0; t < 40; ++t) {
            Step();
        }
    }

    static constexpr int32_t kMakerSplash = 3;
    static constexpr int32_t kBandMenu = 17;
    static constexpr int32_t kGameList = 18;
    static constexpr int32_t kHostLobby = 19;
    static constexpr int32_t kJoinerLobby = 20;
    static constexpr int32_t kBandResults = 41;

    InProcessPeerNetwork net;
    // The other devices' names (the first hosts the band this device joins).
    std::u16string remoteNames[3] = {u"Bass", u"Drums", u"Voice"};
    Remote remotes[3];
    test::GLContext gl{320, 480};
    ReadBackPresenter presenter{gl};
    DisplayManager manager{&presenter};
    DisplayManager* previous = nullptr;
    PeerDevice peerDevice;
    DeviceServices* previousDevice = nullptr;
    BandProgram program{net};
};

TEST_F(BandRoadTest,
       FourDevicesFormTheBandPlayASongToItsEndSeeEveryPlayersResultsAndGoBackToTheLobby) {
    ASSERT_NO_FATAL_FAILURE(FormTheBand(true));
    ASSERT_NO_FATAL_FAILURE(OpenTheSongList());
    Playing play;
    ASSERT_NO_FATAL_FAILURE(StartTheSong(true, play.game));
    GameScene* game = play.game;

    // The song played to its end.
    PlayUntil(play, [] { return false; });
    ASSERT_EQ(game->GetGameState(), GameScene::kSongOver);
    EXPECT_GT(play.next, 20);
    // Every bandmate's state came across: their points stand in this device's band view.
    for (int p = 1; p < 4; ++p) {
        EXPECT_EQ(Band().GetPlayerState(p)->GetGameState().GetPoints(), play.remotePoints + p - 1)
            << p;
        EXPECT_GT(Band().GetNoteHitCount(p), 0) << p;
    }
    // The game waits for the bandmates' scores before the band's results.
    for (int t = 0; t < 60; ++t) {
        Step();
    }
    EXPECT_EQ(Current(), game);
    auto* results = BandResults(play, true);
    ASSERT_NE(results, nullptr);
    // Four rows in instrument order: guitar (player 1), bass (this device), drums, vocals.
    EXPECT_EQ(Displayed(results->GetResultTitle()), "The band passed!");
    const int32_t hits[4] = {90, -1, 91, 92};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(results->GetSlot(slot)->IsVisible());
        EXPECT_EQ(results->GetSlotIcon(slot)->GetCurrentFrame(), slot);
        EXPECT_EQ(Displayed(results->GetSlotDifficulty(slot)), "Easy");
        if (hits[slot] >= 0) {
            EXPECT_EQ(Displayed(results->GetSlotHitPercent(slot)),
                      std::to_string(hits[slot]) + "%");
        }
    }
    EXPECT_GT(Session()->GetScore()->GetPoints(), 0);
    EXPECT_TRUE(Session()->GetScore()->IsInUnisonAttained());
    EXPECT_GT(Shoot("9-band-results"), 2u);

    ASSERT_NO_FATAL_FAILURE(ContinueToTheLobby(*results));
    EXPECT_GT(Shoot("10-lobby-after-song"), 2u);
}

// The drummer's device: player 2, on the second of the other devices.
constexpr int32_t kDrummer = 2;

int32_t FailingCrowd() {
    return CrowdMeter::GetVisualMin(TWTypes::kDrums, TWTypes::kEasy) - 500;
}

TEST_F(BandRoadTest,
       AFailedDrummerIsSavedByThisDevicesOverdriveEveryDeviceSeesTheSaveAndTheSongGoesOn) {
    Playing play;
    ASSERT_NO_FATAL_FAILURE(PlayUntilThisDeviceCanSpendEnergy(play));
    GameScene& game = *play.game;

    // The drummer's crowd meter empties: its game sends the state at once and every device
    // sees the failure; this device, able to spend energy, offers the save.
    DrummersCrowd(play, FailingCrowd());
    EXPECT_EQ(Band().GetFailCount(kDrummer), 1);
    EXPECT_TRUE(Band().CanBeSavedAny());
    for (const Remote& remote : remotes) {
        EXPECT_EQ(remote.band->GetFailCount(kDrummer), 1);
        EXPECT_TRUE(remote.band->IsFailedAny());
    }
    EXPECT_TRUE(game.GetCrowdMeterView().IsBandOverlayShown());
    EXPECT_EQ(game.GetSavedFailedBandmates().GetState(), SavedFailedBandmates::kDeployToSave);
    EXPECT_GT(Shoot("11-deploy-to-save"), 2u);

    // The overdrive gesture (the tilt's key) spends the energy on the save instead of
    // starting overdrive.
    const int32_t energy = game.GetOverdriveMeter().GetEnergy();
    Key(OverdriveDetector::kTriggerKey, true);
    Key(OverdriveDetector::kTriggerKey, false);
    EXPECT_FALSE(game.GetOverdriveMeter().IsActivated());
    EXPECT_LT(game.GetOverdriveMeter().GetEnergy(), energy);
    EXPECT_EQ(Band().GetSavedRemoteCount(0), 1);
    PlayFrames(play, 2);
    // Every other device is told of the saviour; the drummer's game, whose player can be
    // saved, restarts its crowd meter.
    for (const Remote& remote : remotes) {
        EXPECT_EQ(remote.notices.Count(TWTypes::kMsgSaviorActivated), 1);
    }
    ASSERT_TRUE(remotes[1].band->CanBeSavedLocal());
    const int32_t restart = CrowdMeter::StartValue(TWTypes::kDrums, TWTypes::kEasy);
    DrummersCrowd(play, restart, 70);

    // The drummer plays again everywhere: the others give the saved notice, this device's
    // meter has its value back and drops the band's failed look; the fail count stays, and
    // the saviour's count went out with its state.
    EXPECT_EQ(remotes[0].notices.Count(TWTypes::kMsgPlayerSaved), 1);
    EXPECT_EQ(remotes[2].notices.Count(TWTypes::kMsgPlayerSaved), 1);
    EXPECT_EQ(game.GetCrowdMeterView().GetValue(TWTypes::kDrums), restart);
    EXPECT_FALSE(game.GetCrowdMeterView().IsBandOverlayShown());
    EXPECT_FALSE(Band().IsFailedAny());
    EXPECT_EQ(Band().GetFailCount(kDrummer), 1);
    for (const Remote& remote : remotes) {
        EXPECT_FALSE(remote.band->IsFailedAny());
        EXPECT_EQ(remote.band->GetFailCount(kDrummer), 1);
        EXPECT_EQ(remote.band->GetSavedRemoteCount(0), 1);
    }

    // The song goes on to its end and the band's results.
    PlayUntil(play, [] { return false; });
    ASSERT_EQ(game.GetGameState(), GameScene::kSongOver);
    EXPECT_TRUE(Session()->GetScore()->IsSongSucceeded());
    auto* results = BandResults(play, true);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(Displayed(results->GetResultTitle()), "The band passed!");
}

TEST_F(BandRoadTest,
       ADrummerFailingTheThirdTimeCannotBeSavedTheBandFailsAndEveryDeviceHasTheFailedResults) {
    Playing play;
    ASSERT_NO_FATAL_FAILURE(PlayUntilThisDeviceCanSpendEnergy(play));
    GameScene& game = *play.game;

    // Twice the drummer fails and a bandmate saves it (the guitarist, then the singer):
    // each time this device offers its own save as well.
    const int32_t savers[2] = {0, 2};
    for (int fail = 1; fail <= 2; ++fail) {
        SCOPED_TRACE(fail);
        DrummersCrowd(play, FailingCrowd());
        EXPECT_EQ(Band().GetFailCount(kDrummer), fail);
        EXPECT_TRUE(Band().CanBeSavedAny());
        EXPECT_EQ(game.GetSavedFailedBandmates().GetState(), SavedFailedBandmates::kDeployToSave);
        remotes[savers[fail - 1]].band->OnLocalEvent(TWTypes::kMsgSaviorActivated, 0);
        PlayFrames(play, 2);
        DrummersCrowd(play, CrowdMeter::StartValue(TWTypes::kDrums, TWTypes::kEasy), 70);
        EXPECT_FALSE(Band().IsFailedAny());
    }

    // The third time its meter empties for good: no device can save it any more, this
    // device offers no save, and its overdrive gesture starts overdrive.
    DrummersCrowd(play, 0);
    ASSERT_NE(game.GetGameState(), GameScene::kSongOver);
    EXPECT_EQ(Band().GetFailCount(kDrummer), TWNetworkPlayerGameState::kMaxFailCount);
    EXPECT_TRUE(Band().IsFailedAny());
    EXPECT_FALSE(Band().CanBeSavedAny());
    for (const Remote& remote : remotes) {
        EXPECT_EQ(remote.band->GetFailCount(kDrummer), TWNetworkPlayerGameState::kMaxFailCount);
        EXPECT_FALSE(remote.band->CanBeSavedAny());
    }
    EXPECT_FALSE(remotes[1].band->CanBeSavedLocal());
    EXPECT_NE(game.GetSavedFailedBandmates().GetState(), SavedFailedBandmates::kDeployToSave);
    ASSERT_TRUE(game.GetOverdriveMeter().CanActivate());
    Key(OverdriveDetector::kTriggerKey, true);
    Key(OverdriveDetector::kTriggerKey, false);
    EXPECT_TRUE(game.GetOverdriveMeter().IsActivated());
    EXPECT_EQ(Band().GetSavedRemoteCount(0), 0);
    PlayFrames(play, 2);
    EXPECT_EQ(remotes[1].notices.Count(TWTypes::kMsgSaviorActivated), 2);
    EXPECT_EQ(remotes[1].notices.Count(TWTypes::kMsgOverdriveActivated), 1);

    // The failed drummer drags the band's crowd down until the band fails mid-song.
    PlayUntil(play, [] { return false; });
    ASSERT_EQ(game.GetGameState(), GameScene::kSongOver);
    EXPECT_LT(game.GetSongTime(), game.GetSongData().GetDuration());
    EXPECT_FALSE(Session()->GetScore()->IsSongSucceeded());
    auto* results = BandResults(play, false);
    ASSERT_NE(results, nullptr);

    // The failed band's results: the failed title and look, every player's row with the
    // completion line instead of the scores.
    EXPECT_EQ(Displayed(results->GetResultTitle()), "The band failed");
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(results->GetSlot(slot)->IsVisible());
        EXPECT_EQ(results->GetSlotIcon(slot)->GetCurrentFrame(), slot);
        EXPECT_FALSE(results->GetSlotHitPercent(slot)->IsVisible());
        EXPECT_FALSE(results->GetSlotStreak(slot)->IsVisible());
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(results->GetDecoration(i)->IsVisible()) << i;
    }
    EXPECT_FALSE(results->GetBandScoreLine()->IsVisible());
    ASSERT_TRUE(results->GetCompletionLine()->IsVisible());
    // The shared line shows how far the band got: the furthest of its players' completions
    // (the others sent 40 % to 42 %).
    const int32_t furthest = std::max(Session()->GetScore()->GetSongDurationCompletePercent(), 42);
    EXPECT_EQ(Displayed(results->GetCompletionLine()), std::to_string(furthest) + "% played");
    // Every other device holds the failed scores of the band it shows the same way.
    for (int r = 0; r < 3; ++r) {
        auto* session =
            static_cast<MultiplayerLiveSession*>(remotes[r].facade->GetCurrentSession());
        ASSERT_NE(session, nullptr);
        for (int p = 0; p < 4; ++p) {
            if (p == r + 1) {
                continue; // a device's own score is its game's, not the band's
            }
            EXPECT_NE(session->GetScore(p)->GetPoints(), -1) << r << " " << p;
            EXPECT_FALSE(session->GetScore(p)->IsSongSucceeded()) << r << " " << p;
        }
    }
    EXPECT_GT(Shoot("12-band-failed-results"), 2u);

    // Continue takes the band back to the lobby, as after a passed song.
    ASSERT_NO_FATAL_FAILURE(ContinueToTheLobby(*results));
}

TEST_F(BandRoadTest, ThisDevicesGuitaristFailsTheOthersPlayOnTheBandFailsAndTheGameUnloadsCleanly) {
    ASSERT_NO_FATAL_FAILURE(FormTheBand(false));
    ASSERT_NO_FATAL_FAILURE(OpenTheSongList());
    Playing play;
    ASSERT_NO_FATAL_FAILURE(StartTheSong(false, play.game, true));
    GameScene& game = *play.game;
    auto* scene = dynamic_cast<InstrumentsGameScene*>(&game);
    ASSERT_NE(scene, nullptr);

    // This device plays the first seconds, then lets every gem pass: its crowd meter empties
    // and its player fails, while the others go on sending their hits. Its highway takes the
    // failed look and every device counts the failure.
    play.pressUntil = 5000;
    PlayUntil(play, [&] { return Band().IsFailedLocal(); });
    ASSERT_TRUE(Band().IsFailedLocal());
    EXPECT_EQ(game.GetGameState(), GameScene::kLocalPlayerFailed);
    EXPECT_EQ(scene->GetHighway().GetLookState(), Highway::kFailedLook);
    for (const Remote& remote : remotes) {
        EXPECT_EQ(remote.band->GetFailCount(0), 1);
    }

    // Nobody saves it: the band fails before the song's end. This device's record counts
    // the part of the song the band played, up to the band's failure.
    PlayUntil(play, [] { return false; });
    ASSERT_EQ(game.GetGameState(), GameScene::kSongOver);
    const int32_t over = game.GetSongTime();
    const int32_t duration = game.GetSongData().GetDuration();
    EXPECT_LT(over, duration);
    const TWScore& own = *Session()->GetScore();
    EXPECT_FALSE(own.IsSongSucceeded());
    EXPECT_EQ(own.GetSongDurationCompletePercent(), over * 100 / duration);
    EXPECT_GT(own.GetSongDurationCompletePercent(), 0);
    auto* results = BandResults(play, false);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(Displayed(results->GetResultTitle()), "The band failed");

    // Back to the lobby, the game scene unloaded; the world is torn down after it under the
    // leak checker.
    ASSERT_NO_FATAL_FAILURE(ContinueToTheLobby(*results));
}

// The singer's device (the last row of the results) leaves the band mid-song; then this
// device's bass player lets every gem pass and the band fails. The completion line of the
// results is how far the band got through the song, as this device played it, not the empty
// score of the one who left; the bandmates who stayed hold the same.
TEST_F(BandRoadTest, ASingerWhoLeavesMidSongLeavesTheBandsCompletionOnTheResultsNotZero) {
    ASSERT_NO_FATAL_FAILURE(FormTheBand(false));
    ASSERT_NO_FATAL_FAILURE(OpenTheSongList());
    Playing play;
    ASSERT_NO_FATAL_FAILURE(StartTheSong(false, play.game));
    GameScene& game = *play.game;
    constexpr int32_t kSinger = 3;
    ASSERT_EQ(Band().GetInstrument(kSinger), TWTypes::kVocals);

    PlayUntil(play, [&] { return game.GetSongTime() > 6000; });
    remotes[2].band->Disconnect();
    play.pressUntil = game.GetSongTime();
    PlayUntil(play, [&] { return !Band().IsConnected(kSinger); });
    ASSERT_FALSE(Band().IsConnected(kSinger));
    PlayUntil(play, [] { return false; });
    ASSERT_EQ(game.GetGameState(), GameScene::kSongOver);
    const int32_t duration = game.GetSongData().GetDuration();
    ASSERT_LT(game.GetSongTime(), duration);
    const int32_t completion = game.GetSongTime() * 100 / duration;
    ASSERT_GT(completion, 0);
    EXPECT_EQ(Session()->GetScore()->GetSongDurationCompletePercent(), completion);

    // The two who stayed send their failed scores, one a percent behind this device.
    auto* results = BandResults(play, false, completion - 1);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(Displayed(results->GetResultTitle()), "The band failed");
    ASSERT_TRUE(results->GetCompletionLine()->IsVisible());
    EXPECT_EQ(Displayed(results->GetCompletionLine()), std::to_string(completion) + "% played");
    for (int r = 0; r < 2; ++r) {
        auto* session =
            static_cast<MultiplayerLiveSession*>(remotes[r].facade->GetCurrentSession());
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->GetBandCompletePercent(), completion) << r;
    }
    EXPECT_GT(Shoot("13-failed-after-the-singer-left"), 2u);
}

TEST_F(BandRoadTest, TheSongListLoadingFailsOverWhenThisDevicesLinkFails) {
    LoseTheBandWhileLoading([this] { net.FailSession(0, 1); });
}

TEST_F(BandRoadTest, TheSongListLoadingFailsOverWhenEveryBandmateIsGone) {
    LoseTheBandWhileLoading([this] {
        for (int32_t device = 1; device < 4; ++device) {
            net.FailSession(device, 1);
        }
    });
}

TEST_F(BandRoadTest, TheBandsResultsFillOneSlotPerPlayerInInstrumentOrderAndShowTheBandsOutcome) {
    ASSERT_TRUE(RunUntilActive(kMakerSplash));
    Current()->OnVideoEnd();
    ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
    MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
    // This device sings, the joiner plays bass: bass fills slot 0, vocals slot 1.
    menutest::Host(Band());
    menutest::JoinLeader(net, *remotes[0].band);
    TWFacade::Get()->SetCurrentSession(TWTypes::kMultiplayerLive);
    if (!SongManager::Get()->HasSongListBeenInitialized()) {
        SongManager::Get()->UpdateSongList();
    }
    Session()->SetSongId(SongId("harbourlights"));

    struct Case {
        const char* name;
        bool passed;
        const char* title;
    } const cases[] = {{"5-results-passed", true, "The band passed!"},
                       {"6-results-failed", false, "The band failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remotes[0].band->OnMenuMusicianSelectUpdateLocal(TWTypes::kBass);
        Band().OnMenuMusicianSelectUpdateLocal(TWTypes::kVocals);
        remotes[0].band->OnMenuDifficultySelectUpdateLocal(TWTypes::kHard);
        Band().OnMenuDifficultySelectUpdateLocal(TWTypes::kEasy);
        net.Advance(100);
        ASSERT_EQ(Band().GetInstrument(1), TWTypes::kBass);
        ASSERT_EQ(Band().GetInstrumentLocal(), TWTypes::kVocals);
        auto* session = static_cast<MultiplayerLiveSession*>(Session());
        for (int32_t p = 0; p < 2; ++p) {
            TWScore* score = session->GetScore(p);
            ASSERT_NE(score, nullptr);
            score->SetSongSucceeded(c.passed);
            score->SetPoints(12000 + 1000 * p);
            score->SetStars(static_cast<TWTypes::ScoreStar>(3 + p));
            score->SetGemSuccessPercent(80 + p);
            score->SetMaxStreak(40 + p);
            score->SetSongDurationCompletePercent(50 + p);
        }
        Execute(C::cmdGotoMultiplayerLiveResultScreen);
        auto* results = StepUntilScreen<MultiplayerLiveResultsScreen>(kBandResults);
        ASSERT_NE(results, nullptr);
        while (PopupCount() > 0 && RunUntilPopup()) {
            ASSERT_TRUE(DismissPopup());
        }
        EXPECT_EQ(Displayed(results->GetResultTitle()), c.title);
        // Two players: the first slot moves down to 187; slots 2 and 3 stay hidden.
        ASSERT_NE(results->GetSlot(0), nullptr);
        EXPECT_EQ(results->GetSlot(0)->GetTop(), MultiplayerLiveResultsScreen::kTwoPlayersTop);
        EXPECT_TRUE(results->GetSlot(0)->IsVisible());
        EXPECT_TRUE(results->GetSlot(1)->IsVisible());
        EXPECT_FALSE(results->GetSlot(2)->IsVisible());
        EXPECT_FALSE(results->GetSlot(3)->IsVisible());
        EXPECT_EQ(results->GetSlotIcon(0)->GetCurrentFrame(), TWTypes::kBass);
        EXPECT_EQ(results->GetSlotIcon(1)->GetCurrentFrame(), TWTypes::kVocals);
        EXPECT_EQ(Displayed(results->GetSlotDifficulty(0)), "Hard");
        EXPECT_EQ(Displayed(results->GetSlotDifficulty(1)), "Easy");
        if (c.passed) {
            // Slot 0 is player 1 (bass), slot 1 player 0 (vocals): the shared score line
            // shows the last filled slot's points and stars.
            EXPECT_EQ(Displayed(results->GetSlotHitPercent(0)), "81%");
            EXPECT_EQ(Displayed(results->GetSlotHitPercent(1)), "80%");
            EXPECT_EQ(Displayed(results->GetSlotStreak(0)), "Longest streak: 41");
            EXPECT_EQ(Displayed(results->GetBandScoreLine()), "12,000sss");
            EXPECT_FALSE(results->GetCompletionLine()->IsVisible());
            EXPECT_FALSE(results->GetDecoration(0)->IsVisible());
        } else {
            // How far the band got: the furthest of the two (the bass player's 51 %), not the
            // last slot's 50 %.
            EXPECT_TRUE(results->GetCompletionLine()->IsVisible());
            EXPECT_EQ(Displayed(results->GetCompletionLine()), "51% played");
            EXPECT_FALSE(results->GetBandScoreLine()->IsVisible());
            EXPECT_FALSE(results->GetSlotHitPercent(0)->IsVisible());
            EXPECT_TRUE(results->GetDecoration(0)->IsVisible());
        }
        EXPECT_GT(Shoot(c.name), 2u);
        // Leaving (to the host's lobby) clears the session's scores.
        Execute(C::cmdGotoMenuMultiplayerLiveLobbyServer);
        ASSERT_NE(StepUntilScreen<MenuMultiplayerLiveLobby>(kHostLobby), nullptr);
        for (int32_t p = 0; p < 2; ++p) {
            EXPECT_FALSE(session->GetScore(p)->IsSongSucceeded());
            EXPECT_NE(session->GetScore(p)->GetPoints(), 12000 + 1000 * p);
        }
    }
}

} // namespace

namespace {

TEST_F(BandRoadTest, AJoinerFindsTheHostJoinsItsLobbyAndGoesBackToTheListWhenTheHostQuits) {
    MenuMultiplayerLiveGameList* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindTheHost(list));
    // The first search runs at once and finds the host: one row with its name.
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(Displayed(list->GetCountText()), "(1)");
    auto* row = dynamic_cast<MultiplayerGameListSelection*>(list->GetScroller()->GetElementAt(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Displayed(&row->GetTopLeftText()), "Bass");
    EXPECT_EQ(row->GetCommand(), 251);
    EXPECT_NE(Displayed(list->GetSearchingText()), "");
    EXPECT_GT(Shoot("7-game-list"), 2u);

    // A name wider than 230 pixels is cut at a word boundary with "...".
    {
        MultiplayerGameListSelection wide(
            String(u"The rehearsal room device of the whole band upstairs"));
        wide.GetEntryPoints();
        wide.Initialize();
        const std::string shown = Displayed(&wide.GetTopLeftText());
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_LE(wide.GetTopLeftText().GetWidth(), MultiplayerGameListSelection::kNameWidth);
        wide.OnDelete();
    }
    // A row beyond the list does nothing.
    list->OnCommand(251 + 3);
    EXPECT_EQ(PopupCount(), 0);

    // Choosing the host: the connecting popup, then the joiner's lobby once it has its slot.
    list->OnCommand(251);
    EXPECT_GT(PopupCount(), 0);
    auto* lobby = StepUntilScreen<MenuMultiplayerLiveLobby>(kJoinerLobby);
    ASSERT_NE(lobby, nullptr);
    for (int t = 0; t < 80; ++t) {
        Step();
    }
    EXPECT_EQ(Band().GetPlayerIdLocal(), 1);
    EXPECT_EQ(Displayed(lobby->GetNameText(0)), "Bass");
    EXPECT_EQ(Displayed(lobby->GetNameText(1)), "Lead");
    EXPECT_EQ(Displayed(lobby->GetCountText()), "(2)");
    // A joiner never starts the band.
    EXPECT_FALSE(lobby->GetSelectSoftkey()->IsEnabled());
    EXPECT_GT(Shoot("8-joiner-lobby"), 2u);

    // The host sends the band back to the lobby (as its results' continue does): this device
    // goes back to its own lobby, above the list of bands, and stays in the band.
    remotes[0].band->OnMenuCommandSynchronizedLocal(
        C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby);
    for (int t = 0; t < 200 && Current() == lobby; ++t) {
        Step();
    }
    lobby = StepUntilScreen<MenuMultiplayerLiveLobby>(kJoinerLobby);
    ASSERT_NE(lobby, nullptr);
    for (int t = 0; t < 80; ++t) {
        Step();
    }
    EXPECT_EQ(Current(), lobby);
    EXPECT_EQ(History(*Stack()),
              (std::vector<int32_t>{kMainMenu, kBandMenu, kGameList, kJoinerLobby}));
    EXPECT_EQ(Band().GetPlayerIdLocal(), 1);
    EXPECT_EQ(Displayed(lobby->GetCountText()), "(2)");

    // The host quits: the joiner is back on the list, with the main menu and the band menu
    // beneath it.
    remotes[0].band->Disconnect();
    ASSERT_NE(StepUntilScreen<MenuMultiplayerLiveGameList>(kGameList), nullptr);
    EXPECT_EQ(History(*Stack()), (std::vector<int32_t>{kMainMenu, kBandMenu, kGameList}));
    EXPECT_EQ(Band().GetPlayerCount(), 0);
}

// The host's device is named with accents, a line break and control characters (its owner's
// name, or another device's on purpose): the list of bands and the lobby show the name
// decoded, on one line, without the control characters.
class BandRoadNamesTest : public BandRoadTest {
protected:
    BandRoadNamesTest() {
        remoteNames[0] = u"Zo\u00eb-Jos\u00e9\r\n\x07\x1b"
                         u"Band\t";
    }
};

TEST_F(BandRoadNamesTest, AHostsNameShowsDecodedWithoutControlCharactersInEveryRow) {
    const std::string shown = "Zo\xc3\xab-Jos\xc3\xa9 Band";
    MenuMultiplayerLiveGameList* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindTheHost(list));
    ASSERT_EQ(list->GetRowCount(), 1);
    auto* row = dynamic_cast<MultiplayerGameListSelection*>(list->GetScroller()->GetElementAt(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Displayed(&row->GetTopLeftText()), shown);
    EXPECT_GT(Shoot("names-game-list"), 2u);

    list->OnCommand(251);
    auto* lobby = StepUntilScreen<MenuMultiplayerLiveLobby>(kJoinerLobby);
    ASSERT_NE(lobby, nullptr);
    for (int t = 0; t < 80; ++t) {
        Step();
    }
    EXPECT_EQ(Displayed(lobby->GetNameText(0)), shown);
    EXPECT_EQ(Displayed(lobby->GetNameText(1)), "Lead");
    EXPECT_GT(Shoot("names-joiner-lobby"), 2u);
}

TEST_F(BandRoadTest, AJoinerWhoseHostIsLostWhileTheSongListLoadsIsToldAndGoesBackToTheListOfBands) {
    MenuMultiplayerLiveGameList* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindTheHost(list));
    list->OnCommand(251);
    ASSERT_NE(StepUntilScreen<MenuMultiplayerLiveLobby>(kJoinerLobby), nullptr);
    for (int t = 0; t < 80; ++t) {
        Step();
    }
    ASSERT_EQ(Band().GetPlayerIdLocal(), 1);
    // The host starts (its relayed start runs here as its lobby's command would): this
    // device loads its song list, sends it and waits for the merged list, which the host
    // never sends.
    Execute(C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu);
    ASSERT_NO_FATAL_FAILURE(WaitForTheMergedList());

    // The host's link fails: the band is dropped and this device is back on the list of
    // bands, which tells the player the connection was lost; once that is closed the list
    // searches on, its keys working and no popup left.
    net.FailSession(1, 1);
    ASSERT_NE(StepUntilScreen<MenuMultiplayerLiveGameList>(kGameList), nullptr);
    std::string told;
    ASSERT_TRUE(DismissPopup(&told));
    EXPECT_EQ(told, "The connection was lost.");
    for (int t = 0; t < 80; ++t) {
        Step();
    }
    EXPECT_EQ(Current()->GetSceneId(), kGameList);
    EXPECT_EQ(History(*Stack()), (std::vector<int32_t>{kMainMenu, kBandMenu, kGameList}));
    EXPECT_EQ(PopupCount(), 0);
    EXPECT_EQ(Band().GetPlayerCount(), 0);
    ASSERT_NE(Current()->GetClearSoftkey(), nullptr);
    EXPECT_TRUE(Current()->GetClearSoftkey()->IsEnabled());
}

// A peer that links as the chosen host but never gives this device its slot (another program
// answering in a band host's place): the connecting popup stays only until the join time-out,
// then the link is dropped and the connection-failed popup shows over the list, which stays.
TEST_F(BandRoadTest, AChosenHostThatNeverAnswersEndsInTheConnectionFailedPopup) {
    struct Silent : PeerSessionDelegate {
        PeerSession* session = nullptr;
        int32_t linked = 0;
        void OnPeerStateChanged(const String&, int32_t state) override {
            linked += state == kConnected ? 1 : 0;
        }
        void OnConnectionRequest(const String& peer) override { session->AcceptConnection(peer); }
        void OnConnectionFailed(const String&, int32_t) override {}
        void OnSessionFailed(int32_t) override {}
        void OnDataReceived(const String&, const int8_t*, int32_t) override {}
    } silent;
    PeerMedium& device = net.AddDevice(String(u"silent0000"), String(u"Silent"));
    std::unique_ptr<PeerSession> session(device.CreateSession(
        String(IPhoneBluetoothConnection::kSessionId),
        IPhoneBluetoothConnection::MakeDisplayName(String(u"silent0000"), String(u"Silent")),
        PeerSession::kServer, silent));
    ASSERT_NE(session, nullptr);
    silent.session = session.get();
    session->SetAvailable(true);

    ASSERT_TRUE(RunUntilActive(kMakerSplash));
    Current()->OnVideoEnd();
    ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
    MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
    Execute(C::cmdGotoMenuMultiplayerLive);
    ASSERT_NE(StepUntilScreen<MenuMultiplayerLive>(kBandMenu), nullptr);
    Current()->OnCommand(C::cmdGotoMenuMultiplayerLiveGameList);
    auto* list = StepUntilScreen<MenuMultiplayerLiveGameList>(kGameList);
    ASSERT_NE(list, nullptr);
    for (int t = 0; t < 40; ++t) {
        Step();
    }
    ASSERT_EQ(list->GetRowCount(), 1);
    list->OnCommand(251);
    ASSERT_TRUE(RunUntilPopup());
    const std::string connecting = PopupText();
    const int frames = (MenuMultiplayerLiveGameList::kJoinTimeoutMs + 3000) / 15;
    int stepped = 0;
    for (; stepped < frames && PopupText() == connecting; ++stepped) {
        Step();
    }
    // The popup stays for the whole wait (the clock is the test's own).
    EXPECT_GE(stepped, MenuMultiplayerLiveGameList::kJoinTimeoutMs / 15 - 1);
    EXPECT_EQ(silent.linked, 1);
    EXPECT_EQ(PopupText(), "The connection failed.");
    EXPECT_EQ(Current(), list);
    EXPECT_EQ(Band().GetPlayerCount(), 0);
}

} // namespace
