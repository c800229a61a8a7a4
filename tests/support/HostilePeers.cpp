/*
 * Hostile peers built from loopback sockets for tests: a burst of fake server announcements, a
 * member that links to a host's stream port, a flood of idle streams, an impostor that hears a
 * server and claims its name, and a repeater of a copied announcement. Each class opens its
 * sockets in its constructor, marks a failed one as -1 (which later methods check before use) and
 * closes what is still open in its destructor. The classes do non-blocking work each time the
 * caller's loop calls Service() or a send method. LinkAsMember, HoldWithoutPlayer and StreamFrames
 * instead block on one stream until it fails or closes. Frames are built with PeerWire and read
 * back through PeerFrameReader.
 */
#include "tests/support/HostilePeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "services/PeerFrameReader.h"

namespace test {

namespace {

// The port is cast to 16 bits before htons; the result of inet_pton is not checked, so text it
// cannot parse leaves sin_addr as the `{}` initializer zeroed it.
sockaddr_in Loopback(const std::string& address, int32_t port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &out.sin_addr);
    return out;
}

} // namespace

// -------------------------------------------------------------------------------------------
// A burst of announcements

AnnouncementBurst::AnnouncementBurst(std::string address, int32_t firstPort, int32_t portCount,
                                     String realm, String sessionId)
    : mAddress(std::move(address)), mFirstPort(firstPort), mPortCount(portCount),
      mRealm(std::move(realm)), mSessionId(std::move(sessionId)) {
    // Every announcement goes out from this one datagram socket; if it cannot be made, mFd stays
    // negative and each send loop below stops at once with 0 sent.
    mFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A stream port where nothing listens: one taken and given back.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port, which getsockname writes back into `at`; if any
    // step fails mDeadPort keeps its default of 0.
    sockaddr_in at = Loopback(mAddress, 0);
    socklen_t size = sizeof at;
    if (probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
        mDeadPort = ntohs(at.sin_port);
    }
    if (probe >= 0) {
        ::close(probe);
    }
}

AnnouncementBurst::~AnnouncementBurst() {
    if (mFd >= 0) {
        ::close(mFd);
    }
}

// Encodes one server announcement with `peer` as both id and display name, then sends the same
// bytes to each of the mPortCount ports; only datagrams the system took count, so with 4 ports and
// one full buffer it returns 3.
int64_t AnnouncementBurst::SendAs(const String& peer) {
    PeerWire::Announcement a;
    a.kind = PeerWire::kHere;
    a.tcpPort = mDeadPort;
    a.mode = 0; // a server
    a.realm = mRealm;
    a.sessionId = mSessionId;
    a.peerId = peer;
    a.displayName = peer;
    const std::vector<uint8_t> bytes = PeerWire::EncodeAnnouncement(a);
    int64_t sent = 0;
    for (int32_t p = 0; p < mPortCount && mFd >= 0; ++p) {
        const sockaddr_in to = Loopback(mAddress, mFirstPort + p);
        if (::sendto(mFd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) {
            ++sent;
        }
    }
    return sent;
}

int64_t AnnouncementBurst::Send(int count) {
    int64_t sent = 0;
    for (int i = 0; i < count && mFd >= 0; ++i) {
        String peer(u"burst-");
        // mNext is kept across calls, so Send(2) twice sends burst-0 to burst-3, never an id
        // twice.
        peer += String(static_cast<long long>(mNext++));
        sent += SendAs(peer);
    }
    return sent;
}

int64_t AnnouncementBurst::SendSteady(int count) {
    int64_t sent = 0;
    for (int i = 0; i < count && mFd >= 0; ++i) {
        String peer(u"steady-");
        // The counter restarts at 0 on every call, so each SendSteady(3) repeats steady-0,
        // steady-1 and steady-2.
        peer += String(static_cast<long long>(i));
        sent += SendAs(peer);
    }
    return sent;
}

// Batches of 16 go out until the deadline; a batch begun just before it is finished, so the call
// can run a little past `ms`.
int64_t AnnouncementBurst::SendFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int64_t sent = 0;
    while (std::chrono::steady_clock::now() < until) {
        sent += Send(16);
    }
    return sent;
}

// -------------------------------------------------------------------------------------------
// A member's link

int LinkAsMember(int32_t streamPort, const String& sessionId, const String& hostPeerId,
                 const String& peerId) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Loopback("127.0.0.1", streamPort);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    const std::vector<uint8_t> hello =
        PeerWire::EncodeHello({sessionId, peerId, peerId, hostPeerId});
    const std::vector<uint8_t> frame =
        PeerWire::EncodeFrame(PeerWire::kHello, hello.data(), hello.size());
    PeerFrameReader reader;
    std::vector<PeerFrameReader::Frame> frames;
    uint8_t buffer[512];
    ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    // Reads until the reader yields at least one whole frame; a failed send skips the loop, and a
    // close or error ends it with no frames, which gives -1. Only the first frame decides: a
    // welcome keeps the stream, any other type closes it.
    while (n > 0 && frames.empty()) {
        n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reader.Feed(buffer, static_cast<size_t>(n), frames);
        }
    }
    if (frames.empty() || frames[0].type != PeerWire::kWelcome) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int64_t HoldWithoutPlayer(int fd) {
    // Starting at now makes the first keep-alive go out on the first pass.
    auto nextKeepAlive = std::chrono::steady_clock::now();
    uint64_t read = 0;
    char buffer[4096];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        ::poll(&readable, 1, 100);
        // The poll caps each wait at 100 ms so keep-alives stay on time when nothing arrives;
        // after a timeout the recv fails with EAGAIN, which counts as nothing read.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // A return of 0 means the other side closed; EAGAIN, EWOULDBLOCK and EINTR only mean no
        // data yet.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return static_cast<int64_t>(read);
        }
        read += n > 0 ? static_cast<uint64_t>(n) : 0;
        if (std::chrono::steady_clock::now() >= nextKeepAlive) {
            // The keep-alive carries the running total of bytes read so far.
            const std::vector<uint8_t> count = PeerWire::EncodeKeepAlive(read);
            const std::vector<uint8_t> frame =
                PeerWire::EncodeFrame(PeerWire::kKeepAlive, count.data(), count.size());
            if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) {
                return static_cast<int64_t>(read);
            }
            // Adding 500 ms to the previous due time, not to now, keeps a fixed rhythm: after a
            // long stall, keep-alives go out on consecutive passes until the schedule catches up.
            nextKeepAlive += std::chrono::milliseconds(500);
        }
    }
}

int64_t StreamFrames(int fd, const std::vector<uint8_t>& frame) {
    // Whole frames, many to a write; a write the buffer takes only in part is finished before
    // the next, so nothing comes between a frame's bytes.
    std::vector<uint8_t> batch;
    // The batch holds whole copies of the frame and is at least 64 KiB; a 100-byte frame gives 656
    // copies, 65,600 bytes, since 655 copies make only 65,500.
    while (batch.size() < 64 * 1024) {
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    int64_t written = 0;
    for (;;) {
        size_t sent = 0;
        while (sent < batch.size()) {
            // MSG_NOSIGNAL makes a closed stream fail with an error instead of raising SIGPIPE, so
            // the count can be returned.
            const ssize_t n = ::send(fd, batch.data() + sent, batch.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A stream taken from a process that does not wait: wait here instead.
                pollfd writable{fd, POLLOUT, 0};
                ::poll(&writable, 1, -1);
                continue;
            }
            // A return of 0 or any other error ends the call; `written` sums the bytes over all
            // batches and can end partway through a frame.
            if (n <= 0) {
                return written;
            }
            sent += static_cast<size_t>(n);
            written += n;
        }
    }
}

// -------------------------------------------------------------------------------------------
// IdleStreamFlood

IdleStreamFlood::IdleStreamFlood(int32_t port, int count) : mPort(port) {
    for (int i = 0; i < count; ++i) {
        // A failed Open stores -1 in the slot, which Service tries again.
        mFds.push_back(Open());
    }
}

IdleStreamFlood::~IdleStreamFlood() {
    for (int fd : mFds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

int IdleStreamFlood::Open() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const sockaddr_in to = Loopback("127.0.0.1", mPort);
    // The socket is non-blocking, so EINPROGRESS only means the handshake is still going on; the
    // descriptor is kept, and a refusal shows up later as a recv error in Service.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void IdleStreamFlood::Service() {
    for (int& fd : mFds) {
        bool closed = fd < 0;
        if (!closed) {
            char byte = 0;
            // Consumes at most one byte per call; the aim is only to see whether the stream has
            // ended, while the flood itself sends nothing.
            const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
        // Only a stream that was open adds to mClosed; a slot already at -1 from a failed Open is
        // tried again without being counted.
        if (closed) {
            if (fd >= 0) {
                ::close(fd);
                ++mClosed;
            }
            fd = Open();
        }
    }
}

void IdleStreamFlood::Wait(int ms) const {
    std::vector<pollfd> fds;
    for (int fd : mFds) {
        if (fd >= 0) {
            // Only open streams are watched; a close by the other side makes a stream readable and
            // ends the wait early.
            fds.push_back({fd, POLLIN, 0});
        }
    }
    ::poll(fds.data(), fds.size(), ms);
}

int IdleStreamFlood::GetOpenCount() const {
    int open = 0;
    for (int fd : mFds) {
        // Connecting streams count as open, since only -1 marks a closed slot.
        open += fd >= 0 ? 1 : 0;
    }
    return open;
}

// -------------------------------------------------------------------------------------------
// ImpostorPeer

ImpostorPeer::ImpostorPeer(Config config) : mConfig(std::move(config)) {
    // Tries each port of the range in turn and keeps the first that binds, so a host on the first
    // port pushes the impostor to the next one; if none binds, mUdp stays -1 and IsOpen() is
    // false.
    for (int32_t i = 0; i < mConfig.discoveryPortCount && mUdp < 0; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in at = Loopback(mConfig.address, mConfig.discoveryPort + i);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
            mUdp = fd;
            mOwnDiscoveryPort = static_cast<uint16_t>(mConfig.discoveryPort + i);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in at = Loopback(mConfig.address, 0);
    socklen_t size = sizeof at;
    // On any failure mListen becomes -1 and mStreamPort stays 0; otherwise the port the system
    // picked is read back.
    if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
        ::listen(mListen, 16) != 0 ||
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (mListen >= 0) {
            ::close(mListen);
        }
        mListen = -1;
        return;
    }
    mStreamPort = ntohs(at.sin_port);
}

ImpostorPeer::~ImpostorPeer() {
    for (Link& link : mLinks) {
        ::close(link.fd);
    }
    if (mListen >= 0) {
        ::close(mListen);
    }
    if (mUdp >= 0) {
        ::close(mUdp);
    }
}

bool ImpostorPeer::Hear(HeardServer& heard) {
    uint8_t buffer[2048];
    bool found = false;
    // Drains every waiting datagram until recvfrom fails. It skips datagrams that do not decode,
    // those of another realm or session, and its own, matched by peer id.
    while (mUdp >= 0) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(mUdp, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) {
            break;
        }
        PeerWire::Announcement a;
        if (!PeerWire::DecodeAnnouncement(buffer, static_cast<size_t>(n), a) ||
            a.realm != mConfig.realm || a.sessionId != mConfig.sessionId ||
            a.peerId == mConfig.peerId) {
            continue;
        }
        if (a.kind == PeerWire::kQuery) {
            // A query gets a reply sent to the asker's address alone, and only while claiming.
            if (mClaiming) {
                Announce(PeerWire::kHere, &from);
            }
            continue;
        }
        // Only the first server announcement of this call is kept; any later ones are read and
        // dropped, so true means one was found in this drain.
        if (!found && a.kind == PeerWire::kHere && a.mode == 0) {
            heard.announcement = a;
            heard.discoveryPort = ntohs(from.sin_port);
            found = true;
        }
    }
    return found;
}

void ImpostorPeer::Claim(const String& displayName) {
    mDisplayName = displayName;
    mClaiming = true;
    // Clearing this makes the next Service() announce at once, whatever the schedule says.
    mAnnouncedOnce = false;
}

void ImpostorPeer::Announce(uint8_t kind, const void* to) {
    if (mUdp < 0) {
        return;
    }
    PeerWire::Announcement a;
    a.kind = kind;
    a.tcpPort = static_cast<uint16_t>(mStreamPort);
    a.mode = 0; // a server, as the host it copies
    a.realm = mConfig.realm;
    a.sessionId = mConfig.sessionId;
    a.peerId = mConfig.peerId;
    a.displayName = mDisplayName;
    const std::vector<uint8_t> bytes = PeerWire::EncodeAnnouncement(a);
    // A non-null `to` is the sockaddr_in of an asker from Hear and gets a single reply; otherwise
    // every port of the range except its own gets one.
    if (to != nullptr) {
        ::sendto(mUdp, bytes.data(), bytes.size(), MSG_DONTWAIT, static_cast<const sockaddr*>(to),
                 sizeof(sockaddr_in));
        return;
    }
    for (int32_t i = 0; i < mConfig.discoveryPortCount; ++i) {
        const int32_t port = mConfig.discoveryPort + i;
        if (port == mOwnDiscoveryPort) {
            continue;
        }
        const sockaddr_in at = Loopback(mConfig.address, port);
        ::sendto(mUdp, bytes.data(), bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&at), sizeof at);
    }
}

void ImpostorPeer::Service(int32_t nowMs) {
    HeardServer ignored;
    Hear(ignored); // answers queries
    // With an interval of 500, an announcement at 1000 sets the next one to 1500, so Service(1400)
    // skips and Service(1500) sends.
    if (mClaiming && (!mAnnouncedOnce || nowMs - mNextAnnounce >= 0)) {
        Announce(PeerWire::kHere, nullptr);
        mAnnouncedOnce = true;
        mNextAnnounce = nowMs + mConfig.announceIntervalMs;
    }
    ServeLinks();
}

void ImpostorPeer::ServeLinks() {
    while (mListen >= 0) {
        // Takes every pending connection first, then does one non-blocking read per link on each
        // call.
        const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            break;
        }
        mLinks.push_back(Link{fd, {}, false});
    }
    for (auto it = mLinks.begin(); it != mLinks.end();) {
        uint8_t buffer[1024];
        const ssize_t n = ::recv(it->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            ::close(it->fd);
            it = mLinks.erase(it);
            continue;
        }
        // Before the welcome, bytes pile up in `in` and a fresh reader parses all of them each
        // time, so a hello split across reads is decoded once it is complete. After the welcome,
        // bytes are read and dropped, and the link stays silent.
        if (n > 0 && !it->welcomed) {
            it->in.insert(it->in.end(), buffer, buffer + n);
            PeerFrameReader reader;
            std::vector<PeerFrameReader::Frame> frames;
            reader.Feed(it->in.data(), it->in.size(), frames);
            PeerWire::Hello hello;
            if (!frames.empty() && frames[0].type == PeerWire::kHello &&
                PeerWire::DecodeHello(frames[0].payload.data(), frames[0].payload.size(), hello)) {
                ++mHellos;
                const std::vector<uint8_t> welcome =
                    PeerWire::EncodeWelcome({mConfig.peerId, mDisplayName});
                const std::vector<uint8_t> frame =
                    PeerWire::EncodeFrame(PeerWire::kWelcome, welcome.data(), welcome.size());
                ::send(it->fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                it->welcomed = true;
                ++mWelcomes;
            }
        }
        ++it;
    }
}

// -------------------------------------------------------------------------------------------
// IdRepeater

IdRepeater::IdRepeater(const PeerWire::Announcement& copied, const std::string& address,
                       int32_t port, int32_t firstPort, int32_t portCount, Stream stream)
    : mAnnouncement(copied), mFirstPort(firstPort), mPortCount(portCount), mStream(stream) {
    mUdp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in from = Loopback(address, port);
    // Binding to address:port sets the source of every announcement; a failed bind leaves mUdp at
    // -1, and Send then sends nothing.
    if (mUdp >= 0 && ::bind(mUdp, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
        ::close(mUdp);
        mUdp = -1;
    }
    mStreamFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in at = Loopback(address, 0);
    socklen_t size = sizeof at;
    if (mStreamFd < 0 || ::bind(mStreamFd, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
        (stream != kRefuse && ::listen(mStreamFd, 16) != 0) ||
        ::getsockname(mStreamFd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (mStreamFd >= 0) {
            ::close(mStreamFd);
        }
        mStreamFd = -1;
        return;
    }
    mStreamPort = ntohs(at.sin_port);
    mAnnouncement.tcpPort = mStreamPort;
}

IdRepeater::~IdRepeater() {
    for (int fd : mHeld) {
        ::close(fd);
    }
    if (mStreamFd >= 0) {
        ::close(mStreamFd);
    }
    if (mUdp >= 0) {
        ::close(mUdp);
    }
}

int64_t IdRepeater::Send(uint8_t kind) {
    PeerWire::Announcement a = mAnnouncement;
    a.kind = kind;
    const std::vector<uint8_t> bytes = PeerWire::EncodeAnnouncement(a);
    int64_t sent = 0;
    for (int32_t i = 0; i < mPortCount && mUdp >= 0; ++i) {
        const sockaddr_in to = Loopback("127.0.0.1", mFirstPort + i);
        if (::sendto(mUdp, bytes.data(), bytes.size(), MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) {
            ++sent;
        }
    }
    return sent;
}

void IdRepeater::Service() {
    // With kRefuse nothing is accepted; each accepted stream adds to mTaken, including those
    // denied.
    while (mStreamFd >= 0 && mStream != kRefuse) {
        const int fd = ::accept4(mStreamFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            break;
        }
        ++mTaken;
        if (mStream == kDeny) {
            // The deny frame has no payload and is sent without waiting; the stream is closed
            // right after it.
            const std::vector<uint8_t> frame = PeerWire::EncodeFrame(PeerWire::kDeny, nullptr, 0);
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            continue;
        }
        mHeld.push_back(fd);
    }
    for (auto it = mHeld.begin(); it != mHeld.end();) {
        uint8_t buffer[1024];
        const ssize_t n = ::recv(*it, buffer, sizeof buffer, MSG_DONTWAIT);
        // Held streams are read and their bytes dropped; a close or hard error ends the stream and
        // adds to mEnded.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            ::close(*it);
            it = mHeld.erase(it);
            ++mEnded;
            continue;
        }
        ++it;
    }
}

} // namespace test
