#pragma once

// Two devices of a local band on the in-process peer medium for the menu tests: a leader
// hosting and a joiner connected to it, each a real TWNetworkGameStateImpl over the band's
// shared facade and catalogue. The band made last is the one TWNetworkGameState::Get()
// answers, so the screens under test reach the device chosen by the creation order.

#include <gtest/gtest.h>

#include <memory>

#include "framework/String.h"
#include "online/TWNetworkGameStateImpl.h"
#include "services/InProcessPeerNetwork.h"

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

} // namespace menutest
