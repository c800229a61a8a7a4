// A band of four processes over the socket medium on 127.0.0.1: the test process leads,
// three forked processes join. They find each other by UDP discovery, link by TCP, take
// slots 1 to 3 with every name known everywhere, and the version-2 start synchronisation
// reaches every process. Each joiner reports through its exit status. Another device that
// claims the host's name cannot take the host's place in a joiner's list.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/BaseController.h"
#include "online/TWNetworkGameStateImpl.h"
#include "services/IPhoneBluetoothConnection.h"
#include "services/SocketPeerMedium.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HostilePeers.h"

namespace {

constexpr int32_t kNoticeNetworkError = 57;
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
    int32_t OnMsg(Component*, int32_t id, int32_t) override {
        seen.push_back(id);
        return 0;
    }
    bool Saw(int32_t id) const { return std::find(seen.begin(), seen.end(), id) != seen.end(); }
    std::vector<int32_t> seen;
};

// One device: its socket medium and its band.
class Node {
public:
    Node(int index, const String& realm, int32_t port) : mMedium(Config(index, realm, port)) {
        TWNetworkGameStateImpl::Environment environment;
        environment.clock = SteadyMs;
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

} // namespace
