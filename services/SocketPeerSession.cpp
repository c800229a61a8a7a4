#include "services/SocketPeerSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "services/SocketPeerMedium.h"

namespace {

// How long the owner may take to answer a request (and a caller waits for an answer).
constexpr int32_t kHelloTimeoutMs = 15000;
// Streams accepted but not yet answered. A new stream that finds them all taken pushes out
// the oldest one that has not said hello, so a peer opening idle streams without end cannot
// keep a joiner out, and cannot exhaust the session's sockets either.
constexpr size_t kMaxUnansweredLinks = 16;
// Streams taken from the listening queue in one pump: each may push out an older one, so
// this is also how many idle streams a pump may close. A stream waits in the queue until its
// turn, its hello arriving meanwhile, and is read as soon as it is taken; it then lives at
// least until the next pump has read every stream again, as eviction only comes with new
// streams, after those reads.
constexpr int kMaxAcceptsPerPump = static_cast<int>(kMaxUnansweredLinks);
// The listening queue: room for every stream a flood of idle streams keeps coming back with
// while the pumps take kMaxAcceptsPerPump at a time, so that a joiner's connection is queued
// rather than dropped (the system caps it at its own limit).
constexpr int kListenBacklog = 128;
// The longest one link's reads may take in one pump (the rest waits for the next pump).
constexpr auto kMaxReadTime = std::chrono::milliseconds(2);
// The longest the discovery socket's reads may take in one pump.
constexpr auto kMaxDiscoveryTime = std::chrono::milliseconds(1);
// What a session that shows itself again throws away of what waited on its discovery socket
// while it was hidden (the system's buffer holds a few hundred announcements).
constexpr int32_t kMaxDiscardedDatagrams = 1024;
// The longest time since the pump before that refills a link's read allowance: a pump that
// comes late does not let a peer send a burst of the whole gap's worth.
constexpr int32_t kMaxRefillMs = 1000;

// A fresh peer id: 16 hexadecimal digits.
String NewPeerId() {
    static std::random_device device;
    static std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
    const uint64_t value = random();
    char16_t units[17];
    for (int i = 0; i < 16; ++i) {
        const int digit = static_cast<int>((value >> (60 - 4 * i)) & 0xf);
        units[i] = static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
    }
    units[16] = 0;
    return String(units);
}

bool AddressOf(const std::string& address, int32_t port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

void CloseSocket(int& fd) {
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        fd = -1;
    }
}

bool Retry() {
    return errno == EINTR;
}

bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

SocketPeerSession::SocketPeerSession(SocketPeerMedium& medium, uint64_t serial,
                                     const String& sessionId, const String& displayName,
                                     int32_t mode, PeerSessionDelegate& delegate)
    : mMedium(medium), mSerial(serial), mSessionId(sessionId), mDisplayName(displayName),
      mPeerId(NewPeerId()), mMode(mode), mDelegate(delegate) {}

SocketPeerSession::~SocketPeerSession() {
    if (Advertises()) {
        Announce(PeerWire::kGone, nullptr);
    }
    for (auto& link : mLinks) {
        CloseSocket(link->fd);
    }
    CloseSocket(mListenFd);
    CloseSocket(mDiscoveryFd);
    mMedium.Forget(*this);
}

bool SocketPeerSession::Open() {
    const SocketPeerMedium::Config& config = mMedium.GetConfig();
    for (int32_t i = 0; i < config.discoveryPortCount && mDiscoveryFd < 0; ++i) {
        sockaddr_in address{};
        if (!AddressOf(config.address, config.discoveryPort + i, address)) {
            return false;
        }
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            mDiscoveryFd = fd;
            mDiscoveryPort = config.discoveryPort + i;
        } else {
            ::close(fd);
        }
    }
    if (mDiscoveryFd < 0) {
        return false;
    }
    sockaddr_in address{};
    if (!AddressOf(config.address, 0, address)) {
        return false;
    }
    mListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    socklen_t size = sizeof address;
    if (mListenFd < 0 || ::bind(mListenFd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(mListenFd, kListenBacklog) != 0 ||
        ::getsockname(mListenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        CloseSocket(mListenFd);
        CloseSocket(mDiscoveryFd);
        return false;
    }
    mStreamPort = ntohs(address.sin_port);
    return true;
}

void SocketPeerSession::Report(std::function<void(PeerSessionDelegate&)> report) {
    mMedium.Queue(mSerial, std::move(report));
}

void SocketPeerSession::Announce(uint8_t kind, const void* toAddress) {
    if (mDiscoveryFd < 0) {
        return;
    }
    const SocketPeerMedium::Config& config = mMedium.GetConfig();
    PeerWire::Announcement announcement;
    announcement.kind = kind;
    announcement.tcpPort = static_cast<uint16_t>(mStreamPort);
    announcement.mode = static_cast<uint8_t>(mMode);
    announcement.realm = config.realm;
    announcement.sessionId = mSessionId;
    announcement.peerId = mPeerId;
    announcement.displayName = mDisplayName;
    const std::vector<uint8_t> bytes = PeerWire::EncodeAnnouncement(announcement);
    auto sendTo = [&](const sockaddr_in& address) {
        ::sendto(mDiscoveryFd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address);
    };
    if (toAddress != nullptr) {
        sendTo(*static_cast<const sockaddr_in*>(toAddress));
        return;
    }
    for (int32_t i = 0; i < config.discoveryPortCount; ++i) {
        const int32_t port = config.discoveryPort + i;
        sockaddr_in address{};
        if (port != mDiscoveryPort && AddressOf(config.address, port, address)) {
            sendTo(address);
        }
    }
}

void SocketPeerSession::ReadDiscovery(int32_t now) {
    if (!mAvailable || mDiscoveryFd < 0) {
        return; // a hidden session neither answers nor looks
    }
    const SocketPeerMedium::Config& config = mMedium.GetConfig();
    const auto started = std::chrono::steady_clock::now();
    uint8_t buffer[2048];
    bool drained = false;
    for (int32_t read = 0; !drained;) {
        if (read >= config.discoveryDatagramsPerPump ||
            (read > 0 && std::chrono::steady_clock::now() - started >= kMaxDiscoveryTime)) {
            break; // the rest waits in the system's buffer for the next pump
        }
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got = ::recvfrom(mDiscoveryFd, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0) {
            drained = !Retry();
            continue;
        }
        ++read;
        PeerWire::Announcement a;
        if (!PeerWire::DecodeAnnouncement(buffer, static_cast<size_t>(got), a) ||
            a.realm != config.realm || a.sessionId != mSessionId || a.peerId == mPeerId ||
            a.peerId.IsEmpty()) {
            continue;
        }
        if (a.kind == PeerWire::kQuery) {
            if (Advertises()) {
                Announce(PeerWire::kHere, &from);
            }
            continue;
        }
        if (!Browses() || a.mode == kClient) {
            continue;
        }
        const Source source{from.sin_addr.s_addr, ntohs(from.sin_port)};
        auto it = mFound.find(a.peerId);
        size_t index = 0;
        while (it != mFound.end() && index < it->second.sightings.size() &&
               it->second.sightings[index].source != source) {
            ++index;
        }
        const bool known = it != mFound.end() && index < it->second.sightings.size();
        if (a.kind == PeerWire::kGone) {
            if (known) {
                DropSighting(it, index); // what this source said, and nothing else
            }
            continue;
        }
        if (known) {
            Sighting& sighting = it->second.sightings[index];
            sighting.lastHeard = mListenedMs;
            sighting.streamPort = a.tcpPort;
            continue;
        }
        if ((it != mFound.end() &&
             it->second.sightings.size() >= static_cast<size_t>(config.maxSourcesPerPeer)) ||
            !MakeRoomFor(source)) {
            continue; // those heard first keep their places
        }
        // Making room may have taken a place of this very id.
        it = mFound.find(a.peerId);
        const Sighting sighting{source, a.displayName, a.tcpPort, mListenedMs, mFoundSerial++};
        if (it != mFound.end()) {
            it->second.sightings.push_back(sighting);
            continue;
        }
        mFound.emplace(a.peerId, Found{sighting.order, {sighting}});
        const String peer = a.peerId;
        Report([peer](PeerSessionDelegate& d) {
            d.OnPeerStateChanged(peer, PeerSessionDelegate::kAvailable);
        });
    }
    // Only time in which every announcement that came was read counts toward the expiry.
    if (drained && mListening) {
        mListenedMs += std::max(now - mLastListen, 0);
    }
    mLastListen = now;
    mListening = true;
    for (auto it = mFound.begin(); it != mFound.end();) {
        std::vector<Sighting>& sightings = it->second.sightings;
        sightings.erase(std::remove_if(sightings.begin(), sightings.end(),
                                       [&](const Sighting& sighting) {
                                           return mListenedMs - sighting.lastHeard >
                                                  config.expiryMs;
                                       }),
                        sightings.end());
        if (sightings.empty()) {
            const String peer = it->first;
            it = mFound.erase(it);
            Report([peer](PeerSessionDelegate& d) {
                d.OnPeerStateChanged(peer, PeerSessionDelegate::kUnavailable);
            });
        } else {
            ++it;
        }
    }
}

bool SocketPeerSession::DropSighting(std::unordered_map<String, Found, IdHash>::iterator found,
                                     size_t index) {
    std::vector<Sighting>& sightings = found->second.sightings;
    sightings.erase(sightings.begin() + static_cast<std::ptrdiff_t>(index));
    if (!sightings.empty()) {
        return true;
    }
    const String peer = found->first;
    mFound.erase(found);
    Report([peer](PeerSessionDelegate& d) {
        d.OnPeerStateChanged(peer, PeerSessionDelegate::kUnavailable);
    });
    return false;
}

void SocketPeerSession::DiscardDiscovery() {
    const auto started = std::chrono::steady_clock::now();
    uint8_t buffer[2048];
    for (int32_t i = 0; mDiscoveryFd >= 0 && i < kMaxDiscardedDatagrams; ++i) {
        const ssize_t got = ::recv(mDiscoveryFd, buffer, sizeof buffer, 0);
        if ((got < 0 && !Retry()) ||
            std::chrono::steady_clock::now() - started >= kMaxDiscoveryTime) {
            break;
        }
    }
}

void SocketPeerSession::ForgetFound() {
    std::vector<std::pair<uint64_t, String>> peers;
    for (const auto& [peer, found] : mFound) {
        peers.emplace_back(found.order, peer);
    }
    std::sort(peers.begin(), peers.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    mFound.clear();
    mListening = false;
    for (const auto& entry : peers) {
        const String peer = entry.second;
        Report([peer](PeerSessionDelegate& d) {
            d.OnPeerStateChanged(peer, PeerSessionDelegate::kUnavailable);
        });
    }
}

bool SocketPeerSession::MakeRoomFor(const Source& source) {
    const SocketPeerMedium::Config& config = mMedium.GetConfig();
    // The places each source holds (a handful of sources: the list's bound is small).
    std::vector<std::pair<Source, int32_t>> holders;
    size_t places = 0;
    for (const auto& entry : mFound) {
        for (const Sighting& sighting : entry.second.sightings) {
            ++places;
            auto holder = std::find_if(holders.begin(), holders.end(),
                                       [&](const auto& h) { return h.first == sighting.source; });
            if (holder == holders.end()) {
                holders.emplace_back(sighting.source, 1);
            } else {
                ++holder->second;
            }
        }
    }
    const auto own = std::find_if(holders.begin(), holders.end(),
                                  [&](const auto& h) { return h.first == source; });
    const int32_t held = own != holders.end() ? own->second : 0;
    if (held >= config.maxFoundPerSource) {
        return false;
    }
    if (places < static_cast<size_t>(config.maxFoundPeers)) {
        return true;
    }
    // The list is full: the source holding the most places, and of those places its newest.
    const auto most =
        std::max_element(holders.begin(), holders.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    // Taking a place of a source that holds just one more would only swap who holds more.
    if (most == holders.end() || most->second < held + 2) {
        return false;
    }
    auto newest = mFound.end();
    size_t newestIndex = 0;
    for (auto it = mFound.begin(); it != mFound.end(); ++it) {
        const std::vector<Sighting>& sightings = it->second.sightings;
        for (size_t i = 0; i < sightings.size(); ++i) {
            if (sightings[i].source == most->first &&
                (newest == mFound.end() ||
                 sightings[i].order > newest->second.sightings[newestIndex].order)) {
                newest = it;
                newestIndex = i;
            }
        }
    }
    DropSighting(newest, newestIndex);
    return true;
}

void SocketPeerSession::AcceptLinks(int32_t now) {
    for (int accepted = 0; mListenFd >= 0 && accepted < kMaxAcceptsPerPump;) {
        const int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (Retry() || errno == ECONNABORTED) {
                continue;
            }
            break;
        }
        ++accepted;
        const size_t unanswered = static_cast<size_t>(
            std::count_if(mLinks.begin(), mLinks.end(), [](const std::unique_ptr<Link>& l) {
                return !l->closed &&
                       (l->stage == Link::kAwaitHello || l->stage == Link::kRequested);
            }));
        if (unanswered >= kMaxUnansweredLinks) {
            // The oldest stream still without a hello makes room (the links keep the order
            // they were accepted in); with every place held by a request, the new one goes.
            auto oldest =
                std::find_if(mLinks.begin(), mLinks.end(), [](const std::unique_ptr<Link>& l) {
                    return !l->closed && l->stage == Link::kAwaitHello;
                });
            if (oldest == mLinks.end()) {
                ::close(fd);
                continue;
            }
            Close(**oldest, 0);
        }
        auto link = NewLink(fd, Link::kAwaitHello);
        link->deadline = now + mMedium.GetConfig().helloWaitMs;
        mLinks.push_back(std::move(link));
        // A joiner's hello is usually there already: read it before newer streams come.
        PumpLink(*mLinks.back(), now);
    }
}

void SocketPeerSession::Pump(int32_t now) {
    const SocketPeerMedium::Config& config = mMedium.GetConfig();
    if (Advertises() && now - mNextAnnounce >= 0) {
        Announce(PeerWire::kHere, nullptr);
        mNextAnnounce = now + config.announceIntervalMs;
    }
    ReadDiscovery(now);
    // The time since the pump before, as the links' silence counts it and as it refills their
    // read allowances.
    const int32_t gap = mPumped ? std::max(now - mLastPump, 0) : 0;
    const int32_t counted = std::min(gap, config.maxCountedPumpMs);
    const int64_t refill =
        static_cast<int64_t>(config.readBytesPerSecond) * std::min(gap, kMaxRefillMs) / 1000;
    mLastPump = now;
    mPumped = true;
    // The streams already accepted are read before new ones are taken, so a hello that has
    // arrived is seen before a new stream could push its stream out.
    for (size_t i = 0; i < mLinks.size(); ++i) {
        Link& link = *mLinks[i];
        link.allowance =
            std::min(link.allowance + refill, static_cast<int64_t>(config.readBurstBytes));
        PumpLink(link, now);
        Watch(link, now, counted);
    }
    AcceptLinks(now);
    SettleAttempt(now);
    for (auto it = mLinks.begin(); it != mLinks.end();) {
        it = (*it)->closed ? mLinks.erase(it) : it + 1;
    }
}

void SocketPeerSession::PumpLink(Link& link, int32_t now) {
    if (link.closed) {
        return;
    }
    if (link.stage == Link::kConnecting) {
        pollfd p{link.fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) {
            if (now - link.deadline >= 0) {
                Close(link, kErrorTimedOut);
            }
            return;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(link.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            Close(link, kErrorConnectionRefused);
            return;
        }
        link.stage = Link::kHelloSent;
        Write(link, PeerWire::kHello,
              PeerWire::EncodeHello({mSessionId, mPeerId, mDisplayName, link.peerId}));
    }
    // Read in small pieces, so that the bounds of a pump are kept to within a piece.
    const SocketPeerMedium::Config& config = mMedium.GetConfig();
    uint8_t buffer[1024];
    std::vector<PeerFrameReader::Frame> frames;
    const auto started = std::chrono::steady_clock::now();
    int32_t bytesRead = 0;
    int32_t framesRead = 0;
    link.heard = false;
    while (!link.closed) {
        if (bytesRead >= config.readBytesPerPump || framesRead >= config.readFramesPerPump ||
            (bytesRead > 0 && std::chrono::steady_clock::now() - started >= kMaxReadTime)) {
            break; // the rest waits in the system's buffer for the next pump
        }
        const size_t want =
            std::min(sizeof buffer, static_cast<size_t>(config.readBytesPerPump - bytesRead));
        const ssize_t got = ::recv(link.fd, buffer, want, MSG_DONTWAIT);
        if (got > 0) {
            link.heard = true;
            link.received += static_cast<uint64_t>(got);
            bytesRead += static_cast<int32_t>(got);
            frames.clear();
            const int32_t dropped = link.reader.GetDroppedCount();
            const bool intact = link.reader.Feed(buffer, static_cast<size_t>(got), frames);
            const int32_t count =
                static_cast<int32_t>(frames.size()) + link.reader.GetDroppedCount() - dropped;
            framesRead += count;
            link.allowance -= got + static_cast<int64_t>(SocketPeerMedium::kFrameReadCost) * count;
            if (link.allowance < 0) {
                // Far more than a band sends: the link ends as a lost peer, and what it sent
                // is not delivered.
                Close(link, kErrorConnectionRefused);
                break;
            }
            for (PeerFrameReader::Frame& frame : frames) {
                if (link.closed) {
                    break;
                }
                HandleFrame(link, frame);
            }
            if (!intact) {
                // A frame over the cap: nothing after it can be read as frames, so the link
                // ends (an open one as a lost peer) rather than swallow all the peer sends.
                Close(link, kErrorConnectionRefused);
            }
            continue;
        }
        if (got < 0 && Retry()) {
            continue;
        }
        if (got < 0 && WouldBlock()) {
            break;
        }
        Close(link, kErrorConnectionRefused); // end of stream or a failed read
    }
    Flush(link);
    if (!link.closed && link.stage != Link::kOpen && now - link.deadline >= 0) {
        Close(link, kErrorTimedOut);
    }
}

std::unique_ptr<SocketPeerSession::Link> SocketPeerSession::NewLink(int fd,
                                                                    Link::Stage stage) const {
    auto link = std::make_unique<Link>();
    link->fd = fd;
    link->stage = stage;
    link->allowance = mMedium.GetConfig().readBurstBytes;
    return link;
}

void SocketPeerSession::Opened(Link& link, int32_t now) {
    link.stage = Link::kOpen;
    link.silentFor = 0;
    link.unreadFor = 0;
    link.nextKeepAlive = now; // the first goes with the next pump
}

void SocketPeerSession::Watch(Link& link, int32_t now, int32_t counted) {
    if (link.closed || link.stage != Link::kOpen) {
        return;
    }
    const SocketPeerMedium::Config& config = mMedium.GetConfig();
    link.silentFor = link.heard ? 0 : link.silentFor + counted;
    link.unreadFor = link.sent > link.acknowledged ? link.unreadFor + counted : 0;
    if (link.silentFor > config.silenceMs || link.unreadFor > config.silenceMs) {
        Close(link, kErrorTimedOut);
        return;
    }
    if (now - link.nextKeepAlive >= 0) {
        Write(link, PeerWire::kKeepAlive, PeerWire::EncodeKeepAlive(link.received));
        Flush(link);
        link.nextKeepAlive = now + config.keepAliveMs;
    }
}

void SocketPeerSession::HandleFrame(Link& link, PeerFrameReader::Frame& frame) {
    switch (link.stage) {
    case Link::kAwaitHello: {
        PeerWire::Hello hello;
        const bool valid =
            frame.type == PeerWire::kHello &&
            PeerWire::DecodeHello(frame.payload.data(), frame.payload.size(), hello) &&
            hello.sessionId == mSessionId && hello.toPeer == mPeerId && !hello.fromPeer.IsEmpty() &&
            hello.fromPeer != mPeerId && !IsLinkedOrAsking(hello.fromPeer) && mMode != kClient;
        if (!valid) {
            Write(link, PeerWire::kDeny, {});
            Flush(link);
            Close(link, 0);
            return;
        }
        link.stage = Link::kRequested;
        link.deadline = mMedium.Now() + kHelloTimeoutMs; // the owner's time to answer
        link.peerId = hello.fromPeer;
        link.displayName = hello.displayName;
        const String peer = hello.fromPeer;
        Report([peer](PeerSessionDelegate& d) { d.OnConnectionRequest(peer); });
        return;
    }
    case Link::kHelloSent: {
        PeerWire::Welcome welcome;
        if (frame.type == PeerWire::kWelcome &&
            PeerWire::DecodeWelcome(frame.payload.data(), frame.payload.size(), welcome) &&
            welcome.peerId == link.peerId && welcome.displayName == link.displayName) {
            Opened(link, mMedium.Now());
            link.displayName = welcome.displayName;
            // The attempt is over: its other streams go without a word.
            mAttempt.active = false;
            for (auto& other : mLinks) {
                if (other.get() != &link && other->outgoing && other->stage != Link::kOpen &&
                    other->peerId == link.peerId) {
                    Close(*other, 0);
                }
            }
            const String peer = link.peerId;
            Report([peer](PeerSessionDelegate& d) {
                d.OnPeerStateChanged(peer, PeerSessionDelegate::kConnected);
            });
            return;
        }
        Close(link, kErrorConnectionRefused);
        return;
    }
    case Link::kOpen:
        if (frame.type == PeerWire::kKeepAlive) {
            uint64_t read = 0;
            // A count past what was sent is no news of the peer reading.
            if (PeerWire::DecodeKeepAlive(frame.payload.data(), frame.payload.size(), read) &&
                read > link.acknowledged && read <= link.sent) {
                link.acknowledged = read;
                link.unreadFor = 0;
            }
            return;
        }
        if (frame.type == PeerWire::kData) {
            const String peer = link.peerId;
            auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(frame.payload));
            Report([peer, bytes](PeerSessionDelegate& d) {
                d.OnDataReceived(peer, reinterpret_cast<const int8_t*>(bytes->data()),
                                 static_cast<int32_t>(bytes->size()));
            });
        }
        return; // any other frame on an open link is dropped
    default:
        Close(link, kErrorConnectionRefused); // nothing may come before the answer
        return;
    }
}

void SocketPeerSession::Write(Link& link, uint8_t type, const std::vector<uint8_t>& payload) {
    if (link.closed) {
        return;
    }
    const std::vector<uint8_t> frame = PeerWire::EncodeFrame(type, payload.data(), payload.size());
    if (frame.empty()) {
        return;
    }
    if (link.out.size() + frame.size() > static_cast<size_t>(mMedium.GetConfig().maxQueuedBytes)) {
        Close(link, kErrorConnectionRefused);
        return;
    }
    link.out.insert(link.out.end(), frame.begin(), frame.end());
}

void SocketPeerSession::Flush(Link& link) {
    size_t sent = 0;
    while (!link.closed && link.stage != Link::kConnecting && sent < link.out.size()) {
        const ssize_t n = ::send(link.fd, link.out.data() + sent, link.out.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            link.sent += static_cast<uint64_t>(n);
        } else if (n < 0 && Retry()) {
            continue;
        } else if (n < 0 && WouldBlock()) {
            break;
        } else {
            Close(link, kErrorConnectionRefused);
        }
    }
    if (!link.closed) {
        link.out.erase(link.out.begin(), link.out.begin() + static_cast<std::ptrdiff_t>(sent));
    }
}

void SocketPeerSession::Close(Link& link, int32_t failureCode) {
    if (link.closed) {
        return;
    }
    link.closed = true;
    CloseSocket(link.fd);
    link.out.clear();
    const String peer = link.peerId;
    if (link.stage == Link::kOpen) {
        Report([peer](PeerSessionDelegate& d) {
            d.OnPeerStateChanged(peer, PeerSessionDelegate::kDisconnected);
        });
    } else if (link.outgoing && failureCode != 0) {
        // The attempt goes on with its other streams and sources (SettleAttempt).
        mAttempt.failure = failureCode;
    }
}

bool SocketPeerSession::InAttempt(const Link& link) const {
    return mAttempt.active && !link.closed && link.outgoing && link.stage != Link::kOpen &&
           link.peerId == mAttempt.peer;
}

void SocketPeerSession::TryAttempt() {
    const auto found = mFound.find(mAttempt.peer);
    if (!mAttempt.active || found == mFound.end()) {
        return;
    }
    // Each source once an attempt, and twice as many sources as an id keeps: sources that come
    // and go cannot make the attempt open streams without end.
    const size_t most = 2 * static_cast<size_t>(mMedium.GetConfig().maxSourcesPerPeer);
    for (const Sighting& sighting : found->second.sightings) {
        const std::vector<Source>& tried = mAttempt.triedSources;
        if (tried.size() >= most ||
            std::find(tried.begin(), tried.end(), sighting.source) != tried.end()) {
            continue;
        }
        mAttempt.triedSources.push_back(sighting.source);
        // The stream goes to the address the source's announcements come from: whatever it
        // says, it can only point at streams of its own address.
        const Source target{sighting.source.address, sighting.streamPort};
        const std::vector<Source>& targets = mAttempt.triedTargets;
        if (std::find(targets.begin(), targets.end(), target) != targets.end()) {
            continue; // a stream to there is already under way, or failed
        }
        mAttempt.triedTargets.push_back(target);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = target.address;
        address.sin_port = htons(target.port);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0 || (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       errno != EINPROGRESS)) {
            if (fd >= 0) {
                ::close(fd);
            }
            mAttempt.failure = kErrorConnectionRefused;
            continue;
        }
        auto link = NewLink(fd, Link::kConnecting);
        link->outgoing = true;
        link->peerId = mAttempt.peer;
        link->displayName = sighting.displayName;
        link->deadline = mAttempt.deadline;
        mLinks.push_back(std::move(link));
    }
}

void SocketPeerSession::SettleAttempt(int32_t now) {
    if (!mAttempt.active) {
        return;
    }
    TryAttempt();
    for (const auto& link : mLinks) {
        if (InAttempt(*link)) {
            return; // each stream ends by the attempt's time-out at the latest
        }
    }
    // Every stream failed. A source of the peer that was not heard yet (the attempt began
    // with the first heard) announces within the expiry, or the peer is gone.
    if (now - mAttempt.started < mMedium.GetConfig().expiryMs && now - mAttempt.deadline < 0) {
        return;
    }
    mAttempt.active = false;
    const String peer = mAttempt.peer;
    const int32_t failure = mAttempt.failure;
    Report([peer, failure](PeerSessionDelegate& d) { d.OnConnectionFailed(peer, failure); });
}

SocketPeerSession::Link* SocketPeerSession::FindLink(const String& peer, Link::Stage stage) {
    for (auto& link : mLinks) {
        if (!link->closed && link->stage == stage && link->peerId == peer) {
            return link.get();
        }
    }
    return nullptr;
}

bool SocketPeerSession::IsLinkedOrAsking(const String& peer) const {
    for (const auto& link : mLinks) {
        if (!link->closed && link->peerId == peer && link->stage != Link::kAwaitHello) {
            return true;
        }
    }
    return false;
}

void SocketPeerSession::SetAvailable(bool available) {
    if (available == mAvailable) {
        return;
    }
    const bool advertised = Advertises();
    const bool browsed = Browses();
    mAvailable = available;
    if (!advertised && Advertises()) {
        mNextAnnounce = mMedium.Now(); // the next pump announces at once
    } else if (advertised && !Advertises()) {
        Announce(PeerWire::kGone, nullptr);
    }
    if (!browsed && Browses()) {
        // What came while hidden is stale: thrown away before the servers are asked to
        // answer at once.
        DiscardDiscovery();
        Announce(PeerWire::kQuery, nullptr);
    } else if (browsed && !Browses()) {
        ForgetFound();
    }
}

std::vector<String> SocketPeerSession::GetPeersWithState(int32_t state) const {
    std::vector<String> peers;
    if (state == PeerSessionDelegate::kAvailable) {
        std::vector<std::pair<uint64_t, String>> found;
        found.reserve(mFound.size());
        for (const auto& [peer, entry] : mFound) {
            found.emplace_back(entry.order, peer);
        }
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& entry : found) {
            peers.push_back(std::move(entry.second));
        }
    } else if (state == PeerSessionDelegate::kConnected) {
        for (const auto& link : mLinks) {
            if (!link->closed && link->stage == Link::kOpen) {
                peers.push_back(link->peerId);
            }
        }
    }
    return peers;
}

String SocketPeerSession::GetDisplayNameForPeer(const String& peer) const {
    for (const auto& link : mLinks) {
        if (!link->closed && link->peerId == peer && !link->displayName.IsEmpty()) {
            return link->displayName;
        }
    }
    const auto found = mFound.find(peer);
    return found != mFound.end() ? found->second.sightings.front().displayName : String();
}

void SocketPeerSession::Connect(const String& peer, int32_t timeoutSeconds) {
    if (mAttempt.active) {
        Report([peer](PeerSessionDelegate& d) {
            d.OnConnectionFailed(peer, kErrorAttemptInProgress);
        });
        return;
    }
    if (mFound.find(peer) == mFound.end() || IsLinkedOrAsking(peer)) {
        Report([peer](PeerSessionDelegate& d) { d.OnConnectionFailed(peer, kErrorPeerNotFound); });
        return;
    }
    const int32_t now = mMedium.Now();
    mAttempt = Attempt{};
    mAttempt.active = true;
    mAttempt.peer = peer;
    mAttempt.started = now;
    mAttempt.deadline = now + timeoutSeconds * 1000;
    TryAttempt();
}

bool SocketPeerSession::AcceptConnection(const String& peer) {
    Link* link = FindLink(peer, Link::kRequested);
    if (link == nullptr) {
        return false;
    }
    Write(*link, PeerWire::kWelcome, PeerWire::EncodeWelcome({mPeerId, mDisplayName}));
    Opened(*link, mMedium.Now());
    Flush(*link);
    if (link->closed) {
        return false;
    }
    Report([peer](PeerSessionDelegate& d) {
        d.OnPeerStateChanged(peer, PeerSessionDelegate::kConnected);
    });
    return true;
}

void SocketPeerSession::DenyConnection(const String& peer) {
    if (Link* link = FindLink(peer, Link::kRequested)) {
        Write(*link, PeerWire::kDeny, {});
        Flush(*link);
        Close(*link, 0);
    }
}

bool SocketPeerSession::SendData(const int8_t* data, int32_t length,
                                 const std::vector<String>* peers) {
    if (data == nullptr || length <= 0 || length > PeerWire::kMaxFramePayload) {
        return false;
    }
    const std::vector<uint8_t> payload(reinterpret_cast<const uint8_t*>(data),
                                       reinterpret_cast<const uint8_t*>(data) + length);
    bool sent = false;
    for (auto& link : mLinks) {
        if (link->closed || link->stage != Link::kOpen) {
            continue;
        }
        bool wanted = peers == nullptr;
        for (size_t i = 0; peers != nullptr && i < peers->size() && !wanted; ++i) {
            wanted = (*peers)[i] == link->peerId;
        }
        if (!wanted) {
            continue;
        }
        Write(*link, PeerWire::kData, payload);
        Flush(*link);
        sent = sent || !link->closed;
    }
    return sent;
}

void SocketPeerSession::DisconnectPeerFromAllPeers(const String& peer) {
    if (Link* link = FindLink(peer, Link::kOpen)) {
        Close(*link, 0);
    }
}

void SocketPeerSession::DisconnectFromAllPeers() {
    mAttempt.active = false; // an attempt under way is given up without a report
    for (auto& link : mLinks) {
        Close(*link, 0);
    }
    SetAvailable(false);
}
