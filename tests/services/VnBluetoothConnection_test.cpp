// The game's peer-to-peer link over the in-process medium: display names carry the device
// name after "#", a device that comes back under a new id replaces its old one in the list
// of peers that can be joined while another device claiming a name already heard does not,
// data reaches the listener with the sender's id, a device without the service and a failing
// session are reported as such.
#include "services/VnBluetoothConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/InProcessPeerNetwork.h"
#include "services/PeerSession.h"
#include "services/VnBluetoothConnectionImp.h"
#include "services/VnBluetoothConnectionListener.h"

namespace {

struct Listener : VnBluetoothConnectionListener {
    std::vector<std::string> events;
    std::vector<String> found;

    void NewPeerFound(const String&, bool isServer) override {
        events.push_back(isServer ? "peer found, serving" : "peer found");
    }
    void PeerLeft(const String&) override { events.push_back("peer left"); }
    void PeerMessageReceived(const String&, const signed char* data, int32_t size) override {
        events.push_back(
            "data " + std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)));
    }
    void BluetoothNotAvailableError() override { events.push_back("not available"); }
    void FoundAvailablePeer(const String& peer) override {
        found.push_back(peer);
        events.push_back("available");
    }
    void PeerNoLongerAvailable(const String&) override { events.push_back("unavailable"); }
    void ConnectionFailed(const String&) override { events.push_back("failed"); }
    void DisconnectedFromError() override { events.push_back("error"); }
};

using Events = std::vector<std::string>;

TEST(VnBluetoothConnection, NamesRestartsAndData) {
    InProcessPeerNetwork net;
    PeerMedium& leaderDevice = net.AddDevice(u"ABCDEFGHIJKLMNOP", u"Lead#Guitar");
    PeerMedium& joinerDevice = net.AddDevice(u"QRSTUVWXYZ", u"Bass");
    Listener leader;
    Listener joiner;
    VnBluetoothConnection server(&leaderDevice);
    VnBluetoothConnection client(&joinerDevice);
    server.Init(VnBluetoothConnection::kServer, &leader);
    client.Init(VnBluetoothConnection::kClient, &joiner);
    ASSERT_TRUE(server.StartPeerSearching(false));
    ASSERT_TRUE(client.StartPeerSearching(false));
    net.Advance(10);
    ASSERT_EQ(1u, joiner.found.size());
    // Only the first "#" separates the identifier from the device name.
    EXPECT_TRUE(client.GetImplementor()->GetPeerDisplayName(joiner.found[0]) ==
                String(u"Lead#Guitar"));

    // The leader starts over under a new id: the old one goes, one entry stays.
    server.Init(VnBluetoothConnection::kServer, &leader);
    ASSERT_TRUE(server.StartPeerSearching(false));
    net.Advance(10);
    EXPECT_EQ((Events{"available", "unavailable", "available"}), joiner.events);
    String ids[4];
    ASSERT_EQ(1, client.GetImplementor()->GetAllAvailablePeers(ids, 4));
    EXPECT_TRUE(ids[0] == joiner.found.back());

    ASSERT_TRUE(client.Connect(ids[0]));
    net.Advance(10);
    const signed char hello[] = {'x', 'h', 'i'};
    EXPECT_EQ(2, client.SendToAllPeers(hello, 1, 2));
    EXPECT_EQ(0, client.SendToAllPeers(hello, -1, 2)); // a bad range is refused
    net.Advance(10);
    EXPECT_EQ((Events{"peer found, serving", "data hi"}), leader.events);
    EXPECT_EQ("peer found", joiner.events.back());

    net.FailSession(0, PeerSession::kErrorSessionLost);
    net.Advance(10);
    EXPECT_EQ("error", leader.events.back());
    EXPECT_EQ("peer left", joiner.events.back());
}

// Another device announcing a display name already heard (the same identifier prefix and
// device name) is neither listed nor reported while the first announces; once the first is
// gone it takes the name.
TEST(VnBluetoothConnection, TheFirstPeerHeardUnderANameKeepsIt) {
    InProcessPeerNetwork net;
    PeerMedium& hostDevice = net.AddDevice(u"ABCDEFGHIJ-host", u"Lead");
    PeerMedium& joinerDevice = net.AddDevice(u"QRSTUVWXYZ", u"Bass");
    PeerMedium& otherDevice = net.AddDevice(u"ABCDEFGHIJ-other", u"Lead");
    Listener host;
    Listener joiner;
    Listener other;
    VnBluetoothConnection server(&hostDevice);
    VnBluetoothConnection client(&joinerDevice);
    VnBluetoothConnection claimant(&otherDevice);
    server.Init(VnBluetoothConnection::kServer, &host);
    client.Init(VnBluetoothConnection::kClient, &joiner);
    claimant.Init(VnBluetoothConnection::kServer, &other);
    ASSERT_TRUE(client.StartPeerSearching(false));
    ASSERT_TRUE(server.StartPeerSearching(false));
    net.Advance(10);
    ASSERT_TRUE(claimant.StartPeerSearching(false));
    net.Advance(10);
    EXPECT_EQ((Events{"available"}), joiner.events);
    EXPECT_EQ(2, client.GetImplementor()->GetNumOfAvailablePeers());
    String ids[4];
    ASSERT_EQ(1, client.GetImplementor()->GetAllAvailablePeers(ids, 4));
    EXPECT_TRUE(ids[0] == net.GetPeerId(0));

    server.StopPeerSearching();
    net.Advance(10);
    EXPECT_EQ((Events{"available", "unavailable", "available"}), joiner.events);
    ASSERT_EQ(1, client.GetImplementor()->GetAllAvailablePeers(ids, 4));
    EXPECT_TRUE(ids[0] == net.GetPeerId(2));
    EXPECT_TRUE(joiner.found.back() == net.GetPeerId(2));
}

TEST(VnBluetoothConnection, MissingServiceIsReported) {
    InProcessPeerNetwork net;
    PeerMedium& device = net.AddDevice(u"id", u"Solo");
    net.SetServiceAvailable(0, false);
    Listener listener;
    VnBluetoothConnection link(&device);
    link.Init(VnBluetoothConnection::kPeer, &listener);
    EXPECT_FALSE(link.StartPeerSearching(false));

    net.SetServiceAvailable(0, true);
    ASSERT_TRUE(link.StartPeerSearching(false));
    net.FailSession(0, PeerSession::kErrorNotAvailable);
    net.Advance(10);
    EXPECT_EQ((Events{"not available"}), listener.events);
}

} // namespace
