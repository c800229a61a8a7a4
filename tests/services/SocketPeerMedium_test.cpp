// The peer link over real sockets on 127.0.0.1: two media find each other by UDP
// announcements, link by a TCP stream with the hello/welcome handshake, carry data both
// ways and hear of departures; a raw hostile client is denied for a wrong hello, cannot
// speak before it is accepted, and once bound its unknown and out-of-turn frames are dropped
// while its good frames arrive under the id it was bound to, until a frame header over the cap
// closes its link; a flood of idle streams does not keep a joiner out. An open link that falls
// silent, or whose peer stops reading, is closed after the silence bound counted in the
// reader's own pumps; a link that sends far more than a band does is read a bounded share a
// pump and then closed. Discovery: what one socket (address and port) says of a band never
// hides, changes or redirects what another says, and a joiner links with the band through
// whichever of them welcomes it, at the address it speaks from; bursts of announcements are
// read a bounded share a pump, and one socket announcing many bands holds no more than its
// share of the list, leaving room for a band that comes after.
#include "services/SocketPeerMedium.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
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
// reporting to its recorder (which outlives its session). The joiner looks for bands (it is
// available, as the link's glue makes it while searching); the host shows itself when the
// test says.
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
        if (client) {
            client->SetAvailable(true);
        }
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
    client->SetAvailable(true); // looking for bands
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
    // Reads what has arrived (waiting 2 ms for it, or not at all); false once the other side
    // closed.
    bool Read(std::vector<PeerFrameReader::Frame>& frames, bool wait = true) {
        uint8_t buffer[1024];
        const ssize_t n = ::recv(mFd, buffer, sizeof buffer, wait ? 0 : MSG_DONTWAIT);
        if (n == 0) {
            return false;
        }
        if (n > 0) {
            mReceived += static_cast<uint64_t>(n);
            mReader.Feed(buffer, static_cast<size_t>(n), frames);
        }
        return true;
    }
    // Sends what fits into the system's buffer without waiting: first what is left of the
    // bytes given before, then `more`; what does not fit is kept for the next call.
    void Stream(const std::vector<uint8_t>& more) {
        mPending.insert(mPending.end(), more.begin(), more.end());
        size_t sent = 0;
        while (sent < mPending.size()) {
            const ssize_t n = ::send(mFd, mPending.data() + sent, mPending.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        mPending.erase(mPending.begin(), mPending.begin() + static_cast<std::ptrdiff_t>(sent));
    }
    size_t GetPendingSize() const { return mPending.size(); }
    // Bytes read from the stream so far.
    uint64_t GetReceived() const { return mReceived; }

private:
    int mFd = -1;
    bool mConnected = false;
    PeerFrameReader mReader;
    uint64_t mReceived = 0;
    std::vector<uint8_t> mPending;
};

// A raw peer linked to the server's session as `id` (hello, welcome, accepted).
std::unique_ptr<RawPeer> LinkRawPeer(SocketPeerMedium& medium, PeerSession& server,
                                     Recorder& leader, const char16_t* id) {
    auto peer = std::make_unique<RawPeer>(static_cast<SocketPeerSession&>(server).GetStreamPort());
    peer->SendFrame(PeerWire::kHello,
                    PeerWire::EncodeHello({kSession, id, u"Raw", server.GetPeerId()}));
    std::vector<PeerFrameReader::Frame> frames;
    const size_t before = leader.connected.size();
    if (!Pump({&medium},
              [&] {
                  peer->Read(frames);
                  return !frames.empty() && leader.connected.size() > before;
              }) ||
        frames[0].type != PeerWire::kWelcome) {
        return nullptr;
    }
    return peer;
}

// A host's session on a clock the test steps, with a raw peer linked to it as "p1".
struct SteppedHost {
    explicit SteppedHost(const char* name) : config(TestConfig(name)) {
        config.clock = [this] { return now; };
        medium = std::make_unique<SocketPeerMedium>(config);
        server.reset(medium->CreateSession(kSession, u"Lead", PeerSession::kServer, leader));
        if (server) {
            leader.session = server.get();
            peer = LinkRawPeer(*medium, *server, leader, u"p1");
        }
    }
    SteppedHost(const SteppedHost&) = delete;
    SteppedHost& operator=(const SteppedHost&) = delete;

    int32_t now = 1000;
    SocketPeerMedium::Config config;
    Recorder leader;
    std::unique_ptr<SocketPeerMedium> medium;
    std::unique_ptr<PeerSession> server;
    std::unique_ptr<RawPeer> peer;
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

// Another socket repeats a listed band's peer id with a stream port of its own, far more often
// than the band announces itself (and now and then says the band is gone), from another port
// of the band's address or from another address at the band's own discovery port, starting
// before the joiner opens its list of bands or once the joiner has listed the band; its stream
// port holds a joiner's stream without a word, denies it, or refuses it. The joiner lists the
// band once, under its own name, never hears it gone, and asking for it as soon as it is
// listed links it with the band: the band welcomes it, data goes both ways, and a stream the
// joiner opened to the other socket is closed.
TEST(SocketPeerMedium, ADeviceRepeatingABandsIdKeepsNoJoinerFromIt) {
    struct Case {
        bool before;         // the device repeats before the joiner opens its list
        const char* address; // the device's address
        bool atHostsPort;    // bound to the host's discovery port (else to a port of its own)
        test::IdRepeater::Stream stream;
    };
    std::vector<Case> cases;
    for (const bool before : {true, false}) {
        for (const bool far : {false, true}) {
            for (const auto stream :
                 {test::IdRepeater::kSilent, test::IdRepeater::kDeny, test::IdRepeater::kRefuse}) {
                cases.push_back(Case{before, far ? "127.0.0.2" : "127.0.0.1", far, stream});
            }
        }
    }
    for (const Case& c : cases) {
        const char* const streams[] = {"silent", "denying", "refusing"};
        const std::string name = std::string(c.before ? "before, " : "after, ") + c.address +
                                 (c.atHostsPort ? " at the host's port, " : ", ") +
                                 streams[c.stream];
        SCOPED_TRACE(name);
        const SocketPeerMedium::Config config = TestConfig("repeat");
        SocketPeerMedium hostMedium(config);
        SocketPeerMedium joinerMedium(config);
        LeadAndJoin band(hostMedium, joinerMedium);
        ASSERT_TRUE(band.server && band.client);
        auto& [leader, joiner, server, client] = band;
        const String host = server->GetPeerId();
        server->SetAvailable(true);
        client->SetAvailable(!c.before);
        const auto listed = [&] {
            const std::vector<String> peers =
                client->GetPeersWithState(PeerSessionDelegate::kAvailable);
            return peers.size() == 1 && peers[0] == host;
        };

        PeerWire::Announcement copied;
        copied.mode = PeerSession::kServer;
        copied.realm = config.realm;
        copied.sessionId = kSession;
        copied.peerId = host;
        copied.displayName = u"Lead";
        const int32_t hostsPort = static_cast<SocketPeerSession*>(server.get())->GetDiscoveryPort();
        test::IdRepeater device(copied, c.address, c.atHostsPort ? hostsPort : 0,
                                config.discoveryPort, config.discoveryPortCount, c.stream);
        ASSERT_TRUE(device.IsOpen());
        int64_t repeats = 0;
        int steps = 0;
        // The device's repeats reach the joiner before anything else of a pump.
        const auto step = [&] {
            if (++steps % 10 == 0) {
                device.Send(PeerWire::kGone);
            }
            repeats += device.Send(PeerWire::kHere);
            device.Service();
            joinerMedium.Poll();
            hostMedium.Poll();
        };
        if (c.before) {
            for (int i = 0; i < 50; ++i) { // a few announcements of the band go by meanwhile
                step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            client->SetAvailable(true);
            ASSERT_TRUE(test::PumpUntil([&] {
                step();
                return listed();
            }));
        } else {
            ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, listed));
            for (int i = 0; i < 50; ++i) {
                step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(listed());
        }
        client->Connect(host, 15);
        ASSERT_TRUE(test::PumpUntil([&] {
            step();
            return !joiner.connected.empty() || !joiner.failures.empty();
        }));
        EXPECT_TRUE(joiner.failures.empty()) << joiner.failures[0];
        ASSERT_EQ(1u, joiner.connected.size());
        EXPECT_TRUE(joiner.connected[0] == host);
        ASSERT_EQ(1u, leader.requests.size());
        EXPECT_TRUE(leader.requests[0] == client->GetPeerId());
        EXPECT_TRUE(client->GetDisplayNameForPeer(host) == String(u"Lead"));
        EXPECT_TRUE(Send(*client, "up"));
        const String joinerId = client->GetPeerId();
        EXPECT_TRUE(Send(*server, "down", &joinerId));
        ASSERT_TRUE(test::PumpUntil([&] {
            step();
            return !leader.data.empty() && !joiner.data.empty();
        }));
        EXPECT_EQ("up", leader.data[0].second);
        EXPECT_EQ("down", joiner.data[0].second);
        // The joiner's stream to the device, when the device took one, is closed.
        ASSERT_TRUE(test::PumpUntil([&] {
            step();
            return c.stream != test::IdRepeater::kSilent ||
                   device.GetStreamsEnded() == device.GetStreamsTaken();
        }));
        EXPECT_LE(device.GetStreamsTaken(), 1);
        EXPECT_TRUE(joiner.unavailable.empty());
        EXPECT_EQ(1u, joiner.available.size());
        // Far more often than the band: every step, against its interval.
        EXPECT_GT(repeats, 50 * config.discoveryPortCount);
    }
}

// Sockets repeating a listed band's id each hold a place of their own, within the sources
// one id keeps: a joiner asking for the band opens a stream to the band and to the ones it
// keeps, no more, and links with the band.
TEST(SocketPeerMedium, TheSourcesKeptOfOneBandAreBounded) {
    SocketPeerMedium::Config config = TestConfig("sources");
    config.maxSourcesPerPeer = 3;
    SocketPeerMedium hostMedium(config);
    SocketPeerMedium joinerMedium(config);
    LeadAndJoin band(hostMedium, joinerMedium);
    ASSERT_TRUE(band.server && band.client);
    auto& [leader, joiner, server, client] = band;
    const String host = server->GetPeerId();
    server->SetAvailable(true);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return !joiner.available.empty(); }));

    PeerWire::Announcement copied;
    copied.mode = PeerSession::kServer;
    copied.realm = config.realm;
    copied.sessionId = kSession;
    copied.peerId = host;
    copied.displayName = u"Lead";
    std::vector<std::unique_ptr<test::IdRepeater>> devices;
    for (int i = 0; i < 6; ++i) {
        devices.push_back(std::make_unique<test::IdRepeater>(
            copied, "127.0.0.1", 0, config.discoveryPort, config.discoveryPortCount,
            test::IdRepeater::kSilent));
        ASSERT_TRUE(devices.back()->IsOpen());
    }
    const auto step = [&] {
        for (auto& device : devices) {
            device->Send(PeerWire::kHere);
            device->Service();
        }
        joinerMedium.Poll();
        hostMedium.Poll();
    };
    for (int i = 0; i < 50; ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client->Connect(host, 15);
    ASSERT_TRUE(test::PumpUntil([&] {
        step();
        return !joiner.connected.empty() || !joiner.failures.empty();
    }));
    ASSERT_EQ(1u, joiner.connected.size());
    for (int i = 0; i < 20; ++i) { // streams still in the devices' queues are taken
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int taken = 0;
    for (auto& device : devices) {
        taken += device->GetStreamsTaken();
    }
    EXPECT_LE(taken, config.maxSourcesPerPeer - 1);
    EXPECT_TRUE(joiner.unavailable.empty());
    EXPECT_EQ(1u, client->GetPeersWithState(PeerSessionDelegate::kAvailable).size());
}

// What a linked peer does while the host's clock runs: an open link whose peer brings no byte
// for the silence bound, or leaves the host's bytes unread that long, is closed on the host's
// side as a lost peer; one that reads and says so in its keep-alives stays, however slow its
// host's pumps. The silence is counted in the host's pumps, each at most the longest counted
// pump: a host whose frames come a second apart gives a silent peer four times as many seconds,
// and a host that was itself stopped a minute does not drop a peer at its first pump after.
TEST(SocketPeerMedium, AnOpenLinkThatFallsSilentOrStopsReadingIsClosed) {
    enum class Peer { kSilent, kSendsButNeverReads, kReadsAndAcknowledges, kAcknowledgesNothing };
    struct Case {
        const char* what;
        Peer peer;
        int32_t stepMs;   // the host's clock between its pumps
        int32_t stallMs;  // once, after the link opened: a pump this late (the host stopped)
        int32_t closedAt; // the host's time the link closes at (-1: still open at the end)
    };
    // 5000 ms of silence at most 250 ms a pump: closed at the pump that passes 5000 (after a
    // minute's stop, 1000 ms before it, 250 for its pump, and 3800 after).
    const Case cases[] = {
        {"silent", Peer::kSilent, 100, 0, 5100},
        {"sends but never reads", Peer::kSendsButNeverReads, 100, 0, 5100},
        {"keep-alives that acknowledge nothing", Peer::kAcknowledgesNothing, 100, 0, 5100},
        {"reads and acknowledges", Peer::kReadsAndAcknowledges, 100, 0, -1},
        {"silent, the host's pumps a second apart", Peer::kSilent, 1000, 0, 21000},
        {"reads, the host's pumps a second apart", Peer::kReadsAndAcknowledges, 1000, 0, -1},
        {"reads, the host stopped a minute", Peer::kReadsAndAcknowledges, 100, 60000, -1},
        {"silent, the host stopped a minute", Peer::kSilent, 100, 60000, 64800},
    };
    for (const Case& c : cases) {
        SteppedHost host("silence");
        ASSERT_TRUE(host.server && host.peer) << c.what;
        const String peerId = u"p1";
        const int32_t opened = host.now;
        std::vector<PeerFrameReader::Frame> frames;
        int32_t closedAt = -1;
        int32_t nextSend = host.now;
        bool stalled = false;
        while (closedAt < 0 && host.now - opened < 30000 + c.stallMs) {
            // The host sends the peer its game's messages now and then.
            Send(*host.server, "state", &peerId);
            if (c.peer != Peer::kSilent && host.now - nextSend >= 0) {
                if (c.peer == Peer::kSendsButNeverReads) {
                    host.peer->SendFrame(PeerWire::kData, {0});
                } else {
                    // What the peer read before; a peer that acknowledges nothing says 0.
                    const uint64_t read = c.peer == Peer::kAcknowledgesNothing ? 0 : 1;
                    host.peer->SendFrame(
                        PeerWire::kKeepAlive,
                        PeerWire::EncodeKeepAlive(read * host.peer->GetReceived()));
                }
                nextSend = host.now + host.config.keepAliveMs;
            }
            if (!stalled && c.stallMs > 0 && host.now - opened >= 1000) {
                stalled = true;
                host.now += c.stallMs - c.stepMs;
            } else if (c.peer == Peer::kReadsAndAcknowledges) {
                // What the host sent is there at once (the loopback delivers as it is sent).
                while (host.peer->Read(frames, false) && !frames.empty()) {
                    frames.clear();
                }
            }
            host.now += c.stepMs;
            host.medium->Poll();
            if (!host.leader.disconnected.empty()) {
                closedAt = host.now - opened;
            }
        }
        if (c.closedAt < 0) {
            EXPECT_EQ(-1, closedAt) << c.what;
            EXPECT_EQ(1u, host.server->GetPeersWithState(PeerSessionDelegate::kConnected).size())
                << c.what;
        } else {
            // Within a step either side: the link opened between two of the host's steps.
            EXPECT_GE(closedAt, c.closedAt - c.stepMs) << c.what;
            EXPECT_LE(closedAt, c.closedAt + c.stepMs) << c.what;
            ASSERT_EQ(1u, host.leader.disconnected.size()) << c.what;
            EXPECT_TRUE(host.leader.disconnected[0] == peerId) << c.what;
            EXPECT_TRUE(host.server->GetPeersWithState(PeerSessionDelegate::kConnected).empty())
                << c.what;
        }
    }
}

// A joiner's link to a host that stops (its process stopped: its medium no longer polled) is
// closed on the joiner's side after the silence bound of the joiner's clock; when the host
// runs again, it finds the joiner's link gone and hears the joiner disconnected.
TEST(SocketPeerMedium, AJoinerLosesAHostThatFallsSilentAndTheHostHearsItOnceItRunsAgain) {
    constexpr int32_t kStepMs = 100;
    // Both sides share a clock: the real one while the band forms, then the test's, a step at a
    // time; the host sends a keep-alive at each step.
    bool stepping = false;
    int32_t now = 0;
    const auto clock = [&] { return stepping ? now : (now = SteadyMs()); };
    SocketPeerMedium::Config joinerConfig = TestConfig("stopped");
    joinerConfig.clock = clock;
    SocketPeerMedium::Config hostConfig = TestConfig("stopped");
    hostConfig.clock = clock;
    hostConfig.keepAliveMs = kStepMs;
    SocketPeerMedium hostMedium(hostConfig);
    SocketPeerMedium joinerMedium(joinerConfig);
    LeadAndJoin band(hostMedium, joinerMedium);
    ASSERT_TRUE(band.server && band.client);
    auto& [leader, joiner, server, client] = band;
    server->SetAvailable(true);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return !joiner.available.empty(); }));
    client->Connect(server->GetPeerId(), 15);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium},
                     [&] { return !leader.connected.empty() && !joiner.connected.empty(); }));
    // Both run a while: the keep-alives hold the link.
    stepping = true;
    for (int i = 0; i < 100; ++i) {
        now += kStepMs;
        joinerMedium.Poll();
        hostMedium.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(joiner.disconnected.empty());
    // The host stops. The joiner reads all it sent (a last message after its last
    // keep-alive), its clock standing, so that its silence begins with the first step it no
    // longer hears the host.
    EXPECT_TRUE(Send(*server, "last"));
    ASSERT_TRUE(Pump({&joinerMedium}, [&] { return !joiner.data.empty(); }));
    const int32_t stopped = now;
    while (joiner.disconnected.empty() && now - stopped < 20000) {
        now += kStepMs;
        joinerMedium.Poll();
    }
    ASSERT_EQ(1u, joiner.disconnected.size());
    EXPECT_TRUE(joiner.disconnected[0] == server->GetPeerId());
    EXPECT_GE(now - stopped, joinerConfig.silenceMs);
    EXPECT_LE(now - stopped, joinerConfig.silenceMs + 3 * kStepMs);
    EXPECT_TRUE(leader.disconnected.empty());
    ASSERT_TRUE(Pump({&hostMedium}, [&] { return !leader.disconnected.empty(); }));
    EXPECT_TRUE(leader.disconnected[0] == client->GetPeerId());
}

// A linked peer streams frames as fast as the host takes them (or at the band's own pace):
// each pump of the host reads a bounded share of that link, what it delivers stays within the
// frames of a pump, and a stream far above a band's pace is closed as a lost peer, within a
// bound of the host's clock that follows from the allowance; the band's own pace never is.
TEST(SocketPeerMedium, ALinkThatSendsFarMoreThanABandIsReadABoundedShareAndClosed) {
    struct Case {
        const char* what;
        uint8_t type;
        size_t payload;       // bytes a frame
        int framesPerStep;    // 0: as many as the system takes
        int32_t closedWithin; // the host's ms the link is closed within (-1: it stays open)
    };
    const Case cases[] = {
        {"8-byte data frames", PeerWire::kData, 8, 0, 3000},
        {"empty frames of an unknown type", 9, 0, 0, 3000},
        {"data frames at the cap", PeerWire::kData, PeerWire::kMaxFramePayload, 0, 3000},
        {"keep-alives", PeerWire::kKeepAlive, PeerWire::kKeepAliveSize, 0, 3000},
        {"the band's pace: three 10-byte frames a frame", PeerWire::kData, 10, 3, -1},
    };
    constexpr int32_t kStepMs = 15;
    for (const Case& c : cases) {
        SteppedHost host("stream");
        ASSERT_TRUE(host.server && host.peer) << c.what;
        const std::vector<uint8_t> payload(c.payload, 0);
        const std::vector<uint8_t> frame = PeerWire::EncodeFrame(c.type, payload.data(), c.payload);
        std::vector<uint8_t> batch;
        const size_t count =
            c.framesPerStep > 0 ? static_cast<size_t>(c.framesPerStep) : 65536 / frame.size() + 1;
        for (size_t i = 0; i < count; ++i) {
            batch.insert(batch.end(), frame.begin(), frame.end());
        }
        const int32_t start = host.now;
        size_t mostInAPoll = 0;
        int32_t closedAt = -1;
        // Less than the silence bound: the peer never reads what the host sends.
        while (closedAt < 0 && host.now - start < host.config.silenceMs - 500) {
            host.peer->Stream(c.framesPerStep > 0 || host.peer->GetPendingSize() < batch.size()
                                  ? batch
                                  : std::vector<uint8_t>());
            const size_t before = host.leader.data.size();
            host.now += kStepMs;
            host.medium->Poll();
            mostInAPoll = std::max(mostInAPoll, host.leader.data.size() - before);
            if (!host.leader.disconnected.empty()) {
                closedAt = host.now - start;
            }
        }
        // A pump reads its frames in pieces of 1 KB: at most the frames of a pump and those
        // of the piece that passes it.
        EXPECT_LE(mostInAPoll, static_cast<size_t>(host.config.readFramesPerPump) + 1024 / 5)
            << c.what;
        if (c.closedWithin < 0) {
            EXPECT_EQ(-1, closedAt) << c.what;
            EXPECT_TRUE(host.leader.disconnected.empty()) << c.what;
        } else {
            EXPECT_GT(closedAt, 0) << c.what;
            EXPECT_LE(closedAt, c.closedWithin) << c.what;
            ASSERT_EQ(1u, host.leader.disconnected.size()) << c.what;
        }
    }
}

} // namespace

// Valid announcements of bands that do not exist, under ever new ids, sent to every port of
// the medium's discovery range.
test::AnnouncementBurst BurstAt(const SocketPeerMedium::Config& config) {
    return test::AnnouncementBurst(config.address, config.discoveryPort, config.discoveryPortCount,
                                   config.realm, String(kSession));
}

bool IsBurstId(const String& peer) {
    return peer.Substring(0, 6) == String(u"burst-");
}

// A burst of valid announcements under new ids waits in the system's buffer: each pump of a
// joiner reads at most the medium's datagrams a pump, and the next pumps read the rest.
TEST(SocketPeerMedium, ABurstOfAnnouncementsIsReadABoundedShareAPump) {
    constexpr int kBurst = 100;
    for (const int32_t perPump : {1, 16, 64}) {
        SocketPeerMedium::Config config = TestConfig("burst-pump");
        config.discoveryDatagramsPerPump = perPump;
        config.maxFoundPeers = 1000;
        config.maxFoundPerSource = 1000;
        config.expiryMs = 600000;
        SocketPeerMedium medium(config);
        Recorder joiner;
        std::unique_ptr<PeerSession> client(
            medium.CreateSession(kSession, u"Join", PeerSession::kClient, joiner));
        ASSERT_TRUE(client);
        joiner.session = client.get();
        client->SetAvailable(true);
        test::AnnouncementBurst burst = BurstAt(config);
        burst.Send(kBurst);
        size_t pumps = 0;
        size_t most = 0;
        size_t before = 0;
        test::PumpUntil([&] {
            medium.Poll();
            ++pumps;
            most = std::max(most, joiner.available.size() - before);
            before = joiner.available.size();
            return joiner.available.size() >= static_cast<size_t>(kBurst);
        });
        EXPECT_EQ(static_cast<size_t>(kBurst), joiner.available.size()) << perPump;
        EXPECT_LE(most, static_cast<size_t>(perPump)) << perPump;
        EXPECT_GE(pumps, static_cast<size_t>(kBurst / perPump)) << perPump;
    }
}

// However many bands a burst announces, a joiner lists at most the medium's most found peers
// and reports no more: the band heard first keeps its place all along, the burst's ids take
// the places left, and once the burst is over they are forgotten while the band stays.
TEST(SocketPeerMedium, TheListOfBandsFoundKeepsItsBoundAndTheBandHeardFirst) {
    for (const int32_t most : {1, 3, 16}) {
        SocketPeerMedium::Config config = TestConfig("burst-list");
        config.maxFoundPeers = most;
        config.maxFoundPerSource = most; // the burst comes from one socket
        config.expiryMs = 400;
        SocketPeerMedium hostMedium(config);
        SocketPeerMedium joinerMedium(config);
        LeadAndJoin band(hostMedium, joinerMedium);
        ASSERT_TRUE(band.server && band.client);
        auto& [leader, joiner, server, client] = band;
        server->SetAvailable(true);
        ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return !joiner.available.empty(); }));
        const String host = server->GetPeerId();
        test::AnnouncementBurst burst = BurstAt(config);
        burst.Send(300);
        size_t longest = 0;
        bool hostListed = true;
        const auto listed = [&] {
            const std::vector<String> peers =
                client->GetPeersWithState(PeerSessionDelegate::kAvailable);
            longest = std::max(longest, peers.size());
            hostListed = hostListed && !peers.empty() && peers[0] == host;
            return peers;
        };
        // The burst is read, its ids filling the places left.
        ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] {
            return listed().size() == static_cast<size_t>(most);
        })) << most;
        // Once it is over, they are forgotten and the band stays.
        ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return listed().size() == 1; }))
            << most;
        EXPECT_TRUE(hostListed) << most;
        EXPECT_EQ(static_cast<size_t>(most), longest);
        EXPECT_EQ(static_cast<size_t>(most), joiner.available.size());
        EXPECT_TRUE(joiner.available[0] == host);
        EXPECT_EQ(static_cast<size_t>(most - 1), joiner.unavailable.size());
    }
}

// While more announcements come than a pump reads, silence is no sign that a band went (its
// announcements may have been dropped unread): nobody listed is forgotten until the joiner
// reads its socket to the end again, and then after the expiry.
TEST(SocketPeerMedium, AFloodForgetsNobodyListedUntilItIsReadToTheEnd) {
    constexpr int32_t kStepMs = 100;
    int32_t now = 0;
    SocketPeerMedium::Config config = TestConfig("burst-flood");
    config.clock = [&] { return now; };
    config.discoveryDatagramsPerPump = 8;
    config.maxFoundPeers = 4;
    config.maxFoundPerSource = 4; // the bands and the flood come from one socket
    config.expiryMs = 1000;
    SocketPeerMedium medium(config);
    Recorder joiner;
    std::unique_ptr<PeerSession> client(
        medium.CreateSession(kSession, u"Join", PeerSession::kClient, joiner));
    ASSERT_TRUE(client);
    joiner.session = client.get();
    client->SetAvailable(true);
    test::AnnouncementBurst burst = BurstAt(config);
    // Four bands announce once and fall silent; then a flood of new ids, 12 a step.
    burst.Send(4);
    // A pump may read fewer than its datagrams when its time runs out first (a slow machine):
    // pumps at the same moment until the four are listed.
    for (int tries = 0; tries < 500 && joiner.available.size() < 4; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        medium.Poll();
    }
    ASSERT_EQ(4u, joiner.available.size());
    for (int step = 0; step < 30; ++step) { // three times the expiry
        burst.Send(12);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        now += kStepMs;
        medium.Poll();
    }
    EXPECT_EQ(4u, client->GetPeersWithState(PeerSessionDelegate::kAvailable).size());
    EXPECT_EQ(4u, joiner.available.size()); // nobody of the flood was listed
    EXPECT_TRUE(joiner.unavailable.empty());
    // The flood stops: what waits is read, and the silent bands go after the expiry.
    for (int step = 0; step < 100 && joiner.unavailable.size() < 4; ++step) {
        now += kStepMs;
        medium.Poll();
    }
    EXPECT_EQ(4u, joiner.unavailable.size());
    EXPECT_EQ(4u, joiner.available.size());
    EXPECT_TRUE(client->GetPeersWithState(PeerSessionDelegate::kAvailable).empty());
}

// A joiner that hides (as it does once linked to its band) forgets the bands it found, each
// reported gone, and reads nothing of what comes meanwhile; shown again, it throws away what
// waited and lists the bands that answer it.
TEST(SocketPeerMedium, AHiddenJoinerReadsNothingAndListsAfreshWhenShownAgain) {
    SocketPeerMedium::Config config = TestConfig("burst-hidden");
    SocketPeerMedium hostMedium(config);
    SocketPeerMedium joinerMedium(config);
    LeadAndJoin band(hostMedium, joinerMedium);
    ASSERT_TRUE(band.server && band.client);
    auto& [leader, joiner, server, client] = band;
    server->SetAvailable(true);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return !joiner.available.empty(); }));
    client->SetAvailable(false);
    joinerMedium.Poll();
    ASSERT_EQ(1u, joiner.unavailable.size());
    EXPECT_TRUE(joiner.unavailable[0] == server->GetPeerId());
    EXPECT_TRUE(client->GetPeersWithState(PeerSessionDelegate::kAvailable).empty());
    test::AnnouncementBurst burst = BurstAt(config);
    burst.Send(50);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        hostMedium.Poll();
        joinerMedium.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(1u, joiner.available.size());
    client->SetAvailable(true);
    ASSERT_TRUE(Pump({&hostMedium, &joinerMedium}, [&] { return joiner.available.size() == 2; }));
    EXPECT_TRUE(joiner.available[1] == server->GetPeerId());
    const auto after = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < after) {
        hostMedium.Poll();
        joinerMedium.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(2u, joiner.available.size());
    for (const String& peer : joiner.available) {
        EXPECT_FALSE(IsBurstId(peer));
    }
}

// One device announcing the same ids again and again from one socket, before a band shows
// itself: the joiner lists no more of them than a source's share (and than the list's bound),
// and the band is listed at its first announcement; when the device's ids fill the list, the
// newest of them makes room for it (reported gone) and stays out while the device goes on.
TEST(SocketPeerMedium, OneSourceAnnouncingSteadyIdsLeavesRoomForABandThatComesAfter) {
    constexpr int32_t kStepMs = 50;
    struct Case {
        int32_t most;  // places on the list
        int32_t share; // places one source may hold
        int ids;       // ids the device announces
    };
    for (const Case c :
         {Case{16, 2, 16}, Case{16, 16, 16}, Case{2, 2, 16}, Case{4, 1, 16}, Case{16, 4, 3}}) {
        const std::string name =
            std::to_string(c.most) + "/" + std::to_string(c.share) + "/" + std::to_string(c.ids);
        int32_t now = 0;
        SocketPeerMedium::Config config = TestConfig("steady");
        config.clock = [&] { return now; };
        config.announceIntervalMs = 500;
        config.maxFoundPeers = c.most;
        config.maxFoundPerSource = c.share;
        SocketPeerMedium hostMedium(config);
        SocketPeerMedium joinerMedium(config);
        LeadAndJoin band(hostMedium, joinerMedium);
        ASSERT_TRUE(band.server && band.client);
        auto& [leader, joiner, server, client] = band;
        test::AnnouncementBurst device = BurstAt(config);
        const auto step = [&] {
            device.SendSteady(c.ids);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            now += kStepMs;
            hostMedium.Poll();
            joinerMedium.Poll();
        };
        const auto listed = [&] {
            return client->GetPeersWithState(PeerSessionDelegate::kAvailable);
        };
        const size_t fakes = static_cast<size_t>(std::min({c.most, c.share, c.ids}));
        for (int i = 0; i < 100 && listed().size() < fakes; ++i) {
            step();
        }
        for (int i = 0; i < 20; ++i) { // a second more: the device's places stay as they are
            step();
        }
        ASSERT_EQ(fakes, listed().size()) << name;
        ASSERT_EQ(fakes, joiner.available.size()) << name;

        server->SetAvailable(true);
        const int32_t shown = now;
        const String host = server->GetPeerId();
        const auto hostListed = [&] {
            const std::vector<String> peers = listed();
            return std::find(peers.begin(), peers.end(), host) != peers.end();
        };
        while (!hostListed() && now - shown < config.announceIntervalMs) {
            step();
        }
        EXPECT_TRUE(hostListed()) << name;
        for (int i = 0; i < 40; ++i) { // two seconds more: nothing moves
            step();
        }
        EXPECT_TRUE(hostListed()) << name;
        const std::vector<String> peers = listed();
        const size_t pushedOut = fakes == static_cast<size_t>(c.most) ? 1 : 0;
        EXPECT_EQ(fakes + 1 - pushedOut, peers.size()) << name;
        EXPECT_EQ(fakes + 1, joiner.available.size()) << name;
        ASSERT_EQ(pushedOut, joiner.unavailable.size()) << name;
        if (pushedOut == 1) {
            // The newest of the device's places went.
            EXPECT_TRUE(joiner.unavailable[0] == joiner.available[fakes - 1]) << name;
        }
        for (const String& peer : peers) {
            EXPECT_TRUE(peer == host || peer.Substring(0, 7) == String(u"steady-")) << name;
        }
    }
}

// A band that speaks from another address than the joiner's is linked to at that address: the
// joiner's stream reaches the band's stream port there and says hello to it.
TEST(SocketPeerMedium, AJoinerLinksToTheAddressABandAnnouncesFrom) {
    const SocketPeerMedium::Config config = TestConfig("far");
    SocketPeerMedium medium(config);
    Recorder joiner;
    std::unique_ptr<PeerSession> client(
        medium.CreateSession(kSession, u"Join", PeerSession::kClient, joiner));
    ASSERT_TRUE(client);
    joiner.session = client.get();
    client->SetAvailable(true);

    // The band at 127.0.0.2: its stream port and its discovery socket.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ASSERT_EQ(1, ::inet_pton(AF_INET, "127.0.0.2", &address.sin_addr));
    socklen_t size = sizeof address;
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), size));
    ASSERT_EQ(0, ::listen(listener, 4));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from = address;
    from.sin_port = 0;
    ASSERT_EQ(0, ::bind(udp, reinterpret_cast<sockaddr*>(&from), sizeof from));
    PeerWire::Announcement a;
    a.tcpPort = ntohs(address.sin_port);
    a.mode = PeerSession::kServer;
    a.realm = config.realm;
    a.sessionId = kSession;
    a.peerId = u"far-band";
    a.displayName = u"Far";
    const std::vector<uint8_t> bytes = PeerWire::EncodeAnnouncement(a);
    const auto announce = [&] {
        for (int32_t i = 0; i < config.discoveryPortCount; ++i) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(config.discoveryPort + i));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
        }
    };
    ASSERT_TRUE(Pump({&medium}, [&] {
        announce();
        return !joiner.available.empty();
    }));
    EXPECT_TRUE(joiner.available[0] == String(u"far-band"));

    client->Connect(u"far-band", 15);
    int stream = -1;
    ASSERT_TRUE(Pump({&medium}, [&] {
        stream = ::accept(listener, nullptr, nullptr);
        return stream >= 0 || !joiner.failures.empty();
    }));
    ASSERT_GE(stream, 0) << joiner.failures[0];
    PeerFrameReader reader;
    std::vector<PeerFrameReader::Frame> frames;
    ASSERT_TRUE(Pump({&medium}, [&] {
        uint8_t buffer[512];
        const ssize_t n = ::recv(stream, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            reader.Feed(buffer, static_cast<size_t>(n), frames);
        }
        return !frames.empty();
    }));
    PeerWire::Hello hello;
    ASSERT_EQ(PeerWire::kHello, frames[0].type);
    ASSERT_TRUE(PeerWire::DecodeHello(frames[0].payload.data(), frames[0].payload.size(), hello));
    EXPECT_TRUE(hello.toPeer == String(u"far-band"));
    EXPECT_TRUE(hello.fromPeer == client->GetPeerId());
    ::close(stream);
    ::close(udp);
    ::close(listener);
}
