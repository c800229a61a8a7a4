// The local network over the peer link of the in-process medium: a leader and up to four
// joiners. Slots follow the order of connection, the fourth peer lands in the slot the band
// never uses and is kept out (no event, its link dropped) unless the band takes it in hand to
// wait for a connection it frees, broadcasts reach every peer
// and then this device, disconnecting reports the found slots in order, and nothing is sent
// or reported without the peer network type.
#include "online/TWLocalNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/InProcessPeerNetwork.h"
#include "tests/support/BandMessageLog.h"

namespace {

using Lines = std::vector<std::string>;

struct Node {
    test::BandMessageLog log;
    std::unique_ptr<TWLocalNetwork> network;
};

class LocalNetwork : public ::testing::Test {
protected:
    Node& Add() {
        auto node = std::make_unique<Node>();
        PeerMedium& medium = mNet.AddDevice(String(u"id-") + String(mNet.GetDeviceCount()), u"D");
        node->network = std::make_unique<TWLocalNetwork>(
            node->log, [this] { return 1000 + mNet.Now(); }, &medium);
        mNodes.push_back(std::move(node));
        return *mNodes.back();
    }
    // The leader and `joiners` joiners, each connected in turn.
    void Form(int joiners) {
        Add().network->StartPeerSearching(1, true);
        for (int j = 0; j < joiners; ++j) {
            ASSERT_NO_FATAL_FAILURE(Join());
        }
    }
    // One more joiner connects to the leader.
    void Join() {
        TWLocalNetwork& joiner = *Add().network;
        joiner.StartPeerSearching(1, false);
        mNet.Advance(100);
        String ids[4];
        ASSERT_EQ(1, joiner.GetPeerCandidateIds(ids, 4));
        joiner.ConnectPeer(1, 0, ids[0]);
        mNet.Advance(100);
    }
    TWLocalNetwork& N(int i) { return *mNodes[static_cast<size_t>(i)]->network; }
    Lines& L(int i) { return mNodes[static_cast<size_t>(i)]->log.lines; }

    InProcessPeerNetwork mNet;
    std::vector<std::unique_ptr<Node>> mNodes;
};

TEST_F(LocalNetwork, SlotsBroadcastsAndTheFourthPeer) {
    Form(4);
    EXPECT_EQ((Lines{"found 0", "found 1", "found 2"}), L(0)); // the fourth is not announced
    for (int j = 1; j <= 3; ++j) {
        EXPECT_TRUE(L(j).empty()) << j; // the asking side does not announce
    }
    // The fourth is let in by the link, told the band is full and dropped at once, so it
    // stops waiting.
    EXPECT_EQ((Lines{"94 from 0", "left 0"}), L(4));
    EXPECT_EQ(3, N(0).GetConnectionCount());
    EXPECT_TRUE(N(0).IsConnected(2));
    EXPECT_FALSE(N(0).IsConnected(3));
    EXPECT_TRUE(N(0).IsFound(2));
    EXPECT_FALSE(N(0).IsFound(3));

    // 6 and 3 reach every linked peer, then this device.
    N(0).WriteUnisonBonusStart(6);
    N(0).WriteUnisonBonusFailed(3);
    EXPECT_EQ((Lines{"found 0", "found 1", "found 2", "83 from 4", "84 from 4"}), L(0));
    mNet.Advance(100);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ((Lines{"83 from 0", "84 from 0"}), L(j)) << j;
    }
    EXPECT_EQ((Lines{"94 from 0", "left 0"}), L(4));
    // A joiner's messages arrive on its slot.
    N(2).WritePlayerSavior(0);
    mNet.Advance(100);
    EXPECT_EQ("88 from 1", L(0).back());
    EXPECT_EQ(6u, L(0).size());
    // An empty slot sends nothing.
    mNet.ClearPackets();
    N(1).WritePlayerSavior(2);
    N(1).WritePlayerSavior(-1);
    EXPECT_TRUE(mNet.GetPackets().empty());
}

// A band that takes waiting peers in hand: the fourth peer waits unannounced on the spare slot,
// a fifth finds no slot at all and is dropped at once; a released connection goes without a
// departure reported, and the waiting peer takes it, its messages arriving there. One waiting
// with no connection to take is told the band is full.
TEST_F(LocalNetwork, AnAcceptedFourthPeerWaitsForAConnectionTheBandFrees) {
    Form(3);
    mNodes[0]->log.takeWaiting = true;
    ASSERT_NO_FATAL_FAILURE(Join());
    EXPECT_EQ((Lines{"found 0", "found 1", "found 2", "waiting"}), L(0));
    EXPECT_TRUE(N(0).HasWaitingPeer());
    EXPECT_TRUE(L(4).empty());             // linked, and neither told nor dropped
    EXPECT_FALSE(N(0).AdmitWaitingPeer()); // every connection held
    ASSERT_NO_FATAL_FAILURE(Join());
    EXPECT_EQ((Lines{"left 0"}), L(5));

    N(0).Release(1);
    EXPECT_FALSE(N(0).IsFound(1));
    EXPECT_FALSE(N(0).IsConnected(1));
    ASSERT_TRUE(N(0).AdmitWaitingPeer());
    EXPECT_FALSE(N(0).HasWaitingPeer());
    EXPECT_EQ((Lines{"found 0", "found 1", "found 2", "waiting", "found 1"}), L(0));
    mNet.Advance(100);
    EXPECT_EQ("left 0", L(2).back()); // the released joiner's link went
    N(4).WritePlayerSavior(0);
    mNet.Advance(100);
    EXPECT_EQ((Lines{"found 0", "found 1", "found 2", "waiting", "found 1", "88 from 1"}), L(0));
    EXPECT_FALSE(N(0).AdmitWaitingPeer()); // none waits

    ASSERT_NO_FATAL_FAILURE(Join());
    EXPECT_TRUE(N(0).HasWaitingPeer());
    N(0).TurnAwayWaitingPeer();
    mNet.Advance(100);
    EXPECT_EQ((Lines{"94 from 0", "left 0"}), L(6));
    EXPECT_FALSE(N(0).HasWaitingPeer());
    EXPECT_EQ(3, N(0).GetConnectionCount());
}

TEST_F(LocalNetwork, DisconnectReportsFoundSlotsInOrderAndStopsSending) {
    Form(3);
    N(2).Disconnect(); // slot 1 goes
    mNet.Advance(100);
    EXPECT_EQ("left 1", L(0).back());
    L(0).clear();
    N(0).Disconnect();
    EXPECT_EQ((Lines{"left 0", "left 2"}), L(0));
    EXPECT_EQ(0, N(0).GetNetworkType());
    EXPECT_TRUE(N(0).IsConnected(4));
    EXPECT_FALSE(N(0).IsConnected(0));
    mNet.ClearPackets();
    N(0).WriteUnisonBonusStart(6);
    EXPECT_TRUE(mNet.GetPackets().empty());
    EXPECT_EQ((Lines{"left 0", "left 2"}), L(0)); // not even to itself
    mNet.Advance(100);
    EXPECT_EQ("left 0", L(1).back());
}

TEST_F(LocalNetwork, ALinkErrorReportsTheDeparturesFirst) {
    Form(2);
    N(1).WritePlayerSavior(0); // the joiner's slot 0 is found on its side too
    mNet.Advance(100);
    mNet.FailSession(1, 30500);
    mNet.Advance(100);
    EXPECT_EQ((Lines{"left 0", "error 1"}), L(1));
    EXPECT_EQ(0, N(1).GetNetworkType());
}

} // namespace
