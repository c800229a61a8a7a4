// The peer link over real sockets on 127.0.0.1: two media find each other by UDP
// announcements, link by a TCP stream with the hello/welcome handshake, carry data both
// ways and hear of departures; a raw hostile client is denied for a wrong hello, cannot
// speak before it is accepted, and once bound its unknown and out-of-turn frames are dropped
// while its good frames arrive under the id it was bound to, until a frame header over the cap
// closes its link; a flood of idle streams does not keep a joiner out.
#include "services/SocketPeerMedium.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "services/PeerFrameReader.h"
#include "services/PeerSession.h"
#include "services/PeerWire.h"
#include "services/SocketPeerSession.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HostilePeers.h"

namespace {

const char16_t kSession[] = u"band";

int32_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<int32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A realm and port range of this process alone, so parallel runs never meet.
SocketPeerMedium::Config TestConfig(const char* name) {
    SocketPeerMedium::Config config;
    config.realm = test::Latin1(std::string(name) + "-" + std::to_string(::getpid()));
    config.discoveryPort = 30000 + static_cast<int32_t>(::getpid() % 2000) * 16;
    config.clock = SteadyMs;
    config.announceIntervalMs = 100;
    return config;
}

struct Recorder : PeerSessionDelegate {
    bool accept = true;
    PeerSession* session = nullptr;
    std::vector<String> available;
    std::vector<String> requests;
    std::vector<String> connected;
    std::vector<String> disconnected;
    std::vector<String> unavailable;
    std::vector<int32_t> failures;
    std::vector<std::pair<String, std::string>> data;

    void OnPeerStateChanged(const String& peer, int32_t state) override {
        switch (state) {
        case kAvailable:
            available.push_back(peer);
            break;
        case kUnavailable:
            unavailable.push_back(peer);
            break;
        case kConnected:
            connected.push_back(peer);
            break;
        case kDisconnected:
            disconnected.push_back(peer);
            break;
        default:
            break;
        }
    }
    void OnConnectionRequest(const String& peer) override {
        requests.push_back(peer);
        if (accept) {
            session->AcceptConnection(peer);
        } else {
            session->DenyConnection(peer);
        }
    }
    void OnConnectionFailed(const String&, int32_t code) override { failures.push_back(code); }
    void OnSessionFailed(int32_t code) override { failures.push_back(code); }
    void OnDataReceived(const String& peer, const int8_t* bytes, int32_t length) override {
        data.emplace_back(
            peer, std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
    }
};

bool Pump(std::vector<SocketPeerMedium*> media, const std::function<bool()>& done) {
    return test::PumpUntil([&] {
        for (SocketPeerMedium* m : media) {
            m->Poll();
        }
        return done();
    });
}

bool Send(PeerSession& session, const std::string& text, const String* to = nullptr) {
    std::vector<String> peers;
    if (to != nullptr) {
        peers.push_back(*to);
    }
    return session.SendData(reinterpret_cast<const int8_t*>(text.data()),
                            static_cast<int32_t>(text.size()), to != nullptr ? &peers : nullptr);
}

// A hosting session "Lead" on one medium and a joining session "Join" on another, each
// reporting to its recorder (which outlives its session).
struct LeadAndJoin {
    Recorder leader;
    Recorder joiner;
    std::unique_ptr<PeerSession> server;
    std::unique_ptr<PeerSession> client;

    LeadAndJoin(SocketPeerMedium& hostMedium, SocketPeerMedium& joinerMedium)
        : server(hostMedium.CreateSession(kSession, u"Lead", PeerSession::kServer, leader)),
          client(joinerMedium.CreateSession(kSession, u"Join", PeerSession::kClient, joiner)) {
        leader.session = server.get();
        joiner.session = client.get();
    }
};

TEST(SocketPeerMedium, TwoMediaFindLinkTalkAndPart) {
    SocketPeerMedium leaderMedium(TestConfig("link"));
    SocketPeerMedium joinerMedium(TestConfig("link"));
    LeadAndJoin band(leaderMedium, joinerMedium);
    ASSERT_TRUE(band.server && band.client);
    auto& [leader, joiner, server, client] = band;
    server->SetAvailable(true);
    client->SetAvailable(true); // a client is never announced

    ASSERT_TRUE(Pump({&leaderMedium, &joinerMedium}, [&] { return !joiner.available.empty(); }));
    EXPECT_TRUE(joiner.available[0] == server->GetPeerId());
    EXPECT_TRUE(client->GetDisplayNameForPeer(server->GetPeerId()) == String(u"Lead"));
    EXPECT_TRUE(server->GetPeersWithState(PeerSessionDelegate::kAvailable).empty());

    client->Connect(server->GetPeerId(), 15);
    ASSERT_TRUE(Pump({&leaderMedium, &joinerMedium},
                     [&] { return !leader.connected.empty() && !joiner.connected.empty(); }));
    ASSERT_EQ(1u, leader.requests.size());
    EXPECT_TRUE(leader.requests[0] == client->GetPeerId());
    EXPECT_TRUE(server->GetDisplayNameForPeer(client->GetPeerId()) == String(u"Join"));

    EXPECT_TRUE(Send(*client, "up"));
    const String joinerId = client->GetPeerId();
    EXPECT_TRUE(Send(*server, "down", &joinerId));
    const String stranger = u"nobody";
    EXPECT_FALSE(Send(*server, "lost", &stranger));
    const std::string tooBig(PeerWire::kMaxFramePayload + 1, 'x');
    EXPECT_FALSE(Send(*server, tooBig));
    ASSERT_TRUE(Pump({&leaderMedium, &joinerMedium},
                     [&] { return !leader.data.empty() && !joiner.data.empty(); }));
    EXPECT_TRUE(leader.data[0].first == joinerId);
    EXPECT_EQ("up", leader.data[0].second);
    EXPECT_EQ("down", joiner.data[0].second);

    // The leader goes: the joiner hears the link drop and the leader vanish.
    const String leaderId = server->GetPeerId();
    server.reset();
    ASSERT_TRUE(Pump({&leaderMedium, &joinerMedium},
                     [&] { return !joiner.disconnected.empty() && !joiner.unavailable.empty(); }));
    EXPECT_TRUE(joiner.disconnected[0] == leaderId);
    EXPECT_TRUE(joiner.failures.empty());
}

TEST(SocketPeerMedium, DeniedRequestFailsTheAttempt) {
    SocketPeerMedium a(TestConfig("deny"));
    SocketPeerMedium b(TestConfig("deny"));
    Recorder leader;
    Recorder joiner;
    leader.accept = false;
    std::unique_ptr<PeerSession> server(
        a.CreateSession(kSession, u"A", PeerSession::kServer, leader));
    std::unique_ptr<PeerSession> client(
        b.CreateSession(kSession, u"B", PeerSession::kClient, joiner));
    ASSERT_TRUE(server && client);
    leader.session = server.get();
    server->SetAvailable(true);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return !joiner.available.empty(); }));
    client->Connect(server->GetPeerId(), 15);
    client->Connect(server->GetPeerId(), 15); // a second attempt while one runs
    ASSERT_TRUE(Pump({&a, &b}, [&] { return joiner.failures.size() == 2; }));
    EXPECT_EQ(PeerSession::kErrorAttemptInProgress, joiner.failures[0]);
    EXPECT_EQ(PeerSession::kErrorConnectionRefused, joiner.failures[1]);
    EXPECT_TRUE(joiner.connected.empty());
    EXPECT_TRUE(leader.connected.empty());
}

// A raw TCP client speaking the frame form by hand.
class RawPeer {
public:
    explicit RawPeer(int32_t port) {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval connectLimit{5, 0}; // a full backlog fails the test instead of hanging it
        ::setsockopt(mFd, SOL_SOCKET, SO_SNDTIMEO, &connectLimit, sizeof connectLimit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = ::connect(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval timeout{0, 2000};
        ::setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RawPeer() { ::close(mFd); }
    bool IsConnected() const { return mConnected; }
    void SendBytes(const std::vector<uint8_t>& bytes) {
        ::send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void SendFrame(uint8_t type, const std::vector<uint8_t>& payload) {
        SendBytes(PeerWire::EncodeFrame(type, payload.data(), payload.size()));
    }
    // Reads what has arrived; false once the other side closed.
    bool Read(std::vector<PeerFrameReader::Frame>& frames) {
        uint8_t buffer[1024];
        const ssize_t n = ::recv(mFd, buffer, sizeof buffer, 0);
        if (n == 0) {
            return false;
        }
        if (n > 0) {
            mReader.Feed(buffer, static_cast<size_t>(n), frames);
        }
        return true;
    }

private:
    int mFd = -1;
    bool mConnected = false;
    PeerFrameReader mReader;
};

TEST(SocketPeerMedium, HostileStreamPeerIsBoundAndFiltered) {
    SocketPeerMedium medium(TestConfig("hostile"));
    Recorder leader;
    auto* raw = medium.CreateSession(kSession, u"A", PeerSession::kServer, leader);
    ASSERT_NE(nullptr, raw);
    std::unique_ptr<PeerSession> server(raw);
    leader.session = raw;
    const String serverId = server->GetPeerId();

    struct BadHello {
        const char* what;
        PeerWire::Hello hello;
    };
    const BadHello bad[] = {
        {"other session", {u"other", u"evil", u"E", serverId}},
        {"wrong target", {kSession, u"evil", u"E", u"someone"}},
        {"the server's own id", {kSession, serverId, u"E", serverId}},
        {"empty id", {kSession, u"", u"E", serverId}},
    };
    const int32_t streamPort = static_cast<SocketPeerSession&>(*server).GetStreamPort();
    for (const BadHello& c : bad) {
        RawPeer peer(streamPort);
        ASSERT_TRUE(peer.IsConnected());
        peer.SendFrame(PeerWire::kHello, PeerWire::EncodeHello(c.hello));
        std::vector<PeerFrameReader::Frame> frames;
        bool open = true;
        ASSERT_TRUE(Pump({&medium}, [&] { return !(open = peer.Read(frames)); })) << c.what;
        ASSERT_EQ(1u, frames.size()) << c.what;
        EXPECT_EQ(PeerWire::kDeny, frames[0].type) << c.what;
    }
    {
        // Data before any hello closes the stream without a request.
        RawPeer peer(streamPort);
        peer.SendFrame(PeerWire::kData, {1, 2});
        std::vector<PeerFrameReader::Frame> frames;
        ASSERT_TRUE(Pump({&medium}, [&] { return !peer.Read(frames); }));
    }
    EXPECT_TRUE(leader.requests.empty());
    {
        // Streams that never say hello: past 16 waiting, the next pushes out the oldest.
        std::vector<std::unique_ptr<RawPeer>> idle;
        for (int i = 0; i < 16; ++i) {
            idle.push_back(std::make_unique<RawPeer>(streamPort));
            medium.Poll();
        }
        RawPeer extra(streamPort);
        std::vector<PeerFrameReader::Frame> frames;
        ASSERT_TRUE(Pump({&medium}, [&] { return !idle[0]->Read(frames); }));
        medium.Poll();
        EXPECT_TRUE(extra.Read(frames));
        EXPECT_TRUE(idle[1]->Read(frames));
        EXPECT_TRUE(frames.empty());
    }
    medium.Poll(); // the idle streams are gone

    RawPeer peer(streamPort);
    peer.SendFrame(PeerWire::kHello,
                   PeerWire::EncodeHello({kSession, u"p1", u"Mallory", serverId}));
    std::vector<PeerFrameReader::Frame> frames;
    ASSERT_TRUE(Pump({&medium}, [&] {
        peer.Read(frames);
        return !frames.empty() && !leader.connected.empty();
    }));
    ASSERT_EQ(PeerWire::kWelcome, frames[0].type);
    PeerWire::Welcome welcome;
    ASSERT_TRUE(
        PeerWire::DecodeWelcome(frames[0].payload.data(), frames[0].payload.size(), welcome));
    EXPECT_TRUE(welcome.peerId == serverId);

    // A second hello claiming the same id is denied: one stream per peer id.
    {
        RawPeer twin(streamPort);
        twin.SendFrame(PeerWire::kHello,
                       PeerWire::EncodeHello({kSession, u"p1", u"Twin", serverId}));
        std::vector<PeerFrameReader::Frame> denied;
        ASSERT_TRUE(Pump({&medium}, [&] { return !twin.Read(denied); }));
        ASSERT_EQ(1u, denied.size());
        EXPECT_EQ(PeerWire::kDeny, denied[0].type);
    }

    peer.SendBytes({7, 1, 0, 0, 0, 0x42}); // unknown type
    peer.SendFrame(PeerWire::kHello, PeerWire::EncodeHello({kSession, u"p2", u"X", serverId}));
    peer.SendFrame(PeerWire::kData, {'o', 'k'});
    ASSERT_TRUE(Pump({&medium}, [&] { return !leader.data.empty(); }));
    ASSERT_EQ(1u, leader.data.size());
    EXPECT_TRUE(leader.data[0].first == String(u"p1"));
    EXPECT_EQ("ok", leader.data[0].second);
    EXPECT_EQ(1u, server->GetPeersWithState(PeerSessionDelegate::kConnected).size());
    EXPECT_TRUE(leader.disconnected.empty());

    // A header over the cap (2 GB announced) closes the link: the peer is disconnected, as
    // when its stream ends, and what it sends after the header never arrives.
    peer.SendBytes({PeerWire::kData, 0xff, 0xff, 0xff, 0x7f});
    peer.SendFrame(PeerWire::kData, {'l', 'o', 's', 't'});
    ASSERT_TRUE(Pump({&medium}, [&] { return !peer.Read(frames); }));
    ASSERT_EQ(1u, leader.disconnected.size());
    EXPECT_TRUE(leader.disconnected[0] == String(u"p1"));
    EXPECT_EQ(1u, leader.data.size());
    EXPECT_TRUE(server->GetPeersWithState(PeerSessionDelegate::kConnected).empty());
}

// Streams that stay silent, or send bytes that never make a hello, are closed once the hello
// wait has passed on the host's clock, well before a request's time-out: their places are
// free again, and a joiner then links.
TEST(SocketPeerMedium, SilentStreamsAreDroppedAfterTheHelloWait) {
    int32_t now = 1000;
    SocketPeerMedium::Config config = TestConfig("silent");
    config.clock = [&now] { return now; };
    SocketPeerMedium host(config);
    SocketPeerMedium joinerMedium(TestConfig("silent"));
    LeadAndJoin band(host, joinerMedium);
    ASSERT_TRUE(band.server && band.client);
    auto& [leader, joiner, server, client] = band;
    const int32_t streamPort = static_cast<SocketPeerSession&>(*server).GetStreamPort();

    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int i = 0; i < 16; ++i) {
        idle.push_back(std::make_unique<RawPeer>(streamPort));
        ASSERT_TRUE(idle.back()->IsConnected());
        if (i % 2 == 1) {
            // A frame under the cap that never ends.
            idle.back()->SendBytes({PeerWire::kHello, 0xff, 0x0f, 0, 0});
        }
        host.Poll();
    }
    now += config.helloWaitMs - 1;
    host.Poll();
    std::vector<PeerFrameReader::Frame> frames;
    for (auto& peer : idle) {
        EXPECT_TRUE(peer->Read(frames)); // still open just before the wait ends
    }
    now += 1;
    size_t closed = 0;
    ASSERT_TRUE(Pump({&host}, [&] {
        closed = 0;
        for (auto& peer : idle) {
            closed += peer->Read(frames) ? 0 : 1;
        }
        return closed == idle.size();
    }));
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(leader.requests.empty());

    server->SetAvailable(true);
    ASSERT_TRUE(Pump({&host, &joinerMedium}, [&] { return !joiner.available.empty(); }));
    client->Connect(server->GetPeerId(), 15);
    ASSERT_TRUE(Pump({&host, &joinerMedium}, [&] {
        return (!leader.connected.empty() && !joiner.connected.empty()) || !joiner.failures.empty();
    }));
    EXPECT_TRUE(joiner.failures.empty());
    EXPECT_EQ(1u, joiner.connected.size());
}

// A flood of 64 idle streams against the host's stream port, each opened again as soon as the
// host closes it (all from this machine's address, as a joiner's): the host keeps taking them,
// yet a joiner that asks meanwhile says its hello, is accepted and links.
TEST(SocketPeerMedium, AJoinerLinksThroughAFloodOfIdleStreams) {
    SocketPeerMedium hostMedium(TestConfig("flood"));
    SocketPeerMedium joinerMedium(TestConfig("flood"));
    LeadAndJoin band(hostMedium, joinerMedium);
    ASSERT_TRUE(band.server && band.client);
    auto& [leader, joiner, server, client] = band;
    server->SetAvailable(true);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return !joiner.available.empty(); }));

    test::IdleStreamFlood flood(static_cast<SocketPeerSession&>(*server).GetStreamPort(), 64);
    const auto step = [&] {
        hostMedium.Poll();
        flood.Service();
        joinerMedium.Poll();
    };
    // The flood is under way: the host's waiting places are full and it keeps closing.
    ASSERT_TRUE(test::PumpUntil([&] {
        step();
        return flood.GetClosedCount() >= 64;
    }));
    client->Connect(server->GetPeerId(), 15);
    ASSERT_TRUE(test::PumpUntil([&] {
        step();
        return !joiner.connected.empty() || !joiner.failures.empty();
    }));
    EXPECT_TRUE(joiner.failures.empty());
    ASSERT_EQ(1u, joiner.connected.size());
    EXPECT_TRUE(joiner.connected[0] == server->GetPeerId());
    ASSERT_EQ(1u, leader.requests.size());
    EXPECT_TRUE(leader.requests[0] == client->GetPeerId());
    // The link carries data while the flood goes on.
    EXPECT_TRUE(Send(*client, "up"));
    ASSERT_TRUE(test::PumpUntil([&] {
        step();
        return !leader.data.empty();
    }));
    EXPECT_EQ("up", leader.data[0].second);
    EXPECT_GT(flood.GetClosedCount(), 64);
}

// Another process that re-announces the host's peer id with a stream port of its own (or
// says the host is gone) is not heard: the joiner links with the host it chose.
TEST(SocketPeerMedium, AnotherProcessCannotTakeOverAHostsAnnouncement) {
    const SocketPeerMedium::Config config = TestConfig("hijack");
    SocketPeerMedium hostMedium(config);
    SocketPeerMedium joinerMedium(config);
    LeadAndJoin band(hostMedium, joinerMedium);
    ASSERT_TRUE(band.server && band.client);
    auto& [leader, joiner, server, client] = band;
    server->SetAvailable(true);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return !joiner.available.empty(); }));

    // The impostor: a stream port that would answer, and announcements of the host's id.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), size));
    ASSERT_EQ(0, ::listen(listener, 4));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const auto announce = [&](uint8_t kind) {
        PeerWire::Announcement a;
        a.kind = kind;
        a.tcpPort = ntohs(address.sin_port);
        a.mode = PeerSession::kServer;
        a.realm = config.realm;
        a.sessionId = kSession;
        a.peerId = server->GetPeerId();
        a.displayName = u"Lead";
        const std::vector<uint8_t> bytes = PeerWire::EncodeAnnouncement(a);
        for (int32_t i = 0; i < config.discoveryPortCount; ++i) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(config.discoveryPort + i));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
        }
    };
    announce(PeerWire::kHere);
    announce(PeerWire::kGone);
    announce(PeerWire::kHere);
    for (int i = 0; i < 5; ++i) {
        joinerMedium.Poll();
    }
    EXPECT_TRUE(joiner.unavailable.empty());
    client->Connect(server->GetPeerId(), 15);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] {
        announce(PeerWire::kHere);
        return !joiner.connected.empty() || !joiner.failures.empty();
    }));
    EXPECT_TRUE(joiner.failures.empty());
    ASSERT_EQ(1u, leader.requests.size());
    EXPECT_TRUE(leader.requests[0] == client->GetPeerId());
    ::close(udp);
    ::close(listener);
}

} // namespace
