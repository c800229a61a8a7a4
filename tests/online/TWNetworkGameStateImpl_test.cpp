// Whole local bands on the in-process peer medium, each device with its own clock, name,
// screen and command handler: four devices form a band (a fifth is kept out), song lists
// merge, the leader arbitrates instruments and relays menu commands, departures send the
// band back to its lobby or the game list, link errors come after the departures, the song
// start is synchronised in both protocol versions, the leader judges unison and the band's
// overdrive, states are paced, and forged messages from a joiner change nothing.
#include "game/TWNetworkGameState.h"
#include "online/TWNetworkGameStateImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/BaseController.h"
#include "game/BaseScene.h"
#include "game/BitArray.h"
#include "game/CommandHandler.h"
#include "game/CommandIds.h"
#include "game/TWNetworkPlayerGameState.h"
#include "game/TWNetworkPlayerState.h"
#include "online/TWLocalMessages.h"
#include "online/TWLocalNetwork.h"
#include "services/InProcessPeerNetwork.h"
#include "services/PeerSession.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongPool.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"
#include "tests/support/BandMessageLog.h"

namespace {

using C = CommandIds;
using M = TWLocalMessages;

// Notices the band sends to the screen.
constexpr int32_t kNoticeNetworkError = TWNetworkGameState::kNoticeNetworkError;
constexpr int32_t kNoticePlayerLeft = TWTypes::kMsgPlayerLeft;
constexpr int32_t kNoticeStartV1 = TWTypes::kMsgGameStartV1;
constexpr int32_t kNoticeUnisonStarted = TWTypes::kMsgUnisonStarted;
constexpr int32_t kNoticeUnisonSucceeded = TWTypes::kMsgUnisonWon;
constexpr int32_t kNoticeStartV2 = TWTypes::kMsgGameStartV2;
// Gameplay messages of the local player.
constexpr int32_t kGemHit = TWTypes::kMsgGemHit;
constexpr int32_t kOverdriveActivated = TWTypes::kMsgOverdriveActivated;
constexpr int32_t kOverdriveOver = TWTypes::kMsgOverdriveOver;
constexpr int32_t kPhraseStarted = TWTypes::kMsgPhraseStarted;
constexpr int32_t kPhraseCompleted = TWTypes::kMsgPhraseCompleted;

struct Notice {
    int32_t time;
    int32_t id;
    int32_t parameter;
};

class Screen : public BaseController {
public:
    explicit Screen(const InProcessPeerNetwork& net) : mNet(net) {}
    int32_t OnMsg(Component*, int32_t id, int32_t parameter) override {
        notices.push_back({mNet.Now(), id, parameter});
        return 0;
    }
    const Notice* Find(int32_t id) const {
        auto it = std::find_if(notices.begin(), notices.end(),
                               [id](const Notice& n) { return n.id == id; });
        return it != notices.end() ? &*it : nullptr;
    }
    std::vector<Notice> notices;

private:
    const InProcessPeerNetwork& mNet;
};

class Commands : public CommandHandler {
public:
    int32_t Execute(int32_t command) override {
        executed.push_back(command);
        return 1;
    }
    bool Ran(int32_t command) const {
        return std::find(executed.begin(), executed.end(), command) != executed.end();
    }
    std::vector<int32_t> executed;
};

// A departure told to a device's player: the player who left (-1: this device, gone to the
// background) and its device name.
struct Told {
    int32_t player;
    String name;
    bool operator==(const Told& other) const {
        return player == other.player && name == other.name;
    }
};

struct Device {
    explicit Device(const InProcessPeerNetwork& net) : screen(net) {}
    int32_t index = 0;
    int32_t skew = 0;
    Screen screen;
    std::vector<Told> told;
    Commands commands;
    SongManager songs;
    std::unique_ptr<TWNetworkGameStateImpl> band;
};

class Band : public ::testing::Test {
protected:
    Device& Add(const char16_t* name, int32_t skew = 0, int32_t version = 2) {
        auto device = std::make_unique<Device>(mNet);
        Device* d = device.get();
        d->index = mNet.GetDeviceCount();
        d->skew = skew;
        PeerMedium& medium = mNet.AddDevice(String(u"device-id-") + String(d->index), name);
        TWNetworkGameStateImpl::Environment environment;
        environment.clock = [this, d] { return mNet.Now() + d->skew; };
        const String deviceName(name);
        environment.deviceName = [deviceName] { return deviceName; };
        environment.facade = &mFacade;
        environment.commands = &d->commands;
        environment.songs = &d->songs;
        environment.medium = &medium;
        environment.protocolVersion = version;
        environment.tellDeparture = [d](int32_t player, const String& who) {
            d->told.push_back({player, who});
        };
        d->band = std::make_unique<TWNetworkGameStateImpl>(environment);
        d->band->SetController(&d->screen);
        mDevices.push_back(std::move(device));
        return *d;
    }

    Device& At(int32_t i) { return *mDevices[static_cast<size_t>(i)]; }
    TWNetworkGameStateImpl& B(int32_t i) { return *At(i).band; }
    void Settle(int32_t ms = 300) { mNet.Advance(ms); }

    // A joiner searches, finds the leader and connects to it.
    void Join(Device& joiner) {
        joiner.band->StartPeerSearching(1, false);
        Settle();
        String ids[8];
        ASSERT_EQ(1, joiner.band->GetPeerCandidateIds(ids, 8));
        EXPECT_TRUE(joiner.band->GetPeerCandidateDeviceName(ids[0]) == String(u"Lead"));
        joiner.band->ConnectPeer(1, ids[0]);
        Settle();
    }

    // The leader and `joiners` more devices (the versions of each given when not 2).
    void Form(int32_t joiners, std::vector<int32_t> skews = {},
              std::vector<int32_t> versions = {}) {
        skews.resize(static_cast<size_t>(joiners) + 1, 0);
        versions.resize(static_cast<size_t>(joiners) + 1, 2);
        const char16_t* names[] = {u"Lead", u"Bass", u"Drum", u"Keys"};
        Device& leader = Add(names[0], skews[0], versions[0]);
        leader.band->InitializeServer();
        leader.band->StartPeerSearching(1, true);
        for (int32_t j = 1; j <= joiners; ++j) {
            Join(Add(names[j], skews[static_cast<size_t>(j)], versions[static_cast<size_t>(j)]));
        }
        for (auto& d : mDevices) {
            d->band->CheckNetworkStatusUpdate();
        }
        Settle();
    }

    int32_t LeaderConnection(int32_t device) {
        return B(device).GetPlayerState(0)->GetConnectionId();
    }

    // Data packets from one device to another whose first message has the code.
    int32_t CountPackets(int32_t from, int32_t to, int32_t code) const {
        return static_cast<int32_t>(
            std::count_if(mNet.GetPackets().begin(), mNet.GetPackets().end(), [=](const auto& p) {
                return p.from == from && p.to == to && !p.bytes.empty() &&
                       static_cast<uint8_t>(p.bytes[0]) == code;
            }));
    }

    // Everyone says ready; the leader's scene then ticks until every device has its notice.
    void RunStart(int32_t notice) {
        for (auto& d : mDevices) {
            d->band->OnGameStartReadyLocal();
        }
        for (int32_t step = 0; step < 1000; ++step) {
            const bool all = std::all_of(mDevices.begin(), mDevices.end(), [notice](const auto& d) {
                return d->screen.Find(notice);
            });
            if (all) {
                return;
            }
            mNet.Advance(10);
            B(0).OnGameStartTime(10);
        }
        FAIL() << "no start";
    }

    InProcessPeerNetwork mNet;
    TWFacade mFacade;
    std::vector<std::unique_ptr<Device>> mDevices;
};

TEST_F(Band, FourDevicesFormABandAndAFifthIsKeptOut) {
    Form(3);
    const char16_t* names[] = {u"Lead", u"Bass", u"Drum", u"Keys"};
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(d, B(d).GetPlayerIdLocal());
        EXPECT_EQ(4, B(d).GetPlayerCount()) << d;
        for (int32_t p = 0; p < 4; ++p) {
            EXPECT_TRUE(B(d).GetDeviceName(p) == String(names[p])) << d << " " << p;
            EXPECT_TRUE(B(d).IsConnected(p)) << d << " " << p;
        }
    }
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(0x0F, B(0).GetPlayerState(p)->GetNetworkStatus()) << p;
    }
    EXPECT_TRUE(B(0).IsNetworkFullyConnected());
    EXPECT_TRUE(B(0).IsUsingLatestNetworkProtocolVersion());
    EXPECT_TRUE(B(0).IsLocalPlayerLeader());
    EXPECT_EQ(3, B(0).GetConnectionCount());

    Device& fifth = Add(u"Late");
    fifth.band->StartPeerSearching(1, false);
    Settle();
    String ids[8];
    ASSERT_EQ(1, fifth.band->GetPeerCandidateIds(ids, 8));
    fifth.band->ConnectPeer(1, ids[0]);
    Settle();
    EXPECT_EQ(-1, fifth.band->GetPlayerIdLocal());
    EXPECT_EQ(0, fifth.band->GetPlayerCount());
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(4, B(d).GetPlayerCount()) << d;
    }
}

// A device the leader takes in that never sends its player (a bare local network that
// answers nothing) holds the band back in nothing: the start waits for nobody, the protocol
// stays the latest, its requests change nothing, and its own going moves no screen. A
// newcomer that finds no other place takes its place once it had its time to answer: the
// newcomer in, the device's link dropped, and nobody told the band is full or that a player
// left.
TEST_F(Band, ADeviceThatNeverSendsItsPlayerGivesItsPlaceToANewcomer) {
    Form(2);
    mFacade.SetCurrentSession(TWTypes::kMultiplayerLive);
    test::BandMessageLog silent;
    TWLocalNetwork lurker(
        silent, [this] { return mNet.Now(); },
        &mNet.AddDevice(String(u"device-id-lurker"), u"Lurk"));
    const auto link = [&] {
        lurker.StartPeerSearching(1, false);
        Settle();
        String ids[8];
        ASSERT_EQ(1, lurker.GetPeerCandidateIds(ids, 8));
        lurker.ConnectPeer(1, 0, ids[0]);
        Settle();
    };
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_TRUE(B(0).Exists(3));
    lurker.Disconnect(); // it goes by itself, and comes again at once
    Settle();
    EXPECT_FALSE(B(0).Exists(3));
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_TRUE(B(0).Exists(3));
    EXPECT_FALSE(B(0).IsMember(3));
    EXPECT_EQ(3, B(0).GetPlayerCount());
    for (int32_t d = 0; d < 3; ++d) {
        B(d).CheckNetworkStatusUpdate();
    }
    Settle();
    EXPECT_TRUE(B(0).IsNetworkFullyConnected());
    EXPECT_TRUE(B(0).IsUsingLatestNetworkProtocolVersion());
    lurker.WriteMenuMusicianSelectUpdateQuery(0, TWTypes::kGuitar);
    Settle();
    EXPECT_FALSE(B(0).IsInstrumentAssigned(TWTypes::kGuitar));

    mNet.Advance(TWNetworkGameStateImpl::kMemberAnswerMs);
    Device& keys = Add(u"Keys");
    ASSERT_NO_FATAL_FAILURE(Join(keys));
    EXPECT_EQ(3, keys.band->GetPlayerIdLocal());
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(4, B(d).GetPlayerCount()) << d;
        EXPECT_EQ(nullptr, At(d).screen.Find(kNoticeNetworkError)) << d;
        EXPECT_EQ(nullptr, At(d).screen.Find(kNoticePlayerLeft)) << d;
        EXPECT_TRUE(At(d).commands.executed.empty()) << d;
    }
    EXPECT_EQ("left 0", silent.lines.back()); // its link went
    for (auto& d : mDevices) {
        d->band->CheckNetworkStatusUpdate();
    }
    Settle();
    EXPECT_TRUE(B(0).IsNetworkFullyConnected());
}

TEST_F(Band, SongListsMergeAndOnlyMergedSongsStart) {
    Form(2);
    // Every device has songs 0, 4 and 8; the second joiner has song 4 locked.
    for (int32_t d = 0; d < 3; ++d) {
        for (int32_t song : {0, 4, 8}) {
            At(d).songs.GetSongPool()->Add(song);
            At(d).songs.GetSong(song)->SetGameCode(song + 1);
        }
    }
    At(2).songs.SetLocked(4, true);
    for (int32_t d = 0; d < 3; ++d) {
        B(d).OnMenuInitSongListReadyLocal();
    }
    Settle();
    EXPECT_FALSE(B(1).IsSongListMergedReady());
    B(0).CheckSongListMerge();
    Settle();
    for (int32_t d = 0; d < 3; ++d) {
        ASSERT_TRUE(B(d).IsSongListMergedReady()) << d;
        const BitArray* merged = B(d).GetMergedSongList(); // by game code, song id + 1
        EXPECT_TRUE(merged->Get(1) && merged->Get(9)) << d;
        EXPECT_FALSE(merged->Get(5)) << d;
        EXPECT_TRUE(At(d).songs.GetSong(0)->IsAvailableMultiplayerLive()) << d;
        EXPECT_FALSE(At(d).songs.GetSong(4)->IsAvailableMultiplayerLive()) << d;
        EXPECT_TRUE(At(d).songs.GetSong(8)->IsAvailableMultiplayerLive()) << d;
    }
    // Song 4 is not every device's, song 8 is.
    B(0).OnMenuSongListReadyLocal(4);
    B(0).OnMenuSongListReadyLocal(8);
    Settle();
    for (int32_t d = 1; d < 3; ++d) {
        EXPECT_EQ(std::vector<int32_t>{C::ItemCommand(8)}, At(d).commands.executed) << d;
    }
}

TEST_F(Band, TheLeaderArbitratesInstruments) {
    Form(3);
    B(1).OnMenuMusicianSelectUpdateLocal(0); // guitar
    Settle();
    B(2).OnMenuMusicianSelectUpdateLocal(0); // guitar again: refused
    B(3).OnMenuMusicianSelectUpdateLocal(2);
    Settle();
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(0, B(d).GetInstrument(1)) << d;
        EXPECT_EQ(-1, B(d).GetInstrument(2)) << d;
        EXPECT_EQ(2, B(d).GetInstrument(3)) << d;
        EXPECT_EQ(1, B(d).GetPlayerIdOfInstrument(0)) << d;
    }
    B(1).OnMenuMusicianSelectUpdateLocal(-1); // gives the guitar back
    Settle();
    B(2).OnMenuMusicianSelectUpdateLocal(0);
    Settle();
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(-1, B(d).GetInstrument(1)) << d;
        EXPECT_EQ(0, B(d).GetInstrument(2)) << d;
    }
}

TEST_F(Band, MenuCommandsAreCheckedAndRelayed) {
    Form(3);
    // Chosen on a screen the leader does not show: dropped.
    B(1).OnMenuCommandSynchronizedLocal(C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu);
    Settle();
    // Joiner 2 claims to be player 1; joiner 1 asks for a command the band screens never use.
    B(2).GetLocalNetwork().Send(
        LeaderConnection(2),
        M::MenuCommandSynchronized(1, 0, C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby));
    B(1).GetLocalNetwork().Send(LeaderConnection(1),
                                M::MenuCommandSynchronized(1, 0, C::cmdBackToCityList));
    Settle();
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_TRUE(At(d).commands.executed.empty()) << d;
    }
    // The lobby command passes from its own sender and reaches everyone once.
    B(1).OnMenuCommandSynchronizedLocal(C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby);
    Settle();
    for (int32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(std::vector<int32_t>{C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby},
                  At(d).commands.executed)
            << d;
    }
}

TEST_F(Band, ForgedPlayerAndLeaderMessagesChangeNothing) {
    Form(2);
    TWLocalNetwork& mallory = B(2).GetLocalNetwork();
    const int32_t toLeader = LeaderConnection(2);
    TWNetworkPlayerGameState forged;
    forged.SetPoints(999999);
    mallory.Send(toLeader, M::GameStateUpdate(1, forged));       // about player 1
    mallory.Send(toLeader, M::MenuMusicianSelectUpdate(1, 3));   // a leader's message
    mallory.Send(toLeader, M::MenuDifficultySelectUpdate(1, 2)); // about player 1
    mallory.Send(toLeader, M::PlayerLeft(1));                    // a leader's message
    mallory.Send(toLeader, M::SongSpecUpdate(0, 5, 5));          // about the leader
    mallory.Send(toLeader, M::NetworkStatusUpdate(1, 0));        // about player 1
    Settle();
    for (int32_t d = 0; d < 2; ++d) {
        EXPECT_EQ(0, B(d).GetPlayerState(1)->GetGameState().GetPoints()) << d;
        EXPECT_EQ(-1, B(d).GetInstrument(1)) << d;
        EXPECT_EQ(-1, B(d).GetDifficulty(1)) << d;
        EXPECT_EQ(3, B(d).GetPlayerCount()) << d;
        EXPECT_EQ(0, B(d).GetPlayerState(0)->GetSongBaseScore()) << d;
    }
    EXPECT_EQ(0x07, B(0).GetPlayerState(1)->GetNetworkStatus());

    // A start countdown from the leader is held within 0 to 10 s.
    B(0).GetLocalNetwork().Send(B(0).GetPlayerState(1)->GetConnectionId(),
                                M::V2GameStart(mNet.Now() + 60000));
    Settle();
    ASSERT_NE(nullptr, At(1).screen.Find(kNoticeStartV2));
    EXPECT_EQ(TWNetworkGameStateImpl::kMaxCountdownMs,
              At(1).screen.Find(kNoticeStartV2)->parameter);

    // The same messages about its own player pass, and the leader relays them.
    B(2).OnMenuDifficultySelectUpdateLocal(2);
    B(2).OnSongSpecUpdateLocal(1200, 300);
    Settle();
    for (int32_t d = 0; d < 3; ++d) {
        EXPECT_EQ(2, B(d).GetDifficulty(2)) << d;
        EXPECT_EQ(1200, B(d).GetPlayerState(2)->GetSongBaseScore()) << d;
    }
}

TEST_F(Band, DeparturesSendTheBandBackToTheLobbyOrTheGameList) {
    Form(3);
    mFacade.SetCurrentSession(TWTypes::kMultiplayerLive);
    B(3).Disconnect(); // the third joiner leaves mid-menu
    Settle();
    for (int32_t d = 0; d < 3; ++d) {
        EXPECT_EQ(3, B(d).GetPlayerCount()) << d;
        EXPECT_FALSE(B(d).Exists(3)) << d;
        EXPECT_TRUE(At(d).commands.Ran(C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby)) << d;
        EXPECT_FALSE(At(d).commands.Ran(C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveGameList))
            << d;
    }
    B(0).Disconnect(); // the leader goes
    Settle();
    for (int32_t d = 1; d < 3; ++d) {
        EXPECT_EQ(0, B(d).GetPlayerCount()) << d;
        EXPECT_EQ(-1, B(d).GetPlayerIdLocal()) << d;
        EXPECT_TRUE(At(d).commands.Ran(C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveGameList))
            << d;
    }
    // The screen each joiner is sent to is told of the lost link as it attaches, once; the
    // screen it left is not, nor is a device that left by itself.
    for (int32_t d = 1; d < 4; ++d) {
        Screen list(mNet);
        Screen after(mNet);
        B(d).SetController(&list);
        B(d).SetController(&after);
        const Notice* lost = list.Find(kNoticeNetworkError);
        if (d < 3) {
            ASSERT_NE(nullptr, lost) << d;
            EXPECT_EQ(TWTypes::kSessionDropped, lost->parameter) << d;
            EXPECT_EQ(nullptr, At(d).screen.Find(kNoticeNetworkError)) << d;
        } else {
            EXPECT_EQ(nullptr, lost) << d;
        }
        EXPECT_EQ(nullptr, after.Find(kNoticeNetworkError)) << d;
        B(d).SetController(&At(d).screen);
    }
}

// A game scene: what the band tells its player waits for the screen after it.
class GameSceneShown : public BaseScene {
public:
    GameSceneShown() : BaseScene(21, 0) { AddFlags(kGameScene); }
};

// Every other member is told who left, once: at once over a menu, after the song over a game
// scene (but a leader that goes ends the band: its joiners are told the connection was lost).
// A member that left because the game went to the background is told so on the first screen
// after it; the members it left are told who it was; a device that leaves by itself is told
// nothing of the others.
TEST_F(Band, DeparturesAreToldToEveryOtherMemberAndToTheOneWhoWentToTheBackground) {
    Form(3);
    mFacade.SetCurrentSession(TWTypes::kMultiplayerLive);
    B(3).Disconnect(); // the third joiner leaves in a menu
    Settle();
    for (int32_t d = 0; d < 3; ++d) {
        EXPECT_EQ(At(d).told, (std::vector<Told>{{3, String(u"Keys")}})) << d;
        At(d).told.clear();
    }
    EXPECT_TRUE(At(3).told.empty());

    // The leader plays (its game scene attached) when the second joiner's game goes to the
    // background: the first joiner, on a menu, is told at once; the leader once its game
    // scene has gone, and only once although the slot it kept is freed after the song.
    for (int32_t d = 0; d < 3; ++d) {
        B(d).OnGameStartReadyLocal();
    }
    for (int32_t step = 0; step < 1000 && !At(2).screen.Find(kNoticeStartV2); ++step) {
        mNet.Advance(10);
        B(0).OnGameStartTime(10);
    }
    ASSERT_TRUE(B(0).IsInGame());
    GameSceneShown game;
    B(0).SetController(&game);
    B(2).OnSuspend();
    Settle();
    EXPECT_EQ(At(1).told, (std::vector<Told>{{2, String(u"Drum")}}));
    EXPECT_TRUE(At(0).told.empty());
    B(0).SetController(&At(0).screen);
    EXPECT_EQ(At(0).told, (std::vector<Told>{{2, String(u"Drum")}}));
    B(0).PlayerRemoveDisconnected();
    EXPECT_EQ(At(0).told.size(), 1u);
    // The one that went is told nothing while its screen stays, and that it left on the next.
    EXPECT_TRUE(At(2).told.empty());
    Screen next(mNet);
    B(2).SetController(&next);
    EXPECT_EQ(At(2).told, (std::vector<Told>{{-1, String()}}));
    B(2).SetController(&At(2).screen);
    EXPECT_EQ(At(2).told.size(), 1u);
    // The leader goes: the band ends, and its joiner is told the connection was lost (the
    // list of bands' notice), not that a player left.
    B(0).SetController(nullptr);
    B(0).Disconnect();
    Settle();
    Screen list(mNet);
    B(1).SetController(&list);
    EXPECT_NE(nullptr, list.Find(kNoticeNetworkError));
    EXPECT_EQ(At(1).told.size(), 1u);
    B(1).SetController(&At(1).screen);
}

TEST_F(Band, ALinkErrorComesAfterTheDepartures) {
    Form(2);
    mNet.FailSession(At(1).index, PeerSession::kErrorSessionLost);
    Settle();
    const std::vector<Notice>& notices = At(1).screen.notices;
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(kNoticeNetworkError, notices.back().id);
    EXPECT_EQ(1, notices.back().parameter);
    const auto left = std::find_if(notices.begin(), notices.end(),
                                   [](const Notice& n) { return n.id == kNoticePlayerLeft; });
    ASSERT_NE(notices.end(), left);
    EXPECT_EQ(0, left->parameter);
    EXPECT_FALSE(B(1).Exists(0));
    EXPECT_FALSE(B(1).IsConnected(2)); // reached through the lost leader
    // The leader sees the joiner go.
    EXPECT_FALSE(B(0).Exists(1));
    EXPECT_TRUE(B(0).Exists(2));
}

TEST_F(Band, VersionTwoStartMeasuresEveryClockAndStartsTogether) {
    mNet.SetDefaultLink({20, 0, 0});
    Form(1, {0, 5000});
    RunStart(kNoticeStartV2);
    const TWNetworkPlayerState* joiner = B(0).GetPlayerState(1);
    EXPECT_EQ(40, joiner->GetShortestRoundTrip());
    EXPECT_EQ(5000, joiner->GetClockOffset());
    const Notice* lead = At(0).screen.Find(kNoticeStartV2);
    const Notice* join = At(1).screen.Find(kNoticeStartV2);
    EXPECT_EQ(2000, lead->parameter);
    // Both start at the same moment of the shared clock: the leader's T + 2000.
    EXPECT_EQ(lead->time + lead->parameter, join->time + join->parameter);
    EXPECT_TRUE(B(0).IsInGame() && B(1).IsInGame());
}

TEST_F(Band, VersionOneStartRetriesAfterALostAnswer) {
    mNet.SetDefaultLink({20, 0, 0});
    Form(1, {}, {2, 1});
    EXPECT_FALSE(B(0).IsUsingLatestNetworkProtocolVersion());
    for (auto& d : mDevices) {
        d->band->OnGameStartReadyLocal();
    }
    // The joiner's answer to the first ping is lost.
    for (int32_t step = 0; step < 200 && CountPackets(1, 0, M::kV1ClockSynchReadyOk) == 0; ++step) {
        mNet.Advance(1);
        B(0).OnGameStartTime(1);
    }
    mNet.DropNext(1, 0, 1);
    int32_t firstRetry = -1;
    for (int32_t step = 0; step < 500 && !At(1).screen.Find(kNoticeStartV1); ++step) {
        mNet.Advance(10);
        B(0).OnGameStartTime(10);
        if (firstRetry < 0 && CountPackets(0, 1, M::kV1ClockSynchReady) == 2) {
            firstRetry = mNet.Now();
        }
    }
    ASSERT_NE(nullptr, At(1).screen.Find(kNoticeStartV1));
    ASSERT_NE(nullptr, At(0).screen.Find(kNoticeStartV1));
    EXPECT_EQ(2, CountPackets(0, 1, M::kV1ClockSynchReady));
    EXPECT_EQ(0, CountPackets(0, 1, M::kV2ClockSynch));
    EXPECT_GE(firstRetry, 1000);
    EXPECT_LE(At(1).screen.Find(kNoticeStartV1)->parameter, 1000);
}

TEST_F(Band, TheLeaderJudgesUnisonAndTheBandOverdrive) {
    Form(1);
    B(0).OnMenuMusicianSelectUpdateLocal(0);
    B(1).OnMenuMusicianSelectUpdateLocal(1);
    Settle();
    RunStart(kNoticeStartV2);

    // Unison: both phrases run, then both complete.
    B(0).OnLocalEvent(kPhraseStarted, 0);
    B(1).OnLocalEvent(kPhraseStarted, 0);
    Settle();
    EXPECT_NE(nullptr, At(1).screen.Find(kNoticeUnisonStarted));
    B(1).OnLocalEvent(kPhraseCompleted, 0);
    Settle();
    B(0).OnLocalEvent(kPhraseCompleted, 0);
    Settle();
    EXPECT_NE(nullptr, At(0).screen.Find(kNoticeUnisonSucceeded));
    EXPECT_NE(nullptr, At(1).screen.Find(kNoticeUnisonSucceeded));

    // Overdrive: the leader's from 1000 to 3000, the joiner's from 2000 to 5000 (leader clock
    // offsets from now): the band's is 4000 long.
    const int32_t t0 = mNet.Now();
    auto at = [&](int32_t t) { mNet.Advance(t0 + t - mNet.Now()); };
    at(1000);
    B(0).OnLocalEvent(kOverdriveActivated, 0);
    at(2000);
    B(1).OnLocalEvent(kOverdriveActivated, 0);
    at(2100);
    EXPECT_EQ(4, B(0).GetOverdriveMultiplier());
    at(3000);
    B(0).OnLocalEvent(kOverdriveOver, 0);
    at(5000);
    B(1).OnLocalEvent(kOverdriveOver, 0);
    at(5100);
    EXPECT_EQ(4000, B(0).GetMaxOverdriveDuration());
    EXPECT_EQ(1, B(0).GetOverdriveMultiplier());
}

TEST_F(Band, StatesGoOutAtMostEveryHalfSecond) {
    Form(1);
    RunStart(kNoticeStartV2);
    mNet.ClearPackets();
    for (int32_t t = 0; t < 3000; t += 100) {
        B(1).OnLocalEvent(kGemHit, 0);
        B(1).OnTime(100);
        mNet.Advance(100);
    }
    const int32_t sent = CountPackets(1, 0, M::kGameStateUpdate);
    EXPECT_GE(sent, 5);
    EXPECT_LE(sent, 7);
    EXPECT_EQ(B(1).GetPlayerState(1)->GetGameState().GetNoteHitCount(),
              B(0).GetPlayerState(1)->GetGameState().GetNoteHitCount());
}

} // namespace
