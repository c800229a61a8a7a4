// Local bands of the real program: several headless processes on this machine find each
// other over loopback (UDP discovery, TCP links); each is taken into the band by --band host
// or --band join (the band menu, then the host's lobby or the list of bands and its first
// band), which also reports every screen that comes ("band scene <id>"). Four form a band
// and the host starts it by itself: every device shows the song list; a host alone cannot
// start; a joiner whose host quits is back on the list of bands, told that the connection was
// lost. Driven by a live script on
// its standard input, a band picks a song, instruments and difficulties by taps and plays the
// song to its end, each device's presses sent ahead as steps keyed on its song time; every device
// then shows the band's passed results, with a hostile process beside them all along (another
// device claiming the host's name under an id of its own, and 64 idle streams kept open to the
// host's stream port). A joiner whose host is killed in the middle of a song is back on the
// list of bands and told that the connection was lost. A process is ended (its last frame kept
// in the build's artefacts folder) once the others have shown what it waits for, so no process
// leaves a band before the others have been seen in it.
//
// Members that flood or fall silent: a device that links to the host's lobby and streams
// small frames as fast as the host reads them, and in the middle of a song a stopped joiner's
// own link doing the same, are each closed within about a second, the host's ticks and memory
// staying bounded (how long its ticks take is measured by bench/BandTicks_bench), and the others
// reach the band's results; joiners stopped in the middle of a song (one left silent, one still
// sending but never reading) are lost after the links' silence bound and the others reach the
// band's results, the lost ones told that the connection was lost once they run again; the others
// are told on their results who left; a host stopped in the middle of a song is lost to every
// joiner, each told that the connection was lost.
//
// Devices against discovery: a burst of announcements, a device announcing sixteen bands, one
// that links again at once, and one repeating the host's own id many times a second keep no
// joiner from the band.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "application/Application.h"
#include "bench/FrameTimesTable.h"
#include "content/Look.h"
#include "services/IPhoneBluetoothConnection.h"
#include "services/PeerWire.h"
#include "songs/TWTypes.h"
#include "tests/support/BandRoad.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HostilePeers.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;
using namespace test::band_road;

// The longest tick of a program in its main thread's CPU time while a link streams at it or a
// burst of announcements comes: a program that reads a stream to its end spends seconds in one
// tick; one that reads a bounded share a tick takes some milliseconds (10-26 alone, up to 42 at
// a load of 10 on 8 cores, whose shared caches lengthen the CPU time of every tick), far below
// this on any machine under any load. How close those ticks keep to a frame's 16 ms depends on
// the machine and its load: bench/BandTicks_bench measures it.
constexpr double kRunawayTickMs = 500;
// The most the host's memory may grow while a link streams at it.
constexpr long kStreamMemoryKb = 4 * 1024;
// A press counts as played when it runs from this far ahead of its gem to this far behind it
// (inside the game's window of 150 ms either side).
constexpr int32_t kEarlyMs = 110;
constexpr int32_t kLateMs = 130;
// A press's finger goes down at the first frame whose song time has reached this much before its
// gem, up to a frame's step later: inside the window however fast the program runs, up to frame
// steps of kLeadMs + kLateMs.
constexpr int32_t kLeadMs = 60;

using test::Count;
using test::Near;

// The lobby: the name panels' colour bars at the left.
bool IsLobby(const Image& image) {
    return Near(image.At(18, 100), look::kLane[0], 10) &&
           Near(image.At(18, 160), look::kLane[1], 10);
}

// The song list: the sorter bar's caption in the accent's hue (dimmed on a joiner, whose list
// waits under the "the host picks the song" popup).
bool IsSongList(const Image& image) {
    return Count(image, 100, 40, 220, 70,
                 [](const uint8_t* p) { return p[0] > p[2] + 40 && p[1] > p[2] + 20; }) > 30;
}

using test::BandPress;
using test::ChartPresses;

// The band's results of a passed song: the title panel in the plain panel's blue-grey (a
// failed band's is the warning red), then four player panels, lighter than the background,
// two by two in instrument order, each with its instrument's colour square and its hit
// percentage in the accent colour under it. Hue ratios, not exact colours: the last frame may
// still be in the screen's fade, or dimmed under a popup at the bottom (an achievement).
bool IsPassedBandResults(const Image& image) {
    auto above = [](int a, int b, float ratio) { return a > b * ratio; };
    const uint8_t* title = image.At(160, 90);
    const uint8_t* background = image.At(160, 200);
    if (!above(title[2], title[0], 1.3f)) {
        return false;
    }
    const std::function<bool(const uint8_t*)> square[4] = {
        [&](const uint8_t* p) { return above(p[1], p[0], 1.8f) && above(p[1], p[2], 1.6f); },
        [&](const uint8_t* p) { return above(p[0], p[1], 2.5f) && above(p[0], p[2], 2.5f); },
        [&](const uint8_t* p) { return above(p[0], p[2], 2.5f) && above(p[1], p[2], 2.5f); },
        [&](const uint8_t* p) { return above(p[2], p[0], 2.5f) && above(p[2], p[1], 1.5f); }};
    for (int slot = 0; slot < 4; ++slot) {
        const int x0 = slot % 2 == 0 ? 4 : 164;
        const int y0 = slot < 2 ? 160 : 270;
        const bool accent =
            Count(image, x0 + 5, y0 + 38, x0 + 70, y0 + 54, [&](const uint8_t* p) {
                return p[0] > 60 && above(p[0], p[2], 2.0f) && above(p[1], p[2], 1.6f);
            }) > 20;
        if (!above(image.At(x0 + 76, y0 + 40)[2], background[2], 1.4f) ||
            !square[slot](image.At(x0 + 17, y0 + 18)) || !accent) {
            return false;
        }
    }
    return true;
}

// The band's results of a failed song: the title panel in the warning red, the player panels
// of the band's `members` (the first slots in instrument order) with their instruments' squares
// and no hit percentage.
bool IsFailedBandResults(const Image& image, int members = 4) {
    const uint8_t* title = image.At(160, 90);
    if (title[0] < title[2] * 1.5f) {
        return false;
    }
    for (int slot = 0; slot < members; ++slot) {
        const int x0 = slot % 2 == 0 ? 4 : 164;
        const int y0 = slot < 2 ? 160 : 270;
        const uint8_t* square = image.At(x0 + 17, y0 + 18);
        const int brightest = std::max({square[0], square[1], square[2]});
        const int accent = Count(image, x0 + 5, y0 + 38, x0 + 70, y0 + 54,
                                 [](const uint8_t* p) { return p[0] > 60 && p[0] > p[2] * 2.0f; });
        if (brightest < 150 || accent > 0) {
            return false;
        }
    }
    return true;
}

// A screen (the list of bands, by the screen reported) under a message popup of the warning
// kind: its title still seen at the top, the popup's dark red ground across the bottom.
bool IsUnderAWarningPopup(const Image& image) {
    const int ground = Count(image, 20, 400, 300, 470,
                             [](const uint8_t* p) { return p[0] < 120 && p[0] > p[2] + 20; });
    const int title = Count(image, 14, 20, 190, 45, [](const uint8_t* p) {
        return std::max({p[0], p[1], p[2]}) > 60;
    });
    return ground > 280 * 70 * 3 / 4 && title > 300;
}

// The hostile process that runs beside a band: it takes a discovery port of the band's range,
// waits for the host's first announcement, then opens 64 idle streams to the host's stream
// port (each opened again when the host closes it) and announces itself under the host's
// display name with a peer id of its own, welcoming any hello. It runs until it is killed,
// or its parent dies. Every half second it writes to `report` how many of its streams the host
// has closed so far and how many hellos its impostor has heard ("<closed> <hellos>\n").
[[noreturn]] void RunHostilePeers(const std::string& realm, int port, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    test::ImpostorPeer::Config config;
    config.discoveryPort = port;
    config.realm = test::Latin1(realm);
    config.sessionId = String(IPhoneBluetoothConnection::kSessionId);
    config.peerId = test::Latin1("impostor-" + std::to_string(::getpid()));
    test::ImpostorPeer impostor(config);
    test::HeardServer heard;
    while (!impostor.Hear(heard)) {
        ::usleep(2000);
    }
    test::IdleStreamFlood flood(heard.announcement.tcpPort, 64);
    impostor.Claim(heard.announcement.displayName);
    int32_t nextReport = 0;
    for (;;) {
        flood.Wait(5);
        flood.Service();
        const auto now =
            static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
        impostor.Service(now);
        if (now - nextReport >= 0) {
            const std::string line = std::to_string(flood.GetClosedCount()) + " " +
                                     std::to_string(impostor.GetHellosHeard()) + "\n";
            if (::write(report, line.data(), line.size()) < 0) {
                ::_exit(1);
            }
            nextReport = now + 500;
        }
    }
}

// The descriptors of a process that are sockets, by the socket's inode.
std::map<unsigned long, int> SocketsOf(pid_t pid) {
    std::map<unsigned long, int> sockets;
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        const std::string target = fs::read_symlink(entry.path(), unreadable).string();
        unsigned long inode = 0;
        if (!unreadable && std::sscanf(target.c_str(), "socket:[%lu]", &inode) == 1) {
            sockets[inode] = std::atoi(entry.path().filename().c_str());
        }
    }
    return sockets;
}

// One line of the system's table of IPv4 TCP sockets.
struct TcpSocket {
    unsigned remotePort = 0;
    unsigned localPort = 0;
    unsigned state = 0; // 1 established, 10 listening
    unsigned long inode = 0;
};

std::vector<TcpSocket> TcpSockets() {
    std::vector<TcpSocket> sockets;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        TcpSocket s;
        if (std::sscanf(line.c_str(), " %*d: %*x:%x %*x:%x %x %*x:%*x %*x:%*x %*x %*u %*u %lu",
                        &s.localPort, &s.remotePort, &s.state, &s.inode) == 4) {
            sockets.push_back(s);
        }
    }
    return sockets;
}

// The link a band member holds open to its host, as a descriptor of this process that shares
// the member's own socket (taken with pidfd_getfd), so that what is written on it the host reads
// from that member's link as if the member had sent it. The link: the member's one established
// TCP stream to a port the host listens on. -1, with the reason, when it cannot be had.
int TakeLinkToHost(pid_t member, pid_t host, std::string& why) {
    const std::vector<TcpSocket> table = TcpSockets();
    const std::map<unsigned long, int> hostSockets = SocketsOf(host);
    const std::map<unsigned long, int> memberSockets = SocketsOf(member);
    std::vector<unsigned> listening;
    for (const TcpSocket& s : table) {
        if (s.state == 10 && hostSockets.count(s.inode) != 0) {
            listening.push_back(s.localPort);
        }
    }
    std::vector<int> links;
    for (const TcpSocket& s : table) {
        if (s.state == 1 && memberSockets.count(s.inode) != 0 &&
            std::find(listening.begin(), listening.end(), s.remotePort) != listening.end()) {
            links.push_back(memberSockets.at(s.inode));
        }
    }
    if (links.size() != 1) {
        why = std::to_string(links.size()) + " streams from the member to the host";
        return -1;
    }
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, member, 0));
    const int link =
        process < 0 ? -1 : static_cast<int>(::syscall(SYS_pidfd_getfd, process, links[0], 0));
    if (link < 0) {
        why = std::string("the member's socket cannot be had: ") + std::strerror(errno);
    }
    if (process >= 0) {
        ::close(process);
    }
    return link;
}

// Writes `bytes` on the link a band member holds open to its host (TakeLinkToHost). Each of the
// member's own sends goes out whole, so the bytes come between two of its frames. False, with
// the reason, when the link cannot be had.
bool WriteOnLinkToHost(pid_t member, pid_t host, const std::vector<uint8_t>& bytes,
                       std::string& why) {
    const int link = TakeLinkToHost(member, host, why);
    if (link < 0) {
        return false;
    }
    const ssize_t sent = ::send(link, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::close(link);
    if (sent != static_cast<ssize_t>(bytes.size())) {
        why = "the bytes were not sent whole";
        return false;
    }
    return true;
}

// What a process's memory holds, in kB, by a field of its status ("VmHWM": the most it ever
// held); -1 when it cannot be read.
long MemoryKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string name = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name, 0) == 0) {
            return std::strtol(line.c_str() + name.size(), nullptr, 10);
        }
    }
    return -1;
}

// The smallest data frames a member could stream: 8 bytes, each the game's keep-alive message
// (a zero byte, which changes nothing where it arrives).
std::vector<uint8_t> SmallFrame() {
    const std::vector<uint8_t> keepAlives(8, 0);
    return PeerWire::EncodeFrame(PeerWire::kData, keepAlives.data(), keepAlives.size());
}

void Tell(int report, const std::string& line) {
    if (::write(report, line.data(), line.size()) < 0) {
        ::_exit(1);
    }
}

// Waits for the first host of the realm to announce itself: what it announced.
test::HeardServer HearFirstHost(const std::string& realm, int port) {
    test::ImpostorPeer::Config config;
    config.discoveryPort = port;
    config.realm = test::Latin1(realm);
    config.sessionId = String(IPhoneBluetoothConnection::kSessionId);
    test::ImpostorPeer listener(config);
    test::HeardServer heard;
    while (!listener.Hear(heard)) {
        ::usleep(2000);
    }
    return heard;
}

// Waits for the first host of the realm to announce itself, then links to it as a member
// would (a valid hello under `name` and this process's id); the link, or -1 when refused.
int LinkAsMemberOfHeardHost(const std::string& realm, int port, const std::string& name) {
    const test::HeardServer heard = HearFirstHost(realm, port);
    return test::LinkAsMember(
        heard.announcement.tcpPort, String(IPhoneBluetoothConnection::kSessionId),
        heard.announcement.peerId, test::Latin1(name + "-" + std::to_string(::getpid())));
}

// A device that is no member of the band streams small frames at its host: from a discovery
// port of the band's range it hears the host's announcement, links to the host's stream port
// as a member would (the session's id, the host's peer id), says "linked" (or "refused") on
// `report` and waits for a byte on `go`; then it streams SmallFrame as fast as the host takes
// it until the host closes the link, and says "closed <bytes written>".
[[noreturn]] void RunLobbyStreamer(const std::string& realm, int port, int go, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int link = LinkAsMemberOfHeardHost(realm, port, "streamer");
    Tell(report, link >= 0 ? "linked\n" : "refused\n");
    char byte = 0;
    if (link < 0 || ::read(go, &byte, 1) != 1) {
        ::_exit(1);
    }
    const int64_t written = test::StreamFrames(link, SmallFrame());
    Tell(report, "closed " + std::to_string(written) + "\n");
    ::_exit(0);
}

// A device let into the host's lobby that never becomes a player: it links as a member would
// (a valid hello), reads all it is sent and answers with true keep-alives (the bytes it has
// read), but never sends its player. Says "linked" once welcomed (or "refused"), and "closed
// <ms>" when the host closes its link, the time since its welcome.
[[noreturn]] void RunLurker(const std::string& realm, int port, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int link = LinkAsMemberOfHeardHost(realm, port, "lurker");
    Tell(report, link >= 0 ? "linked\n" : "refused\n");
    if (link < 0) {
        ::_exit(1);
    }
    const auto welcomed = std::chrono::steady_clock::now();
    auto nextKeepAlive = welcomed;
    uint64_t read = 0;
    char buffer[4096];
    for (;;) {
        pollfd p{link, POLLIN, 0};
        ::poll(&p, 1, 100);
        const ssize_t n = ::recv(link, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            break;
        }
        read += n > 0 ? static_cast<uint64_t>(n) : 0;
        if (std::chrono::steady_clock::now() >= nextKeepAlive) {
            const std::vector<uint8_t> count = PeerWire::EncodeKeepAlive(read);
            const std::vector<uint8_t> frame =
                PeerWire::EncodeFrame(PeerWire::kKeepAlive, count.data(), count.size());
            if (::send(link, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) {
                break;
            }
            nextKeepAlive += std::chrono::milliseconds(500);
        }
    }
    const auto held = std::chrono::steady_clock::now() - welcomed;
    Tell(report,
         "closed " +
             std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(held).count()) +
             "\n");
    ::_exit(0);
}

// A device that never becomes a player and links to the host's lobby again whenever its link
// is closed: it hears the host's announcement once, then links as a member would (a valid hello,
// one peer id throughout), holds the link as RunLurker does, and once the host closes it links
// again at once (after 100 ms when the host refused it). Says "linked" at each welcome and
// "closed" at each close.
[[noreturn]] void RunRejoiningLurker(const std::string& realm, int port, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const test::HeardServer heard = HearFirstHost(realm, port);
    const String id = test::Latin1("rejoiner-" + std::to_string(::getpid()));
    for (;;) {
        const int link = test::LinkAsMember(heard.announcement.tcpPort,
                                            String(IPhoneBluetoothConnection::kSessionId),
                                            heard.announcement.peerId, id);
        if (link < 0) {
            ::usleep(100000);
            continue;
        }
        Tell(report, "linked\n");
        test::HoldWithoutPlayer(link);
        ::close(link);
        Tell(report, "closed\n");
    }
}

// A device repeating the host's peer id: it hears the host's first announcement, then repeats
// it 400 times a second with a stream port of its own that takes streams and never answers,
// from 127.0.0.2 bound to the host's own discovery port and from a port of its own on
// 127.0.0.1: from which of the two as the last byte read on `go` says ('1' the first, '2' the
// second, '3' both). Says "repeating <byte>" once it repeats as told.
[[noreturn]] void RunIdRepeater(const std::string& realm, int port, int go, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const test::HeardServer heard = HearFirstHost(realm, port);
    test::IdRepeater far(heard.announcement, "127.0.0.2", heard.discoveryPort, port, 16,
                         test::IdRepeater::kSilent);
    test::IdRepeater near(heard.announcement, "127.0.0.1", 0, port, 16, test::IdRepeater::kSilent);
    if (!far.IsOpen() || !near.IsOpen()) {
        Tell(report, "cannot repeat\n");
        ::_exit(1);
    }
    ::fcntl(go, F_SETFL, O_NONBLOCK);
    char ways = 0;
    bool told = true;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        char byte = 0;
        while (::read(go, &byte, 1) == 1) {
            ways = byte;
            told = false;
        }
        if ((ways & 1) != 0) {
            far.Send(PeerWire::kHere);
        }
        if ((ways & 2) != 0) {
            near.Send(PeerWire::kHere);
        }
        far.Service();
        near.Service();
        if (!told) {
            Tell(report, std::string("repeating ") + ways + "\n");
            told = true;
        }
        next += std::chrono::microseconds(2500);
        std::this_thread::sleep_until(next);
    }
}

// Waits for the go, then sends valid announcements of bands that do not exist, each under a
// fresh id, to every port of the discovery range for `ms`, and says "sent <datagrams>".
[[noreturn]] void RunAnnouncementBurst(const std::string& realm, int port, int ms, int go,
                                       int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    test::AnnouncementBurst burst("127.0.0.1", port, 16, test::Latin1(realm),
                                  String(IPhoneBluetoothConnection::kSessionId));
    char byte = 0;
    if (::read(go, &byte, 1) != 1) {
        ::_exit(1);
    }
    Tell(report, "sent " + std::to_string(burst.SendFor(ms)) + "\n");
    ::_exit(0);
}

// Streams SmallFrame on a member's link to its host (the member stopped: nothing else writes
// on it) until the host closes it, and says "closed <bytes written>".
[[noreturn]] void RunLinkStreamer(int link, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int64_t written = test::StreamFrames(link, SmallFrame());
    Tell(report, "closed " + std::to_string(written) + "\n");
    ::_exit(0);
}

// What a program reported of its song, as the test reads it.
struct SongReports {
    int bandsListed = 0;     // the bands the list of bands shows, as last reported
    int mostBandsListed = 0; // the most it reported
    int32_t songTime = 0;    // the last song time reported while a song plays
    bool reported = false;   // a song time came since the last look
    bool playing = false;    // a song plays (its time came since the last screen)
    std::vector<std::chrono::steady_clock::time_point> sceneTimes; // when each screen came
    // The first song time of 0 or more reported and the last one, each with its frame's moment
    // (us) and the count of song time reports between them: how fast the song ran.
    int32_t firstSongTime = -1;
    long long firstAt = 0;
    long long lastAt = 0;
    long long songFrames = 0;
    // The fingers that went down by steps keyed on the song time: each step's song time and the
    // song time it ran at.
    std::vector<std::pair<int32_t, int32_t>> downs;
    // The lines it printed that are no reports (the --frame-times table asked for).
    std::string printed;
    // The texts of the popups it showed, in order.
    std::vector<std::string> told;
    // The names of the bands it listed, in order, each with when the test read it.
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> listed;
};

// One running program and the screens it reported.
struct Program {
    std::unique_ptr<test::LiveProgram> live;
    // Where the program's reports are noted as they are read: it stays in place when the
    // program's slot in the list moves.
    std::unique_ptr<SongReports> heard = std::make_unique<SongReports>();
    bool driven = true;   // its steps come from the test (no script file)
    bool ended = false;   // ended by the test
    bool stopped = false; // stopped by the test (SIGSTOP): it reports nothing meanwhile
    std::string rest;     // what it wrote from its end on (the --frame-times table)
    std::string shot;
    Image image;
    int Current() const { return live->Current(); }
    const std::vector<int>& Scenes() const { return live->Scenes(); }
};

class BandProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshTestFolder("tarnwick_band");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        // The built bundle with a content server that refuses at once (a closed port).
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
        realm = "band-program-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        port = 20000 + static_cast<int>((::getpid() + 311) % 500) * 16;
        guard = kGuardFrames;
    }
    void TearDown() override {
        for (pid_t helper : helpers) {
            ::kill(helper, SIGKILL);
            ::waitpid(helper, nullptr, 0);
        }
        if (hostileReport >= 0) {
            ::close(hostileReport);
        }
        for (Helper& h : streamers) {
            ::close(h.report);
            ::close(h.go);
        }
        for (Program& p : programs) {
            if (p.stopped) {
                p.live->Signal(SIGCONT);
            }
        }
        programs.clear();
        fs::remove_all(folder);
    }

    // Starts a program in the band's realm (`group` keeps programs apart); its reports are
    // read by the test. Its steps come from the test (Tap, Send), or from `script` when one is
    // given.
    Program& Start(const std::string& role, const std::string& shot, const std::string& script = "",
                   const std::string& group = "") {
        const std::string index = std::to_string(programs.size());
        // The last frame is written in the test's own folder (runs of one test at once would
        // otherwise write one file) and copied to the artefacts once read.
        const std::string shotPath = (folder / shot).string();
        test::LiveProgram::Setup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = folder / ("data-" + index);
        setup.environment = "TARNWICK_PEER_REALM='" + realm + group +
                            "' TARNWICK_PEER_PORT=" + std::to_string(port);
        setup.arguments = "--band " + role + " --movie-duration 300 --screenshot '" + shotPath +
                          "'" + (programs.empty() ? hostArguments : "") + everyArguments;
        setup.errors = "/dev/null";
        setup.shot = folder / ("live-" + index + ".png");
        if (!script.empty()) {
            setup.script = folder / ("script-" + index + ".txt");
            std::ofstream(setup.script) << script;
        }
        programs.push_back(Program{});
        Program& p = programs.back();
        p.live = std::make_unique<test::LiveProgram>(setup);
        p.driven = script.empty();
        p.shot = shot;
        SongReports* heard = p.heard.get();
        p.live->OnReport([heard](const std::string& line) {
            if (line.rfind("band scene ", 0) == 0) {
                heard->sceneTimes.push_back(std::chrono::steady_clock::now());
                heard->playing = false;
            } else if (line.rfind("band bands ", 0) == 0) {
                heard->bandsListed = std::atoi(line.c_str() + 11);
                heard->mostBandsListed = std::max(heard->mostBandsListed, heard->bandsListed);
            } else if (line.rfind("band song time ", 0) == 0) {
                long long at = 0;
                std::sscanf(line.c_str(), "band song time %d at %lld", &heard->songTime, &at);
                heard->reported = true;
                heard->playing = true;
                if (heard->firstSongTime < 0 && heard->songTime >= 0) {
                    heard->firstSongTime = heard->songTime;
                    heard->firstAt = at;
                }
                if (heard->firstSongTime >= 0) {
                    heard->lastAt = at;
                    ++heard->songFrames;
                }
            } else if (line.rfind("step @", 0) == 0) {
                int32_t key = 0;
                int32_t ran = 0;
                char action[16] = {};
                if (std::sscanf(line.c_str(), "step @%d %15s at song time %d", &key, action,
                                &ran) == 3 &&
                    std::strcmp(action, "down") == 0) {
                    heard->downs.emplace_back(key, ran);
                }
            } else if (line.rfind("band popup ", 0) == 0) {
                heard->told.push_back(line.substr(11));
            } else if (line.rfind("band listed ", 0) == 0) {
                heard->listed.emplace_back(line.substr(12), std::chrono::steady_clock::now());
            } else if (line.rfind("band ", 0) != 0 && line.rfind("shot ", 0) != 0) {
                heard->printed += line + "\n";
            }
        });
        return p;
    }

    // Reads what the running programs report until the condition holds; false when one of
    // them ended or the guard's frames passed.
    bool WaitFor(const std::function<bool()>& condition) {
        std::vector<test::LiveProgram*> running;
        for (Program& p : programs) {
            if (!p.ended && !p.stopped) {
                running.push_back(p.live.get());
            }
        }
        return test::LiveProgram::WaitForAll(running, condition, guard);
    }
    // Lets `ms` of the programs' time pass (a screen's opening), reading their reports.
    void Settle(int ms) {
        for (Program& p : programs) {
            if (p.driven && !p.ended && !p.stopped) {
                const int64_t until = p.live->Frame() + ms / 15;
                WaitFor([&] { return p.live->Frame() >= until; });
                return;
            }
        }
    }

    // Ends the programs together (as the system's termination does), so none sees another
    // leave first, and reads their last frames.
    void EndAll() {
        for (Program& p : programs) {
            if (p.stopped) {
                Continue(p);
            }
        }
        for (Program& p : programs) {
            if (!p.ended) {
                ASSERT_TRUE(p.live->Signal(SIGTERM));
            }
        }
        for (Program& p : programs) {
            if (!p.ended) {
                End(p);
            }
        }
    }
    // Ends the program (as the system's termination does) and reads its last frame.
    void End(Program& p) {
        p.live->Signal(SIGTERM);
        const int status = p.live->Wait(&p.rest);
        p.ended = true;
        ASSERT_EQ(status, 0);
        const fs::path shot = folder / p.shot;
        ASSERT_TRUE(test::ReadPng(shot.string(), p.image));
        std::error_code error; // an artefact that cannot be copied fails no test
        fs::copy_file(shot, fs::path(TARNWICK_ARTEFACT_DIR) / p.shot,
                      fs::copy_options::overwrite_existing, error);
        ASSERT_EQ(p.image.width, 320);
    }

    // Stops a program (SIGSTOP) and lets it run again (SIGCONT): while stopped it is not waited on.
    static void Stop(Program& p) {
        ASSERT_TRUE(p.live->Signal(SIGSTOP));
        p.stopped = true;
    }
    static void Continue(Program& p) {
        ASSERT_TRUE(p.live->Signal(SIGCONT));
        p.stopped = false;
    }

    // A process beside the band (RunLobbyStreamer, RunLinkStreamer) with a pipe for what it
    // says and one on which the test tells it to go on.
    struct Helper {
        int report = -1; // read end, not blocking
        int go = -1;     // write end
        std::string said;
    };
    Helper& StartHelper(const std::function<void(int go, int report)>& run) {
        int reports[2];
        int gos[2];
        EXPECT_EQ(::pipe(reports), 0);
        EXPECT_EQ(::pipe(gos), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(reports[0]);
            ::close(gos[1]);
            run(gos[0], reports[1]);
            ::_exit(0);
        }
        EXPECT_GE(pid, 0);
        ::close(reports[1]);
        ::close(gos[0]);
        ::fcntl(reports[0], F_SETFL, O_NONBLOCK);
        helpers.push_back(pid);
        streamers.push_back(Helper{reports[0], gos[1], ""});
        return streamers.back();
    }
    // Whether the helper has said a line that starts with `word` (the rest of it in `rest`).
    static bool Said(Helper& h, const std::string& word, std::string* rest = nullptr) {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(h.report, buffer, sizeof buffer)) > 0) {
            h.said.append(buffer, static_cast<size_t>(n));
        }
        const size_t at = h.said.find(word);
        const size_t end = at == std::string::npos ? at : h.said.find('\n', at);
        if (end == std::string::npos || (at > 0 && h.said[at - 1] != '\n')) {
            return false; // not said, or not whole yet
        }
        if (rest != nullptr) {
            *rest = h.said.substr(at + word.size(), end - (at + word.size()));
        }
        return true;
    }
    // Asks a program run with --frame-times for the table of its ticks since it was asked
    // before (SIGUSR1) and waits for it; the longest of those ticks in its main thread's CPU
    // time (ms), on whichever screen, and their count through `ticks`; -1 without a table.
    double LongestCpuTickMs(Program& p, double& ticks) {
        p.heard->printed.clear();
        EXPECT_TRUE(p.live->Signal(SIGUSR1));
        const char* const end = "start to the first frame";
        EXPECT_TRUE(WaitFor([&] { return p.heard->printed.find(end) != std::string::npos; }));
        const bench::FrameTimesTable table = bench::ReadFrameTimes(p.heard->printed);
        double longest = -1;
        ticks = 0;
        for (const auto& [id, row] : table.rows) {
            longest = std::max(longest, row.Get("cpu max"));
            ticks += row.Get("ticks", 0);
        }
        return longest;
    }

    // Each of the programs is told who left, `count` players ("Player <n> (<device name>) left
    // the band.", each once), one popup after the other, and closes each with the select key, so
    // that its last frame shows the screen under them.
    void CloseTheDeparturesTold(const std::vector<Program*>& told, size_t count) {
        const auto departures = [](const Program& p) {
            std::set<std::string> seen;
            size_t all = 0;
            for (const std::string& text : p.heard->told) {
                if (text.rfind("Player ", 0) == 0 &&
                    text.find(") left the band.") != std::string::npos) {
                    seen.insert(text);
                    ++all;
                }
            }
            return std::make_pair(seen.size(), all);
        };
        for (size_t n = 1; n <= count; ++n) {
            ASSERT_TRUE(WaitFor([&] {
                return std::all_of(told.begin(), told.end(),
                                   [&](const Program* p) { return departures(*p).second >= n; });
            })) << n;
            for (const Program* p : told) {
                Tap(*p, kStartKeyX, kStartKeyY);
            }
            Settle(1000);
        }
        for (const Program* p : told) {
            EXPECT_EQ(departures(*p), std::make_pair(count, count)) << p->shot;
        }
    }

    // Writes script steps to a live program; they run at its next frame.
    static void Send(const Program& p, const std::string& steps) {
        ASSERT_TRUE(p.live->Send(steps));
    }
    static std::string Touch(const char* phase, int x, int y, int finger = 0,
                             const std::string& when = "0") {
        return when + " " + phase + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(finger) + "\n";
    }
    // A tap: the finger goes down, and up a little later (the next frames).
    void Tap(const Program& p, int x, int y) {
        Send(p, Touch("down", x, y));
        p.live->Advance(4);
        Send(p, Touch("up", x, y));
    }

    // Whether every program shows the screen.
    std::function<bool()> Everyone(int scene) const {
        return [this, scene] {
            return std::all_of(programs.begin(), programs.end(),
                               [scene](const Program& p) { return p.Current() == scene; });
        };
    }

    // Starts the hostile process beside the band of this test's realm (RunHostilePeers).
    void StartHostilePeers() {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            RunHostilePeers(realm, port, fds[1]);
        }
        ::close(fds[1]);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        hostileReport = fds[0];
        helpers.push_back(pid);
    }
    // The hostile process's last report: streams the host closed, hellos its impostor heard
    // (-1 and -1 before its first).
    std::pair<long, long> HostileReport() {
        char buffer[4096];
        ssize_t n;
        while (hostileReport >= 0 && (n = ::read(hostileReport, buffer, sizeof buffer)) > 0) {
            hostileLines.append(buffer, static_cast<size_t>(n));
        }
        const size_t end = hostileLines.rfind('\n');
        const size_t start = end == std::string::npos || end == 0
                                 ? std::string::npos
                                 : hostileLines.rfind('\n', end - 1);
        if (end == std::string::npos) {
            return {-1, -1};
        }
        long closed = -1;
        long hellos = -1;
        std::sscanf(hostileLines.c_str() + (start == std::string::npos ? 0 : start + 1), "%ld %ld",
                    &closed, &hellos);
        return {closed, hellos};
    }

    // Live programs form a band of `count` (a host and its joiners; with fewer than four the
    // host presses its start key); the leader taps the song list's row; the devices take
    // guitar (the host), bass, drums and vocals, all on easy; the song loads everywhere. With
    // `hostile`, the joiners search first, then the hostile process starts, then the host
    // (programs[0] is the host either way): the joiners hear the host before the impostor
    // copies its name, and join while the flood runs.
    void StartSong(int row, const std::string& shots, int count = 4, bool hostile = false) {
        // The instruments' rows on the musician select (bass, guitar, drums, vocals from the top).
        const int instrumentRowY[4] = {285, 230, 342, 397};
        programs.reserve(static_cast<size_t>(count));
        if (!hostile && programs.empty()) {
            Start("host", "band-program-" + shots + "-host.png");
        }
        for (int i = 1; i < count; ++i) {
            Start("join", "band-program-" + shots + "-joiner-" + std::to_string(i) + ".png");
        }
        if (hostile) {
            ASSERT_TRUE(WaitFor(Everyone(kGameList)));
            Settle(500);
            ASSERT_NO_FATAL_FAILURE(StartHostilePeers());
            Start("host", "band-program-" + shots + "-host.png");
            std::rotate(programs.begin(), programs.end() - 1, programs.end());
        }
        if (count < 4) {
            ASSERT_TRUE(WaitFor([this] {
                return programs[0].Current() == kHostLobby &&
                       std::all_of(programs.begin() + 1, programs.end(),
                                   [](const Program& p) { return p.Current() == kJoinerLobby; });
            }));
            // The start key works once the band is fully connected: pressed until it does.
            ASSERT_TRUE(WaitFor([this] {
                if (programs[0].Current() == kHostLobby) {
                    Tap(programs[0], kStartKeyX, kStartKeyY);
                    Settle(500);
                }
                return Everyone(kSongList)();
            }));
        }
        ASSERT_TRUE(WaitFor(Everyone(kSongList)));
        // The leader taps the song's row; every device goes to the musician select.
        Tap(programs[0], kSongRowX, kSongRowY[row]);
        ASSERT_TRUE(WaitFor(Everyone(kMusicianSelect)));
        // Each taps its instrument, then the easy row of the difficulty list that opens (again
        // until the device moves on: the list opens with an animation).
        for (int i = 0; i < count; ++i) {
            Tap(programs[i], 60, instrumentRowY[i]);
        }
        for (int round = 0; round < 20; ++round) {
            for (Program& p : programs) {
                if (p.Current() == kMusicianSelect) {
                    Tap(p, kEasyRowX, kEasyRowY);
                }
            }
            Settle(1500);
            if (std::none_of(programs.begin(), programs.end(),
                             [](const Program& p) { return p.Current() == kMusicianSelect; })) {
                break;
            }
        }
    }

    // How fast each device's song ran: its song time against its frames' clock, and its
    // frames a second (printed for a person to read: they depend on the machine's load).
    void PrintSongPace() {
        for (size_t i = 0; i < programs.size(); ++i) {
            const SongReports& r = *programs[i].heard;
            const double wallMs = static_cast<double>(r.lastAt - r.firstAt) / 1000.0;
            if (r.firstSongTime < 0 || wallMs <= 0) {
                continue;
            }
            std::printf("device %zu: song time %d ms in %.0f ms of its clock (%.0f %%), %.1f "
                        "frames a second\n",
                        i, r.songTime - r.firstSongTime, wallMs,
                        100.0 * (r.songTime - r.firstSongTime) / wallMs,
                        1000.0 * static_cast<double>(r.songFrames) / wallMs);
        }
    }

    // Each device's part of the song the band plays (the host plays guitar, the joiners bass,
    // drums and vocals, all on easy), whether it went out to the device, and how many of its
    // presses the device ran inside their gems' windows.
    struct BandParts {
        int row = 0; // the song's row on the song list
        std::vector<BandPress> parts[4];
        bool sent[4] = {};
        int pressed[4] = {};
    };
    // The parts of the shorter of the songs offered, read from the bundle's own charts.
    void ReadParts(BandParts& band) {
        const int32_t instruments[4] = {TWTypes::kGuitar, TWTypes::kBass, TWTypes::kDrums,
                                        TWTypes::kVocals};
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                (folder / "chart-data/").c_str());
        fs::create_directories(folder / "chart-data");
        int32_t shortest = 0;
        for (int r = 0; r < 2; ++r) {
            int32_t duration = 0;
            ChartPresses(kListedSongs[r], TWTypes::kGuitar, TWTypes::kEasy, duration);
            ASSERT_GT(duration, 0) << r;
            if (r == 0 || duration < shortest) {
                band.row = r;
                shortest = duration;
            }
        }
        std::printf("playing song %d of %d ms\n", kListedSongs[band.row], shortest);
        for (int i = 0; i < 4; ++i) {
            int32_t duration = 0;
            band.parts[i] =
                ChartPresses(kListedSongs[band.row], instruments[i], TWTypes::kEasy, duration);
            ASSERT_GT(band.parts[i].size(), 10u) << i;
        }
    }
    static std::string PartSteps(const std::vector<BandPress>& part) {
        return test::PartSteps(part, kLeadMs);
    }
    // Plays the song on every device while it plays there, until `done` holds: once a device's
    // song runs, its whole part goes out as steps keyed on the song time, each run by the device
    // at the first frame whose song time has reached it, however late the test reads and
    // writes. The presses each device ran inside their gems' windows are counted as it reports
    // them.
    bool PlayUntil(BandParts& band, const std::function<bool()>& done) {
        const bool met = WaitFor([&] {
            for (int i = 0; i < 4; ++i) {
                Program& p = programs[i];
                if (!p.ended && p.heard->playing && !band.sent[i]) {
                    band.sent[i] = true;
                    Send(p, PartSteps(band.parts[i]));
                }
            }
            return done();
        });
        for (int i = 0; i < 4; ++i) {
            band.pressed[i] = 0;
            int32_t latest = INT32_MIN;
            for (const auto& [key, ran] : programs[i].heard->downs) {
                const int32_t off = ran - (key + kLeadMs);
                band.pressed[i] += off >= -kEarlyMs && off <= kLateMs ? 1 : 0;
                latest = std::max(latest, off);
            }
            std::printf("device %d: %zu presses, %zu run, %d inside their gems' windows (the "
                        "latest %d ms from its gem), song time %d\n",
                        i, band.parts[i].size(), programs[i].heard->downs.size(), band.pressed[i],
                        latest, programs[i].heard->songTime);
        }
        return met;
    }

    fs::path folder;
    fs::path bundle;
    std::string realm;
    int port = 0;
    int64_t guard = 0;             // frames a wait may take
    std::vector<Program> programs; // reserved up front: Start hands out references
    std::vector<pid_t> helpers;    // hostile processes, killed at the end
    std::vector<Helper> streamers; // reserved up front: StartHelper hands out references
    std::string hostArguments;     // further arguments of the first program started
    std::string everyArguments;    // further arguments of every program
    int hostileReport = -1;        // the hostile process's reports (read end)
    std::string hostileLines;
};

TEST_F(BandProgramTest, FourProgramsFormABandThatStartsByItselfOnEveryDevice) {
    programs.reserve(4);
    const auto started = std::chrono::steady_clock::now();
    Program& host = Start("host", "band-program-host.png");
    for (int i = 1; i < 4; ++i) {
        Start("join", "band-program-joiner-" + std::to_string(i) + ".png");
    }
    // Everyone in the lobby, then (110, then 109 everywhere) everyone on the song list.
    ASSERT_TRUE(WaitFor([this] {
        for (const Program& p : programs) {
            if (p.Current() != kSongList) {
                return false;
            }
        }
        return true;
    })) << host.Current();
    // How long the joiners took to find the host's band and join it (from the later of the
    // host's lobby and the joiner's list of bands to the joiner's lobby), and the whole start
    // to the song list: printed for a person to read (they depend on the machine's load, so
    // they are not asserted).
    const auto when = [](const Program& p, int scene) {
        const auto at = std::find(p.Scenes().begin(), p.Scenes().end(), scene);
        return at == p.Scenes().end()
                   ? std::chrono::steady_clock::time_point::max()
                   : p.heard->sceneTimes[static_cast<size_t>(at - p.Scenes().begin())];
    };
    const auto ms = [](std::chrono::steady_clock::duration d) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    int slowestJoin = 0;
    for (size_t i = 1; i < programs.size(); ++i) {
        const auto searching = std::max(when(host, kHostLobby), when(programs[i], kGameList));
        slowestJoin = std::max(slowestJoin, ms(when(programs[i], kJoinerLobby) - searching));
    }
    const int formed = ms(std::chrono::steady_clock::now() - started);
    RecordProperty("slowest_join_ms", slowestJoin);
    RecordProperty("band_on_song_list_ms", formed);
    std::printf("joiners in the host's lobby at most %d ms after searching; all four on the song "
                "list %d ms after their start\n",
                slowestJoin, formed);
    for (const Program& p : programs) {
        const bool inLobby =
            std::find(p.Scenes().begin(), p.Scenes().end(),
                      &p == &programs[0] ? kHostLobby : kJoinerLobby) != p.Scenes().end();
        EXPECT_TRUE(inLobby) << p.shot;
    }
    ASSERT_NO_FATAL_FAILURE(EndAll());
    for (const Program& p : programs) {
        EXPECT_TRUE(IsSongList(p.image)) << p.shot;
    }
}

TEST_F(BandProgramTest, AHostAloneCannotStartAndAJoinerWhoseHostQuitsIsBackOnTheList) {
    programs.reserve(3);
    // The lone host (a realm of its own) presses its start key again and again.
    std::string taps;
    for (int frame = 300; frame < 3000; frame += 100) {
        taps += std::to_string(frame) + " down " + std::to_string(kStartKeyX) + " " +
                std::to_string(kStartKeyY) + "\n" + std::to_string(frame + 2) + " up " +
                std::to_string(kStartKeyX) + " " + std::to_string(kStartKeyY) + "\n";
    }
    Program& lone = Start("host", "band-program-lone-host.png", taps, "-alone");
    Program& host = Start("host", "band-program-quitting-host.png");
    Program& joiner = Start("join", "band-program-left-joiner.png");
    ASSERT_TRUE(WaitFor([&] {
        return lone.Current() == kHostLobby && host.Current() == kHostLobby &&
               joiner.Current() == kJoinerLobby;
    }));
    // The host quits: the joiner is back on the list of bands, told that the connection was
    // lost (the popup's opening ends before the last frame is kept).
    End(host);
    EXPECT_TRUE(IsLobby(host.image));
    ASSERT_TRUE(WaitFor([&] { return joiner.Current() == kGameList; }));
    Settle(1500);
    End(joiner);
    EXPECT_TRUE(IsUnderAWarningPopup(joiner.image));
    // The lone host never left its lobby, however often it pressed start.
    EXPECT_EQ(lone.Current(), kHostLobby);
    End(lone);
    EXPECT_TRUE(IsLobby(lone.image));
}

TEST_F(BandProgramTest, FourProgramsPlayABuiltInSongByScriptAndEveryDeviceShowsTheBandsResults) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    BandParts band;
    ASSERT_NO_FATAL_FAILURE(ReadParts(band));

    // A hostile process runs beside the band from before the host starts to the end.
    ASSERT_NO_FATAL_FAILURE(StartSong(band.row, "song", 4, true));

    // The song, until every device shows the band's results.
    const bool played = PlayUntil(band, Everyone(kBandResults));
    PrintSongPace();
    ASSERT_TRUE(played) << programs[0].Current() << " " << programs[1].Current() << " "
                        << programs[2].Current() << " " << programs[3].Current();
    // Every device played the song to its end, most of its gems pressed inside their windows.
    // The results' opening fade has time to end before the last frames are kept.
    Settle(2000);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(programs[i].heard->songTime, band.parts[i].back().start) << i;
        EXPECT_GT(band.pressed[i], static_cast<int>(band.parts[i].size()) / 2) << i;
    }
    // The hostile process was at work all along: the host kept closing its idle streams,
    // and no device said hello to the impostor.
    const std::pair<long, long> hostile = HostileReport();
    std::printf("the host closed %ld idle streams of the hostile process\n", hostile.first);
    EXPECT_GT(hostile.first, 1000);
    EXPECT_EQ(hostile.second, 0);
    ASSERT_NO_FATAL_FAILURE(EndAll());
    for (const Program& p : programs) {
        EXPECT_TRUE(IsPassedBandResults(p.image)) << p.shot;
    }
}

// A band of two plays; the host's process is killed in the middle of the song: the joiner is
// back on the list of bands, where a popup tells that the connection was lost.
TEST_F(BandProgramTest, AJoinerWhoseHostIsKilledMidSongIsToldTheConnectionWasLost) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    ASSERT_NO_FATAL_FAILURE(StartSong(0, "host-killed", 2));
    Program& host = programs[0];
    Program& joiner = programs[1];
    ASSERT_TRUE(WaitFor([&] { return joiner.heard->playing && joiner.heard->songTime > 1000; }))
        << joiner.Current();
    ASSERT_TRUE(host.live->Signal(SIGKILL));
    ASSERT_EQ(host.live->Wait(), 128 + SIGKILL);
    host.ended = true;
    ASSERT_TRUE(WaitFor([&] { return joiner.Current() == kGameList; })) << joiner.Current();
    // The popup's opening animation ends before the last frame is kept.
    Settle(1500);
    End(joiner);
    EXPECT_TRUE(IsUnderAWarningPopup(joiner.image)) << joiner.shot;
}

// A band of four plays; in the middle of the song one joiner's link to the host carries a
// frame header announcing 2 GB (written through the joiner's own socket, between two of its
// frames). The host closes that link: the joiner counts as lost, as if its process had died.
// The host and the two other joiners play on: the lost drummer counts as failed and cannot be
// saved, so their song goes on until the band fails, and each shows the band's failed results
// with the drummer's slot among them; the lost joiner is back on the list of bands, told that
// the connection was lost.
TEST_F(BandProgramTest, AMemberWhoseLinkCarriesAFrameOverTheCapIsLostAndTheOthersFinishTheSong) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    BandParts band;
    ASSERT_NO_FATAL_FAILURE(ReadParts(band));
    ASSERT_NO_FATAL_FAILURE(StartSong(band.row, "lost-member"));
    constexpr int kLost = 2; // the drummer
    Program& lost = programs[kLost];
    ASSERT_TRUE(PlayUntil(band, [&] {
        return std::all_of(programs.begin(), programs.end(), [](const Program& p) {
            return p.heard->playing && p.heard->songTime > 10000;
        });
    })) << lost.Current();
    std::string why;
    ASSERT_TRUE(WriteOnLinkToHost(lost.live->Pid(), programs[0].live->Pid(),
                                  {PeerWire::kData, 0xff, 0xff, 0xff, 0x7f}, why))
        << why;
    const int32_t sentAt = programs[0].heard->songTime;

    const auto others = [this] {
        return std::all_of(programs.begin(), programs.end(), [this](const Program& p) {
            return &p == &programs[kLost] ? p.Current() == kGameList : p.Current() == kBandResults;
        });
    };
    ASSERT_TRUE(PlayUntil(band, others))
        << programs[0].Current() << " " << programs[1].Current() << " " << programs[2].Current()
        << " " << programs[3].Current();
    Settle(2000);
    // The others' songs went on well past the header (a frozen song stands still).
    for (int i = 0; i < 4; ++i) {
        if (i != kLost) {
            EXPECT_GT(programs[i].heard->songTime, sentAt + 5000) << i;
        }
    }
    std::printf("the header went out at %d ms of the song; the band failed at %d ms\n", sentAt,
                programs[0].heard->songTime);
    // The others are told on their results who left.
    ASSERT_NO_FATAL_FAILURE(CloseTheDeparturesTold({&programs[0], &programs[1], &programs[3]}, 1));
    ASSERT_NO_FATAL_FAILURE(EndAll());
    for (const Program& p : programs) {
        if (&p == &lost) {
            EXPECT_TRUE(IsUnderAWarningPopup(p.image)) << p.shot;
        } else {
            EXPECT_TRUE(IsFailedBandResults(p.image)) << p.shot;
        }
    }
}

TEST_F(BandProgramTest, ABandThatPlaysNothingFailsTheSongAndEveryDeviceShowsTheFailedResults) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    ASSERT_NO_FATAL_FAILURE(StartSong(0, "failed"));
    // Nobody presses: every gem passes, every player fails and so does the band.
    ASSERT_TRUE(WaitFor(Everyone(kBandResults)));
    Settle(2000);
    ASSERT_NO_FATAL_FAILURE(EndAll());
    for (const Program& p : programs) {
        EXPECT_TRUE(IsFailedBandResults(p.image)) << p.shot;
    }
}

// A device that is no member links to the host's lobby and streams 8-byte frames as fast as the
// host reads them; later, in the middle of the song, a joiner's own link does the same (the
// drummer stopped, its socket taken by a process that streams on it). Each time the host reads
// a bounded share a tick and closes the link: its ticks go on, none runs away reading the
// stream, and its memory grows by a few MB at most. Then the bassist is
// stopped and left stopped: silent, it is lost after the links' silence bound. Nobody plays:
// the lost members fail, then the band, and the host and the singer show the band's failed
// results; the drummer and the bassist, running again, are back on the list of bands, told
// that the connection was lost.
TEST_F(BandProgramTest, ALinkThatStreamsSmallFramesIsClosedWhileTheHostStaysWithinItsFrames) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    hostArguments = " --frame-times";
    programs.reserve(4);
    streamers.reserve(2);
    Program& host = Start("host", "band-program-stream-host.png");
    Helper& lobby =
        StartHelper([this](int go, int report) { RunLobbyStreamer(realm, port, go, report); });
    ASSERT_TRUE(WaitFor([&] { return Said(lobby, "linked") || Said(lobby, "refused"); }));
    ASSERT_TRUE(Said(lobby, "linked")) << lobby.said;
    // The ticks until now, and those in which the host takes in the new link, are not the
    // stream's.
    double ticks = 0;
    Settle(500);
    LongestCpuTickMs(host, ticks);
    const long lobbyBefore = MemoryKb(host.live->Pid(), "VmHWM");
    const auto lobbyStart = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(lobby.go, "g", 1), 1);
    std::string lobbyBytes;
    ASSERT_TRUE(WaitFor([&] { return Said(lobby, "closed ", &lobbyBytes); }));
    const auto lobbyClosed = std::chrono::steady_clock::now() - lobbyStart;
    const long lobbyAfter = MemoryKb(host.live->Pid(), "VmHWM");
    double lobbyTicks = 0;
    const double lobbyTick = LongestCpuTickMs(host, lobbyTicks);
    EXPECT_EQ(host.Current(), kHostLobby);

    // The band forms, picks a song and plays.
    ASSERT_NO_FATAL_FAILURE(StartSong(0, "stream"));
    constexpr int kLost = 2; // the drummer
    Program& lost = programs[kLost];
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(programs.begin(), programs.end(), [](const Program& p) {
            return p.heard->playing && p.heard->songTime > 1000;
        });
    }));
    ASSERT_NO_FATAL_FAILURE(Stop(lost));
    std::string why;
    const int link = TakeLinkToHost(lost.live->Pid(), host.live->Pid(), why);
    ASSERT_GE(link, 0) << why;
    LongestCpuTickMs(host, ticks);
    const long songBefore = MemoryKb(host.live->Pid(), "VmHWM");
    const auto songStart = std::chrono::steady_clock::now();
    Helper& song = StartHelper([link](int, int report) { RunLinkStreamer(link, report); });
    ::close(link);
    std::string songBytes;
    ASSERT_TRUE(WaitFor([&] { return Said(song, "closed ", &songBytes); }));
    const auto songClosed = std::chrono::steady_clock::now() - songStart;
    const long songAfter = MemoryKb(host.live->Pid(), "VmHWM");
    double songTicks = 0;
    const double songTick = LongestCpuTickMs(host, songTicks);
    const int32_t closedAt = host.heard->songTime;

    Program& silent = programs[1];
    ASSERT_NO_FATAL_FAILURE(Stop(silent));
    const auto silentFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] {
        return host.Current() == kBandResults && programs[3].Current() == kBandResults;
    })) << host.Current()
        << " " << programs[3].Current();
    const auto silentToResults = std::chrono::steady_clock::now() - silentFrom;
    ASSERT_NO_FATAL_FAILURE(Continue(lost));
    ASSERT_NO_FATAL_FAILURE(Continue(silent));
    ASSERT_TRUE(WaitFor([&] {
        return lost.Current() == kGameList && silent.Current() == kGameList;
    })) << lost.Current()
        << " " << silent.Current();
    // The host and the last joiner are told on their results who left: the two lost.
    ASSERT_NO_FATAL_FAILURE(CloseTheDeparturesTold({&host, &programs[3]}, 2));
    Settle(500);
    ASSERT_NO_FATAL_FAILURE(EndAll());

    const auto ms = [](std::chrono::steady_clock::duration d) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::printf("lobby: %s bytes streamed, closed after %ld ms; the host's memory peak %ld -> %ld "
                "kB, the longest of its %.0f ticks meanwhile %.2f ms of CPU\n",
                lobbyBytes.c_str(), ms(lobbyClosed), lobbyBefore, lobbyAfter, lobbyTicks,
                lobbyTick);
    std::printf("song: %s bytes streamed, closed after %ld ms (song time %d); the host's memory "
                "peak %ld -> %ld kB, the longest of its %.0f ticks meanwhile %.2f ms of CPU\n",
                songBytes.c_str(), ms(songClosed), closedAt, songBefore, songAfter, songTicks,
                songTick);
    std::printf("the bassist stopped; the others on the band's results %ld ms later\n",
                ms(silentToResults));
    // The links' silence bound is 5 s, the band's failing and its results' coming take some
    // more; a band that waits for a silent member never gets there. Generous for a loaded
    // machine.
    EXPECT_LT(ms(silentToResults), 40000);
    EXPECT_GT(lobbyTicks, 10);
    EXPECT_GT(songTicks, 10);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // The program players get: the sanitizers' programs tick several times slower, and keep
    // what is freed aside for a while, so their times and memory tell nothing of the bounds.
    EXPECT_LE(lobbyAfter - lobbyBefore, kStreamMemoryKb);
    EXPECT_LE(songAfter - songBefore, kStreamMemoryKb);
    EXPECT_LE(lobbyTick, kRunawayTickMs);
    EXPECT_LE(songTick, kRunawayTickMs);
#endif
    for (const Program& p : programs) {
        if (&p == &lost || &p == &silent) {
            EXPECT_TRUE(IsUnderAWarningPopup(p.image)) << p.shot;
        } else {
            EXPECT_TRUE(IsFailedBandResults(p.image)) << p.shot;
        }
    }
}

// A band of three plays (nobody presses); in the middle of the song the first joiner is
// stopped while its link still brings the host a message every 200 ms (written on its socket
// by the test): it sends but never reads. The host loses it after the links' silence bound;
// the band fails, and the host and the other joiner show the band's failed results within
// seconds; the lost one, running again, is back on the list of bands, told that the connection
// was lost.
TEST_F(BandProgramTest, AMemberThatSendsButNeverReadsIsLostAndTheOthersReachTheResults) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    ASSERT_NO_FATAL_FAILURE(StartSong(0, "deaf", 3));
    Program& host = programs[0];
    Program& deaf = programs[1];
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(programs.begin(), programs.end(), [](const Program& p) {
            return p.heard->playing && p.heard->songTime > 1000;
        });
    }));
    ASSERT_NO_FATAL_FAILURE(Stop(deaf));
    std::string why;
    const int link = TakeLinkToHost(deaf.live->Pid(), host.live->Pid(), why);
    ASSERT_GE(link, 0) << why;
    const auto stopped = std::chrono::steady_clock::now();
    const std::vector<uint8_t> keepAlive = {PeerWire::kData, 1, 0, 0, 0, 0};
    auto nextSend = stopped;
    bool sending = true;
    const bool reached = WaitFor([&] {
        const auto now = std::chrono::steady_clock::now();
        if (sending && now >= nextSend) {
            sending = ::send(link, keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL) ==
                      static_cast<ssize_t>(keepAlive.size());
            nextSend = now + std::chrono::milliseconds(200);
        }
        return host.Current() == kBandResults && programs[2].Current() == kBandResults;
    });
    const auto took = std::chrono::steady_clock::now() - stopped;
    ::close(link);
    ASSERT_TRUE(reached) << host.Current() << " " << programs[2].Current();
    const long tookMs =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    std::printf("a member stopped reading at song time %d; the others on the band's results %ld "
                "ms later\n",
                deaf.heard->songTime, tookMs);
    // The links' silence bound is 5 s, the band's failing and its results' coming take some
    // more; a frozen band never gets there. Generous for a loaded machine.
    EXPECT_LT(tookMs, 40000);
    ASSERT_NO_FATAL_FAILURE(Continue(deaf));
    ASSERT_TRUE(WaitFor([&] { return deaf.Current() == kGameList; })) << deaf.Current();
    // The host and the other joiner are told on their results who left.
    ASSERT_NO_FATAL_FAILURE(CloseTheDeparturesTold({&host, &programs[2]}, 1));
    Settle(500);
    ASSERT_NO_FATAL_FAILURE(EndAll());
    for (const Program& p : programs) {
        if (&p == &deaf) {
            EXPECT_TRUE(IsUnderAWarningPopup(p.image)) << p.shot;
        } else {
            EXPECT_TRUE(IsFailedBandResults(p.image, 3)) << p.shot;
        }
    }
}

// A band of three plays; the host's process is stopped in the middle of the song and left
// stopped: each joiner loses it after the links' silence bound and is back on the list of
// bands, told that the connection was lost, as for a host that was killed.
TEST_F(BandProgramTest, JoinersWhoseHostIsStoppedMidSongAreToldTheConnectionWasLost) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    ASSERT_NO_FATAL_FAILURE(StartSong(0, "host-stopped", 3));
    Program& host = programs[0];
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(programs.begin() + 1, programs.end(), [](const Program& p) {
            return p.heard->playing && p.heard->songTime > 1000;
        });
    }));
    ASSERT_NO_FATAL_FAILURE(Stop(host));
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] {
        return programs[1].Current() == kGameList && programs[2].Current() == kGameList;
    })) << programs[1].Current()
        << " " << programs[2].Current();
    const long tookMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - stopped)
                                              .count());
    std::printf("the host stopped; every joiner back on the list of bands %ld ms later\n", tookMs);
    EXPECT_LT(tookMs, 30000);
    Settle(1500);
    ASSERT_NO_FATAL_FAILURE(EndAll());
    for (size_t i = 1; i < programs.size(); ++i) {
        EXPECT_TRUE(IsUnderAWarningPopup(programs[i].image)) << programs[i].shot;
    }
}

// The most bands the list of bands may show, whatever is announced.
constexpr int kMostBandsListed = 16;
// How long a device let into a lobby may hold its place without sending its player: the
// member bound of 5 s, then the host's next check (every 512 ms of its frames), generous for
// a loaded machine.
constexpr long kLurkerClosedMs = 5000 + 5000;

// A lone joiner looks at the list of bands while another device sends it 2 s of valid
// announcements of bands that do not exist, each under a fresh id: its ticks go on, none runs
// away reading the burst, and the list shows at most its bound; once the
// burst is over, the bands that do not exist are gone from the list.
TEST_F(BandProgramTest, ABurstOfAnnouncementsKeepsALoneJoinersTicksAndListBounded) {
    hostArguments = " --frame-times";
    programs.reserve(1);
    streamers.reserve(1);
    Program& looker = Start("look", "band-program-burst-looker.png");
    Helper& burst = StartHelper(
        [this](int go, int report) { RunAnnouncementBurst(realm, port, 2000, go, report); });
    ASSERT_TRUE(WaitFor([&] { return looker.Current() == kGameList; }));
    // The list's own ticks first, for comparison (its opening's are not counted).
    Settle(500);
    double ticks = 0;
    LongestCpuTickMs(looker, ticks);
    Settle(1500);
    const double quietTick = LongestCpuTickMs(looker, ticks);
    ASSERT_EQ(::write(burst.go, "g", 1), 1);
    std::string sent;
    ASSERT_TRUE(WaitFor([&] { return Said(burst, "sent ", &sent); }));
    Settle(500);
    double burstTicks = 0;
    const double burstTick = LongestCpuTickMs(looker, burstTicks);
    const int listedAfterBurst = looker.heard->bandsListed;
    // The bands that do not exist stop announcing: gone after the expiry.
    ASSERT_TRUE(WaitFor([&] { return looker.heard->bandsListed == 0; }))
        << looker.heard->bandsListed;
    EXPECT_EQ(looker.Current(), kGameList);
    ASSERT_NO_FATAL_FAILURE(EndAll());
    std::printf("burst: %s datagrams sent in 2 s; the joiner listed at most %d bands (%d as it "
                "ended); the longest of its %.0f ticks meanwhile %.2f ms of CPU (%.2f ms before "
                "the burst)\n",
                sent.c_str(), looker.heard->mostBandsListed, listedAfterBurst, burstTicks,
                burstTick, quietTick);
    EXPECT_GT(std::atol(sent.c_str()), 10000);
    EXPECT_GT(looker.heard->mostBandsListed, 0); // the burst did reach it
    EXPECT_LE(looker.heard->mostBandsListed, kMostBandsListed);
    EXPECT_GT(burstTicks, 10);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(burstTick, kRunawayTickMs);
#endif
}

// A device let into the host's lobby never becomes a player while two joiners come: the host
// closes its link at the member bound, and the three real players start their song. In the
// middle of it, another device sends 2 s of valid announcements of bands that do not exist:
// every program's ticks go on and none runs away, nobody is dropped, and all
// three reach the band's results.
TEST_F(BandProgramTest, ALurkerIsClosedAndABurstMidSongDropsNobody) {
    ::signal(SIGPIPE, SIG_IGN);
    guard = kSongGuardFrames;
    everyArguments = " --frame-times";
    programs.reserve(3);
    streamers.reserve(2);
    Start("host", "band-program-lurker-host.png");
    Helper& lurker = StartHelper([this](int, int report) { RunLurker(realm, port, report); });
    ASSERT_TRUE(WaitFor([&] { return Said(lurker, "linked") || Said(lurker, "refused"); }));
    ASSERT_TRUE(Said(lurker, "linked")) << lurker.said;
    Helper& burst = StartHelper(
        [this](int go, int report) { RunAnnouncementBurst(realm, port, 2000, go, report); });
    // The joiners come; the host presses its start key until the band is fully connected (the
    // lurker, no member, holds nothing back).
    ASSERT_NO_FATAL_FAILURE(StartSong(0, "lurker", 3));
    std::string held;
    ASSERT_TRUE(Said(lurker, "closed ", &held)) << lurker.said;
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(programs.begin(), programs.end(), [](const Program& p) {
            return p.heard->playing && p.heard->songTime > 1000;
        });
    }));
    double ticks = 0;
    for (Program& p : programs) {
        LongestCpuTickMs(p, ticks);
    }
    ASSERT_EQ(::write(burst.go, "g", 1), 1);
    std::string sent;
    ASSERT_TRUE(WaitFor([&] { return Said(burst, "sent ", &sent); }));
    Settle(500);
    std::vector<double> longest;
    std::vector<double> counted;
    for (Program& p : programs) {
        counted.push_back(0);
        longest.push_back(LongestCpuTickMs(p, counted.back()));
    }
    ASSERT_TRUE(WaitFor(Everyone(kBandResults)))
        << programs[0].Current() << " " << programs[1].Current() << " " << programs[2].Current();
    Settle(2000);
    ASSERT_NO_FATAL_FAILURE(EndAll());
    std::printf("the lurker was closed %s ms after its welcome; burst: %s datagrams sent in 2 s\n",
                held.c_str(), sent.c_str());
    for (size_t i = 0; i < programs.size(); ++i) {
        std::printf("device %zu: the longest of its %.0f ticks during the burst %.2f ms of CPU\n",
                    i, counted[i], longest[i]);
        EXPECT_GT(counted[i], 10) << i;
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
        EXPECT_LE(longest[i], kRunawayTickMs) << i;
#endif
        // Nobody went back to the list of bands: each saw the band's results of three.
        const std::vector<int>& scenes = programs[i].Scenes();
        EXPECT_EQ(std::count(scenes.begin(), scenes.end(), kGameList), i == 0 ? 0 : 1) << i;
        EXPECT_TRUE(IsFailedBandResults(programs[i].image, 3)) << programs[i].shot;
    }
    EXPECT_GT(std::atol(sent.c_str()), 10000);
    EXPECT_GE(std::atol(held.c_str()), 5000);
    EXPECT_LE(std::atol(held.c_str()), kLurkerClosedMs);
}

// Waits for the go, then announces 16 bands that do not exist, under the same ids once a
// second, to every port of the discovery range (256 datagrams a second, from one socket), and
// says "sent" after the first round.
[[noreturn]] void RunSteadyBands(const std::string& realm, int port, int go, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    test::AnnouncementBurst device("127.0.0.1", port, 16, test::Latin1(realm),
                                   String(IPhoneBluetoothConnection::kSessionId));
    char byte = 0;
    if (::read(go, &byte, 1) != 1) {
        ::_exit(1);
    }
    device.SendSteady(16);
    Tell(report, "sent\n");
    for (;;) {
        ::sleep(1);
        device.SendSteady(16);
    }
}

// A device announces 16 bands that do not exist, under the same ids once a second, while a
// player looks at the list of bands; then a host opens its lobby. The player sees the device's
// bands take no more than a few rows, the host listed within 2 s of its first announcement,
// taps its row and is in the host's lobby.
TEST_F(BandProgramTest, ABandThatStartsAfterADeviceAnnouncingSixteenBandsIsListedAndJoined) {
    programs.reserve(2);
    streamers.reserve(1);
    // The host's announcements as they come, on the range's last port (the programs take the
    // first free ones).
    const int ear = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port + 15));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(ear, reinterpret_cast<sockaddr*>(&at), sizeof at));
    char hostName[256] = {};
    ASSERT_EQ(0, ::gethostname(hostName, sizeof hostName - 1));
    std::chrono::steady_clock::time_point announced{};
    const auto hearHost = [&] {
        uint8_t buffer[2048];
        ssize_t n;
        while ((n = ::recv(ear, buffer, sizeof buffer, 0)) > 0) {
            PeerWire::Announcement a;
            if (PeerWire::DecodeAnnouncement(buffer, static_cast<size_t>(n), a) &&
                a.kind == PeerWire::kHere && a.realm == test::Latin1(realm) &&
                a.peerId.Substring(0, 7) != String(u"steady-") &&
                announced == std::chrono::steady_clock::time_point{}) {
                announced = std::chrono::steady_clock::now();
            }
        }
        return announced != std::chrono::steady_clock::time_point{};
    };
    const auto listedAt = [](const Program& p, const std::string& name) {
        for (const auto& [listed, when] : p.heard->listed) {
            if (listed == name) {
                return when;
            }
        }
        return std::chrono::steady_clock::time_point{};
    };

    Program& looker = Start("look", "band-program-steady-looker.png");
    ASSERT_TRUE(WaitFor([&] { return looker.Current() == kGameList; }));
    Helper& device =
        StartHelper([this](int go, int report) { RunSteadyBands(realm, port, go, report); });
    ASSERT_EQ(::write(device.go, "g", 1), 1);
    ASSERT_TRUE(WaitFor([&] { return Said(device, "sent") && looker.heard->bandsListed > 0; }));
    Settle(3000);
    // One device holds a source's share of the list, however many bands it announces.
    const int fakes = looker.heard->bandsListed;
    ASSERT_LE(fakes, 2);
    EXPECT_EQ(looker.heard->mostBandsListed, fakes);

    Program& host = Start("host", "band-program-steady-host.png");
    ASSERT_TRUE(WaitFor([&] {
        hearHost();
        return host.Current() == kHostLobby &&
               listedAt(looker, hostName) != std::chrono::steady_clock::time_point{} &&
               looker.heard->bandsListed == fakes + 1;
    })) << host.Current()
        << " " << looker.heard->bandsListed;
    hearHost();
    ASSERT_NE(announced, std::chrono::steady_clock::time_point{});
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        listedAt(looker, hostName) - announced);
    EXPECT_LE(waited.count(), 2000);

    // The host's row comes after the device's bands: the player taps it, again when nothing
    // came of a tap (the list lays its rows out anew every 5 s, and a finger lifted from a row
    // laid out anew meanwhile chose nothing).
    Settle(1000);
    int64_t tapped = -1;
    ASSERT_TRUE(WaitFor([&] {
        if (looker.heard->told.empty() && looker.Current() == kGameList &&
            (tapped < 0 || looker.live->Frame() - tapped > 60)) {
            Tap(looker, kBandRowX, kBandRowY[fakes]);
            tapped = looker.live->Frame();
        }
        return looker.Current() == kJoinerLobby ||
               std::any_of(looker.heard->told.begin(), looker.heard->told.end(),
                           [](const std::string& text) { return text != "Connecting"; });
    }));
    ASSERT_EQ(looker.Current(), kJoinerLobby)
        << (looker.heard->told.empty() ? "" : looker.heard->told.back());
    Settle(1500);
    // Both screens while both run: as they end, a loaded machine may let one see the other
    // leave first (and show it in its last frame).
    Image lookerLobby;
    Image hostLobby;
    ASSERT_TRUE(looker.live->Shot(1, lookerLobby));
    ASSERT_TRUE(host.live->Shot(1, hostLobby));
    ASSERT_NO_FATAL_FAILURE(EndAll());
    ::close(ear);
    std::printf("the device's bands took %d rows; the host was listed %lld ms after its first "
                "announcement\n",
                fakes, static_cast<long long>(waited.count()));
    // Told only that it connects, never that the connection failed.
    for (const std::string& text : looker.heard->told) {
        EXPECT_EQ(text, "Connecting");
    }
    EXPECT_TRUE(IsLobby(lookerLobby));
    EXPECT_TRUE(IsLobby(hostLobby));
}

// A device that never sends its player is in the host's lobby before the joiners come, and
// links again at once whenever its link is closed: each of three joiners is in the host's lobby
// within 10 s of searching (the last takes the device's place), none is told that the band is
// full, and the band of four starts by itself.
TEST_F(BandProgramTest, ADeviceThatLinksAgainAtOnceKeepsNoJoinerOut) {
    ::signal(SIGPIPE, SIG_IGN);
    programs.reserve(4);
    streamers.reserve(1);
    Program& host = Start("host", "band-program-rejoin-host.png");
    Helper& lurker =
        StartHelper([this](int, int report) { RunRejoiningLurker(realm, port, report); });
    ASSERT_TRUE(WaitFor([&] { return Said(lurker, "linked"); })) << lurker.said;
    for (int i = 1; i < 4; ++i) {
        Start("join", "band-program-rejoin-joiner-" + std::to_string(i) + ".png");
    }
    ASSERT_TRUE(WaitFor(Everyone(kSongList)))
        << programs[0].Current() << " " << programs[1].Current() << " " << programs[2].Current()
        << " " << programs[3].Current();
    const auto when = [](const Program& p, int scene) {
        const auto at = std::find(p.Scenes().begin(), p.Scenes().end(), scene);
        return at == p.Scenes().end()
                   ? std::chrono::steady_clock::time_point::max()
                   : p.heard->sceneTimes[static_cast<size_t>(at - p.Scenes().begin())];
    };
    std::vector<long long> joins;
    for (size_t i = 1; i < programs.size(); ++i) {
        const auto searching = std::max(when(host, kHostLobby), when(programs[i], kGameList));
        joins.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                            when(programs[i], kJoinerLobby) - searching)
                            .count());
    }
    ASSERT_NO_FATAL_FAILURE(EndAll());
    Said(lurker, "\n");
    const auto lines = [&](const std::string& line) {
        size_t count = 0;
        for (size_t at = lurker.said.find(line); at != std::string::npos;
             at = lurker.said.find(line, at + 1)) {
            count += at == 0 || lurker.said[at - 1] == '\n' ? 1 : 0;
        }
        return count;
    };
    std::printf("the device linked %zu times and was closed %zu times; the joiners were in the "
                "host's lobby %lld, %lld and %lld ms after searching\n",
                lines("linked\n"), lines("closed\n"), joins[0], joins[1], joins[2]);
    EXPECT_GE(lines("closed\n"), 1u);
    for (size_t i = 0; i < joins.size(); ++i) {
        EXPECT_LE(joins[i], 10000) << i + 1;
    }
    for (const Program& p : programs) {
        EXPECT_EQ(std::count(p.heard->told.begin(), p.heard->told.end(), "The band is full."), 0)
            << p.shot;
        EXPECT_EQ(std::count(p.Scenes().begin(), p.Scenes().end(), kGameList),
                  &p == &programs[0] ? 0 : 1)
            << p.shot;
        EXPECT_TRUE(IsSongList(p.image)) << p.shot;
    }
}

// A device repeats the host's peer id 400 times a second with a stream port of its own that
// never answers, from another address at the host's own discovery port, from a port of its
// own, then both, from before each of three joiners starts: each joiner, tapping the first band
// it lists, is in the host's lobby within 10 s of searching and told only that it connects,
// and the band of four starts by itself.
TEST_F(BandProgramTest, ADeviceRepeatingTheHostsIdKeepsNoJoinerOut) {
    programs.reserve(4);
    streamers.reserve(1);
    Program& host = Start("host", "band-program-repeat-host.png");
    Helper& device =
        StartHelper([this](int go, int report) { RunIdRepeater(realm, port, go, report); });
    ASSERT_TRUE(WaitFor([&] { return host.Current() == kHostLobby; }));
    const auto when = [](const Program& p, int scene) {
        const auto at = std::find(p.Scenes().begin(), p.Scenes().end(), scene);
        return at == p.Scenes().end()
                   ? std::chrono::steady_clock::time_point::max()
                   : p.heard->sceneTimes[static_cast<size_t>(at - p.Scenes().begin())];
    };
    const auto reached = [&](const Program& p, int scene) {
        return std::find(p.Scenes().begin(), p.Scenes().end(), scene) != p.Scenes().end();
    };
    std::vector<long long> joins;
    for (const char ways : {'1', '2', '3'}) {
        SCOPED_TRACE(ways);
        ASSERT_EQ(::write(device.go, &ways, 1), 1);
        ASSERT_TRUE(WaitFor([&] { return Said(device, std::string("repeating ") + ways); }))
            << device.said;
        Program& joiner = Start("join", std::string("band-program-repeat-joiner-") + ways + ".png");
        // In the lobby, or told something other than that it connects.
        ASSERT_TRUE(WaitFor([&] {
            return reached(joiner, kJoinerLobby) ||
                   std::any_of(joiner.heard->told.begin(), joiner.heard->told.end(),
                               [](const std::string& text) { return text != "Connecting"; });
        }));
        for (const std::string& text : joiner.heard->told) {
            EXPECT_EQ(text, "Connecting");
        }
        ASSERT_TRUE(reached(joiner, kJoinerLobby));
        const auto searching = std::max(when(host, kHostLobby), when(joiner, kGameList));
        joins.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                            when(joiner, kJoinerLobby) - searching)
                            .count());
    }
    ASSERT_TRUE(WaitFor(Everyone(kSongList)))
        << programs[0].Current() << " " << programs[1].Current() << " " << programs[2].Current()
        << " " << programs[3].Current();
    ASSERT_NO_FATAL_FAILURE(EndAll());
    std::printf("with the host's id repeated 400 times a second, the joiners were in the host's "
                "lobby %lld, %lld and %lld ms after searching\n",
                joins[0], joins[1], joins[2]);
    for (size_t i = 0; i < joins.size(); ++i) {
        EXPECT_LE(joins[i], 10000) << i + 1;
    }
    for (const Program& p : programs) {
        EXPECT_TRUE(IsSongList(p.image)) << p.shot;
    }
}

} // namespace
