// A band of four processes over the socket medium on 127.0.0.1: the test process leads,
// three forked processes join. They find each other by UDP discovery, link by TCP, take
// slots 1 to 3 with every name known everywhere, and the version-2 start synchronisation
// reaches every process. Each joiner reports through its exit status. Another device that
// claims the host's name cannot take the host's place in a joiner's list. A device let in that
// never sends its player holds its slot for a bounded time only, shown and counted nowhere, and
// gives it up to a joiner that needs it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/BaseController.h"
#include "online/TWNetworkGameStateImpl.h"
#include "services/IPhoneBluetoothConnection.h"
#include "services/SocketPeerMedium.h"
#include "songs/TWTypes.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HostilePeers.h"

namespace {

constexpr int32_t kNoticeNetworkError = 57;
constexpr int32_t kNoticePlayerLeft = 59;
constexpr int32_t kNoticeStartV2 = 93;
constexpr int kDevices = 4;
const char* const kNames[kDevices] = {"Lead", "Bass", "Drum", "Keys"};

int32_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<int32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class Screen : public BaseController {
public:
    int32_t OnMsg(Component*, int32_t id, int32_t parameter) override {
        seen.push_back(id);
        parameters.push_back(parameter);
        return 0;
    }
    bool Saw(int32_t id) const { return std::find(seen.begin(), seen.end(), id) != seen.end(); }
    bool Saw(int32_t id, int32_t parameter) const {
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i] == id && parameters[i] == parameter) {
                return true;
            }
        }
        return false;
    }
    std::vector<int32_t> seen;
    std::vector<int32_t> parameters;
};

// One device: its socket medium and its band.
class Node {
public:
    // bandClock: the band's clock (empty: the steady clock); the link's is the steady clock.
    Node(int index, const String& realm, int32_t port, std::function<int32_t()> bandClock = {})
        : mMedium(Config(index, realm, port)) {
        TWNetworkGameStateImpl::Environment environment;
        environment.clock = bandClock ? std::move(bandClock) : SteadyMs;
        const String name = test::Latin1(kNames[index]);
        environment.deviceName = [name] { return name; };
        environment.medium = &mMedium;
        mBand = std::make_unique<TWNetworkGameStateImpl>(environment);
        mBand->SetController(&mScreen);
    }
    ~Node() { mBand.reset(); }

    TWNetworkGameStateImpl& Band() { return *mBand; }
    Screen& Notices() { return mScreen; }
    void Poll() { mMedium.Poll(); }

    // Every slot is taken and names one of the four devices, each once (slots 1 to 3 go
    // in the order the joiners happened to connect).
    bool KnowsEveryName() const {
        std::vector<std::string> names;
        for (int p = 0; p < kDevices; ++p) {
            const String name = mBand->GetDeviceName(p);
            names.push_back(test::Bytes(name));
        }
        std::vector<std::string> expected(kNames, kNames + kDevices);
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        return names == expected && mBand->GetDeviceName(0) == test::Latin1(kNames[0]);
    }

private:
    static SocketPeerMedium::Config Config(int index, const String& realm, int32_t port) {
        SocketPeerMedium::Config config;
        config.realm = realm;
        config.discoveryPort = port;
        config.announceIntervalMs = 100;
        config.clock = SteadyMs;
        config.uniqueId = test::Latin1("device-" + std::to_string(index) + "-0123456789");
        config.deviceName = test::Latin1(kNames[index]);
        return config;
    }

    SocketPeerMedium mMedium;
    Screen mScreen;
    std::unique_ptr<TWNetworkGameStateImpl> mBand;
};

// A joiner's whole life; the exit status says how far it got (0: started with the band).
[[noreturn]] void RunJoiner(int index, const String& realm, int32_t port) {
    int status = 1;
    {
        Node node(index, realm, port);
        TWNetworkGameStateImpl& band = node.Band();
        band.StartPeerSearching(1, false);
        bool asked = false;
        bool ready = false;
        size_t errors = 0;
        const int32_t deadline = SteadyMs() + 30000;
        while (SteadyMs() < deadline) {
            node.Poll();
            const size_t seenErrors = static_cast<size_t>(std::count(
                node.Notices().seen.begin(), node.Notices().seen.end(), kNoticeNetworkError));
            if (seenErrors != errors && band.GetPlayerIdLocal() < 0) {
                errors = seenErrors; // an attempt failed: search again
                asked = false;
                band.StartPeerSearching(1, false);
            }
            String ids[4];
            if (!asked && band.GetPeerCandidateIds(ids, 4) > 0) {
                band.ConnectPeer(1, ids[0]);
                asked = true;
            }
            if (!ready && band.GetPlayerCount() == kDevices && band.GetPlayerIdLocal() > 0 &&
                node.KnowsEveryName()) {
                band.CheckNetworkStatusUpdate();
                band.OnGameStartReadyLocal();
                ready = true;
            }
            if (node.Notices().Saw(kNoticeStartV2)) {
                status = band.GetPlayerIdLocal() > 0 && node.KnowsEveryName() ? 0 : 2;
                // Stay a moment so the leader's last messages are not cut by the exit.
                const int32_t linger = SteadyMs() + 200;
                while (SteadyMs() < linger) {
                    node.Poll();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    _exit(status);
}

TEST(SocketBand, FourProcessesFormABandAndStartTogether) {
    const String realm = test::Latin1("band-" + std::to_string(::getpid()));
    const int32_t port = 30000 + static_cast<int32_t>((::getpid() + 977) % 2000) * 16;

    std::vector<pid_t> children;
    for (int index = 1; index < kDevices; ++index) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            RunJoiner(index, realm, port);
        }
        children.push_back(pid);
    }

    Node leader(0, realm, port);
    TWNetworkGameStateImpl& band = leader.Band();
    band.InitializeServer();
    band.StartPeerSearching(1, true);
    bool ready = false;
    int32_t last = SteadyMs();
    std::vector<int> statuses;
    const bool done = test::PumpUntil(
        [&] {
            leader.Poll();
            if (!ready && band.GetPlayerCount() == kDevices) {
                band.CheckNetworkStatusUpdate();
                band.OnGameStartReadyLocal();
                ready = true;
            }
            const int32_t now = SteadyMs();
            band.OnGameStartTime(now - last);
            last = now;
            for (pid_t& child : children) {
                int status = 0;
                if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
                    child = 0;
                }
            }
            return statuses.size() == children.size();
        },
        40000);
    for (pid_t child : children) {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(std::vector<int>(kDevices - 1, 0), statuses);
    EXPECT_TRUE(leader.Notices().Saw(kNoticeStartV2));
    EXPECT_TRUE(leader.KnowsEveryName());
    EXPECT_EQ(0, band.GetPlayerIdLocal());
}

// Another device claims the host's display name under a peer id of its own once the joiner
// has heard the host: the joiner still lists the name once, with the host's id, and joining it
// reaches the real host; the impostor never hears a hello.
TEST(SocketBand, AnImpostorUnderTheHostsNameDoesNotTakeItsPlace) {
    const String realm = test::Latin1("impostor-" + std::to_string(::getpid()));
    const int32_t port = 30000 + static_cast<int32_t>((::getpid() + 1531) % 2000) * 16;
    test::ImpostorPeer::Config config;
    config.discoveryPort = port;
    config.realm = realm;
    config.sessionId = String(IPhoneBluetoothConnection::kSessionId);
    config.announceIntervalMs = 100;
    test::ImpostorPeer impostor(config);
    ASSERT_TRUE(impostor.IsOpen());
    Node leader(0, realm, port);
    Node joiner(1, realm, port);
    leader.Band().InitializeServer();
    leader.Band().StartPeerSearching(1, true);
    joiner.Band().StartPeerSearching(1, false);

    test::HeardServer heard;
    bool heardHost = false;
    ASSERT_TRUE(test::PumpUntil([&] {
        leader.Poll();
        joiner.Poll();
        heardHost = heardHost || impostor.Hear(heard);
        return heardHost && joiner.Band().GetPeerCandidateCount() == 1;
    }));
    String host;
    ASSERT_EQ(joiner.Band().GetPeerCandidateIds(&host, 1), 1);

    impostor.Claim(heard.announcement.displayName);
    const auto step = [&] {
        leader.Poll();
        joiner.Poll();
        impostor.Service(SteadyMs());
    };
    // The joiner's session hears both under the one name.
    ASSERT_TRUE(test::PumpUntil([&] {
        step();
        return joiner.Band().GetPeerCandidateCount() == 2;
    }));
    String ids[4];
    ASSERT_EQ(joiner.Band().GetPeerCandidateIds(ids, 4), 1);
    EXPECT_TRUE(ids[0] == host);
    EXPECT_EQ(test::Bytes(joiner.Band().GetPeerCandidateDeviceName(ids[0])), "Lead");

    joiner.Band().ConnectPeer(1, ids[0]);
    ASSERT_TRUE(test::PumpUntil([&] {
        step();
        return joiner.Band().GetPlayerIdLocal() == 1 && leader.Band().GetPlayerCount() == 2;
    }));
    EXPECT_EQ(test::Bytes(joiner.Band().GetDeviceName(0)), "Lead");
    EXPECT_FALSE(joiner.Notices().Saw(kNoticeNetworkError));
    EXPECT_EQ(impostor.GetHellosHeard(), 0);
}

// A device let into the host's lobby that never becomes a player: it links with a valid hello
// (the session id and the host's peer id heard in its announcement) and is welcomed, but never
// sends its player. Its descriptor (blocking) once welcomed, -1 when that failed; the host is
// polled meanwhile.
int LinkLurker(Node& host, const String& realm, int32_t port) {
    test::ImpostorPeer::Config config;
    config.discoveryPort = port;
    config.realm = realm;
    config.sessionId = String(IPhoneBluetoothConnection::kSessionId);
    test::ImpostorPeer ears(config);
    test::HeardServer heard;
    if (!ears.IsOpen() || !test::PumpUntil([&] {
            host.Poll();
            return ears.Hear(heard);
        })) {
        return -1;
    }
    std::atomic<int> fd{-2};
    std::thread link([&] {
        fd = test::LinkAsMember(heard.announcement.tcpPort, config.sessionId,
                                heard.announcement.peerId, String(u"lurker"));
    });
    test::PumpUntil([&] {
        host.Poll();
        return fd != -2;
    });
    link.join();
    return fd;
}

// Whether the other side has closed the stream: what came is read without waiting, up to
// its end.
bool StreamEnded(int fd) {
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            continue;
        }
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
}

// The lurker holds a slot on the host, shown and counted nowhere and holding the start back,
// until the member bound has run from its welcome: then its link is dropped and its slot
// freed, and nobody is told that a player left.
TEST(SocketBand, ADeviceThatNeverSendsItsPlayerIsDroppedAtTheMemberBound) {
    constexpr int32_t kBound = TWNetworkGameStateImpl::kMemberWaitMs;
    struct Case {
        int32_t waitedMs;
        bool dropped;
    };
    int round = 0;
    for (const Case c : {Case{0, false}, Case{kBound - 1, false}, Case{kBound, true}}) {
        const String realm =
            test::Latin1("lurker-" + std::to_string(::getpid()) + "-" + std::to_string(round++));
        const int32_t port = 30000 + static_cast<int32_t>((::getpid() + 433) % 2000) * 16;
        int32_t bandNow = 100000;
        Node host(0, realm, port, [&] { return bandNow; });
        TWNetworkGameStateImpl& band = host.Band();
        band.InitializeServer();
        band.StartPeerSearching(1, true);
        const int fd = LinkLurker(host, realm, port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(test::PumpUntil([&] {
            host.Poll();
            return band.Exists(1);
        }));
        EXPECT_FALSE(band.IsMember(1));
        EXPECT_TRUE(band.IsMember(0));
        EXPECT_EQ(1, band.GetPlayerCount());
        band.CheckNetworkStatusUpdate();
        EXPECT_FALSE(band.IsNetworkFullyConnected());

        bandNow += c.waitedMs;
        band.PlayerRemoveDisconnected();
        // The host decides there and then: a dropped link's stream ends, however slowly the
        // machine runs; a kept one is still open after as many of the host's pumps.
        if (c.dropped) {
            EXPECT_TRUE(test::PumpUntil([&] {
                host.Poll();
                return StreamEnded(fd);
            })) << c.waitedMs;
        } else {
            for (int i = 0; i < 20; ++i) {
                host.Poll();
            }
            EXPECT_FALSE(StreamEnded(fd)) << c.waitedMs;
        }
        EXPECT_EQ(c.dropped, !band.Exists(1)) << c.waitedMs;
        EXPECT_EQ(1, band.GetPlayerCount()) << c.waitedMs;
        EXPECT_FALSE(host.Notices().Saw(kNoticePlayerLeft)) << c.waitedMs;
        ::close(fd);
    }
}

// A lurker holds a place and two joiners take the others: the host can start the three (the
// lurker holds nothing back). A third joiner takes the lurker's place, the lurker's link is
// closed, and the four are named everywhere; nobody is told the band is full, nor that a
// player left. A third joiner that comes while the lurker may still send its player (it was
// taken in less than the answer time before) waits for the place instead of being turned
// away, and takes it once that time has passed. The lurker linking again at once, beside four
// members, is turned away.
TEST(SocketBand, ANewcomerTakesThePlaceOfADeviceThatNeverSentItsPlayer) {
    struct Case {
        int32_t lurkerWaitedMs; // on the host's clock when the third joiner comes
        bool placedAtOnce;
    };
    constexpr int32_t kAnswer = TWNetworkGameStateImpl::kMemberAnswerMs;
    int round = 0;
    for (const Case c : {Case{kAnswer, true}, Case{kAnswer - 1, false}}) {
        SCOPED_TRACE(c.lurkerWaitedMs);
        const String realm =
            test::Latin1("place-" + std::to_string(::getpid()) + "-" + std::to_string(round++));
        const int32_t port = 30000 + static_cast<int32_t>((::getpid() + 1777) % 2000) * 16;
        int32_t bandNow = 100000;
        Node host(0, realm, port, [&] { return bandNow; });
        host.Band().InitializeServer();
        host.Band().StartPeerSearching(1, true);
        const int lurker = LinkLurker(host, realm, port);
        ASSERT_GE(lurker, 0);
        std::vector<std::unique_ptr<Node>> joiners;
        for (int index = 1; index < kDevices; ++index) {
            joiners.push_back(std::make_unique<Node>(index, realm, port));
        }
        const auto step = [&] {
            host.Poll();
            for (auto& j : joiners) {
                j->Poll();
            }
        };
        const auto join = [&](Node& joiner) {
            joiner.Band().StartPeerSearching(1, false);
            String id;
            const bool found = test::PumpUntil([&] {
                step();
                return joiner.Band().GetPeerCandidateIds(&id, 1) == 1;
            });
            if (found) {
                joiner.Band().ConnectPeer(1, id);
            }
            return found;
        };
        const auto settle = [&](int ms) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < until) {
                step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        // Every device reports its links, again and again as the lobbies do (a joiner that has
        // not yet heard of a member when it reports says so); true once the host has heard
        // them all agree.
        const auto reportLinks = [&] {
            int steps = 0;
            return test::PumpUntil([&] {
                if (steps++ % 20 == 0) {
                    host.Band().CheckNetworkStatusUpdate();
                    for (auto& j : joiners) {
                        j->Band().CheckNetworkStatusUpdate();
                    }
                }
                step();
                return host.Band().IsNetworkFullyConnected();
            });
        };
        for (int j = 0; j < 2; ++j) {
            ASSERT_TRUE(join(*joiners[static_cast<size_t>(j)]));
            ASSERT_TRUE(test::PumpUntil([&] {
                step();
                return host.Band().GetPlayerCount() == j + 2;
            }));
        }
        ASSERT_TRUE(host.Band().Exists(1));
        EXPECT_FALSE(host.Band().IsMember(1));
        EXPECT_TRUE(reportLinks());

        bandNow += c.lurkerWaitedMs;
        Node& third = *joiners[2];
        ASSERT_TRUE(join(third));
        if (!c.placedAtOnce) {
            // Its link to the host is up: it waits there, neither placed nor turned away.
            ASSERT_TRUE(test::PumpUntil([&] {
                step();
                return third.Band().GetConnectionCount() > 0;
            }));
            settle(300);
            EXPECT_FALSE(third.Notices().Saw(kNoticeNetworkError));
            EXPECT_EQ(-1, third.Band().GetPlayerIdLocal());
            EXPECT_FALSE(StreamEnded(lurker));
            bandNow += 1;
            host.Band().PlayerRemoveDisconnected(); // the lobby's tick
        }
        ASSERT_TRUE(test::PumpUntil([&] {
            step();
            return host.Band().GetPlayerCount() == kDevices && host.KnowsEveryName();
        }));
        EXPECT_EQ(1, third.Band().GetPlayerIdLocal());
        ASSERT_TRUE(test::PumpUntil([&] {
            step();
            return StreamEnded(lurker);
        }));
        for (auto& j : joiners) {
            ASSERT_TRUE(test::PumpUntil([&] {
                step();
                return j->KnowsEveryName();
            }));
        }
        EXPECT_TRUE(reportLinks());

        // Linking again at once, beside four members, the lurker is turned away.
        const int again = LinkLurker(host, realm, port);
        if (again >= 0) {
            ASSERT_TRUE(test::PumpUntil([&] {
                step();
                return StreamEnded(again);
            }));
            ::close(again);
        }
        settle(100);
        EXPECT_EQ(kDevices, host.Band().GetPlayerCount());
        for (Node* node : {&host, joiners[0].get(), joiners[1].get(), &third}) {
            EXPECT_FALSE(node->Notices().Saw(kNoticeNetworkError));
            EXPECT_FALSE(node->Notices().Saw(kNoticePlayerLeft));
        }
        ::close(lurker);
    }
}

} // namespace
