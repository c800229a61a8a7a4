#pragma once

// Two devices of a local band on the in-process peer medium for the menu tests: a leader
// hosting and a joiner connected to it, each a real TWNetworkGameStateImpl over the band's
// shared facade and catalogue. The band made last is the one TWNetworkGameState::Get()
// answers, so the screens under test reach the device chosen by the creation order.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <memory>

#include "framework/String.h"
#include "game/Utilities.h"
#include "gameplay/GameScene.h"
#include "online/TWNetworkGameStateImpl.h"
#include "services/InProcessPeerNetwork.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"

namespace menutest {

inline std::unique_ptr<TWNetworkGameStateImpl> MakeBand(InProcessPeerNetwork& net,
                                                        const char16_t* id, const char16_t* name,
                                                        TWFacade* facade, SongManager* songs,
                                                        CommandHandler* commands = nullptr) {
    TWNetworkGameStateImpl::Environment environment;
    environment.clock = [&net] { return net.Now(); };
    const String deviceName(name);
    environment.deviceName = [deviceName] { return deviceName; };
    environment.facade = facade;
    environment.songs = songs;
    environment.commands = commands;
    environment.medium = &net.AddDevice(String(id), String(name));
    return std::make_unique<TWNetworkGameStateImpl>(environment);
}

// The band state the game makes for this device, device 0 of the network, named "Lead": the
// game's own facade, songs and commands.
inline TWNetworkGameStateImpl* NewLeadState(InProcessPeerNetwork& net) {
    TWNetworkGameStateImpl::Environment environment;
    environment.clock = [&net] { return net.Now(); };
    environment.deviceName = [] { return String(u"Lead"); };
    environment.medium = &net.GetDevice(0);
    return new TWNetworkGameStateImpl(environment);
}

// The joiner searches, finds the leader (already hosting) and connects.
inline void JoinLeader(InProcessPeerNetwork& net, TWNetworkGameStateImpl& joiner) {
    joiner.StartPeerSearching(1, false);
    net.Advance(300);
    String ids[4];
    ASSERT_EQ(joiner.GetPeerCandidateIds(ids, 4), 1);
    joiner.ConnectPeer(1, ids[0]);
    net.Advance(300);
}

inline void Host(TWNetworkGameStateImpl& leader) {
    leader.InitializeServer();
    leader.StartPeerSearching(1, true);
}

// The network's clock moves on by `ms`; every 512 ms each of the other devices does what its
// screen does on its network update: drops the players gone and tells the leader which players
// it reaches (without it the band is never fully connected).
inline void AdvanceNetwork(InProcessPeerNetwork& net, int32_t ms,
                           std::initializer_list<TWNetworkGameStateImpl*> others) {
    const int32_t before = net.Now();
    net.Advance(ms);
    if ((before >> 9) == (net.Now() >> 9)) {
        return;
    }
    for (TWNetworkGameStateImpl* other : others) {
        if (other->GetPlayerIdLocal() >= 0) {
            other->PlayerRemoveDisconnected();
            other->CheckNetworkStatusUpdate();
        }
    }
}

// This device's player on a song in play: every gem of the chart from `next` on whose time has
// come is pressed by its lane's key (`press` sends the key down and up), but the gems starting
// at `until` or later are let pass.
inline void PressDueGems(const GameScene& game, int32_t& next,
                         const std::function<void(int32_t key)>& press, int32_t until = INT32_MAX) {
    const SongData& chart = game.GetSongData();
    while (next < chart.GetGemCount() &&
           chart.GetInstrumentGemEvent(next)->GetStartTime() <= game.GetSongTime()) {
        const InstrumentGemEvent* gem = chart.GetInstrumentGemEvent(next++);
        if (gem->GetStartTime() < until) {
            const int32_t lane = gem->GetLane();
            press(lane == 0 ? 4 : lane + 7);
        }
    }
}

// Another device's game hits a gem and its points become `points`: the band state it keeps
// sends at once, as the state period has passed.
inline void BandmateScores(TWNetworkGameStateImpl& bandmate, int32_t points) {
    bandmate.OnLocalEvent(TWTypes::kMsgGemHit, 0);
    bandmate.OnLocalEvent(TWTypes::kMsgScoreChanged,
                          Utilities::InstrumentMerge(points, bandmate.GetInstrumentLocal()));
    bandmate.OnTime(TWNetworkGameStateImpl::kStatePeriodMs + 1);
}

} // namespace menutest
