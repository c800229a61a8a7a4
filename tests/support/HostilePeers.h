#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/String.h"
#include "services/PeerWire.h"

namespace test {

// Hostile peers of the local band over sockets on 127.0.0.1, speaking the socket medium's
// forms (PeerWire): a flood of idle streams against a host's stream port, and an impostor
// that announces itself under a name it heard. Each is driven by Service() from the test's
// own loop (or a process of its own); nothing here blocks.

// `count` streams opened to a port and left silent; each one the other side closes is opened
// again at the next Service().
class IdleStreamFlood {
public:
    IdleStreamFlood(int32_t port, int count);
    ~IdleStreamFlood();
    IdleStreamFlood(const IdleStreamFlood&) = delete;
    IdleStreamFlood& operator=(const IdleStreamFlood&) = delete;

    void Service();
    // Waits up to `ms` for something to happen on one of the streams (one closed by the
    // other side), so a loop around it does not spin.
    void Wait(int ms) const;
    // Streams the other side has closed so far (each opened again).
    int64_t GetClosedCount() const { return mClosed; }
    // Streams open now (connected or connecting).
    int GetOpenCount() const;

private:
    int Open() const;

    int32_t mPort;
    std::vector<int> mFds;
    int64_t mClosed = 0;
};

// A device that links to a host's stream port as a band member would: a hello with the
// session's id, a peer id of its own and the host's peer id; the stream's descriptor (blocking)
// once the host has welcomed it, or -1 when it was refused or the stream failed.
int LinkAsMember(int32_t streamPort, const String& sessionId, const String& hostPeerId,
                 const String& peerId);

// Holds a member's link (from LinkAsMember) as a device that never sends its player: reads all
// it is sent and answers every 500 ms with a true keep-alive (the bytes it has read), until the
// other side closes the stream; the bytes read. The stream is left open for the caller.
int64_t HoldWithoutPlayer(int fd);

// Writes `frame` on a connected stream again and again, waiting while the other side's buffer
// is full, until the other side closes the stream; the bytes written. Nothing else may write
// on the stream meanwhile: a batch of frames the buffer takes only in part is finished before
// the next, so the stream stays cut in frames.
int64_t StreamFrames(int fd, const std::vector<uint8_t>& frame);

// Valid "here" announcements of servers that do not exist, each under a fresh peer id and
// name or under the same few again and again (the session id and realm given, a stream port
// where nothing listens), sent from a socket of its own to every port of a discovery range:
// what any device on the network can send, as fast as it likes.
class AnnouncementBurst {
public:
    AnnouncementBurst(std::string address, int32_t firstPort, int32_t portCount, String realm,
                      String sessionId);
    ~AnnouncementBurst();
    AnnouncementBurst(const AnnouncementBurst&) = delete;
    AnnouncementBurst& operator=(const AnnouncementBurst&) = delete;

    // Sends `count` announcements, each under a new id, to every port of the range (the system
    // drops what a full buffer cannot take); the datagrams sent.
    int64_t Send(int count);
    // Sends without pause for `ms` of the steady clock; the datagrams sent.
    int64_t SendFor(int ms);
    // Sends `count` announcements under the same ids every time ("steady-0" to
    // "steady-<count - 1>"), as fake bands that keep announcing themselves do; the datagrams
    // sent.
    int64_t SendSteady(int count);

private:
    int64_t SendAs(const String& peer);

    std::string mAddress;
    int32_t mFirstPort;
    int32_t mPortCount;
    String mRealm;
    String mSessionId;
    int mFd = -1;
    uint16_t mDeadPort = 0;
    int64_t mNext = 0;
};

// The first announcement of a server session heard on a discovery port: what an impostor
// copies.
struct HeardServer {
    PeerWire::Announcement announcement;
    uint16_t discoveryPort = 0; // the port it came from
};

// Another device claiming a name: from a discovery port of the range (the first free one) it
// hears the announcements there, and, once started, announces its own peer id with the
// display name it was given, every interval, to every port of the range, and answers
// queries; its stream port accepts every hello with a welcome (its id, the claimed name) and
// then stays silent.
class ImpostorPeer {
public:
    struct Config {
        std::string address = "127.0.0.1";
        int32_t discoveryPort = 0;
        int32_t discoveryPortCount = 16;
        int32_t announceIntervalMs = 500;
        String realm;
        String sessionId;
        String peerId = String(u"impostor");
    };

    explicit ImpostorPeer(Config config);
    ~ImpostorPeer();
    ImpostorPeer(const ImpostorPeer&) = delete;
    ImpostorPeer& operator=(const ImpostorPeer&) = delete;

    bool IsOpen() const { return mUdp >= 0 && mListen >= 0; }
    int32_t GetStreamPort() const { return mStreamPort; }
    // Reads the discovery port; true once a server announcement of the realm and session
    // other than its own has been heard (kept in `heard`).
    bool Hear(HeardServer& heard);
    // Starts announcing `displayName` (at the next Service()).
    void Claim(const String& displayName);
    // Announces when due, answers queries, welcomes hellos.
    void Service(int32_t nowMs);
    int GetWelcomesSent() const { return mWelcomes; }
    int GetHellosHeard() const { return mHellos; }

private:
    void Announce(uint8_t kind, const void* to);
    void ServeLinks();

    Config mConfig;
    int mUdp = -1;
    int mListen = -1;
    int32_t mStreamPort = 0;
    uint16_t mOwnDiscoveryPort = 0;
    String mDisplayName;
    bool mClaiming = false;
    int32_t mNextAnnounce = 0;
    bool mAnnouncedOnce = false;
    struct Link {
        int fd;
        std::vector<uint8_t> in;
        bool welcomed = false;
    };
    std::vector<Link> mLinks;
    int mWelcomes = 0;
    int mHellos = 0;
};

// A device repeating another's announcement: the same peer id, display name and mode with a
// stream port of its own, from a socket bound to `address` at `port` (0: a port of its own),
// to every port of a discovery range on 127.0.0.1, as often as the caller sends. What its
// stream port (at `address`) does with a stream that comes: holds it and never answers,
// answers deny and closes it, or refuses it (nothing listens there).
class IdRepeater {
public:
    enum Stream { kSilent, kDeny, kRefuse };

    IdRepeater(const PeerWire::Announcement& copied, const std::string& address, int32_t port,
               int32_t firstPort, int32_t portCount, Stream stream);
    ~IdRepeater();
    IdRepeater(const IdRepeater&) = delete;
    IdRepeater& operator=(const IdRepeater&) = delete;

    bool IsOpen() const { return mUdp >= 0 && mStreamFd >= 0; }
    uint16_t GetStreamPort() const { return mStreamPort; }
    // Sends the announcement (or says the peer is gone) once to every port of the range; the
    // datagrams sent.
    int64_t Send(uint8_t kind);
    // Takes the streams that came and notes those the other side has closed.
    void Service();
    int GetStreamsTaken() const { return mTaken; }
    // Streams held (kSilent) that the other side has closed.
    int GetStreamsEnded() const { return mEnded; }

private:
    PeerWire::Announcement mAnnouncement;
    int32_t mFirstPort;
    int32_t mPortCount;
    Stream mStream;
    int mUdp = -1;
    int mStreamFd = -1;
    uint16_t mStreamPort = 0;
    std::vector<int> mHeld;
    int mTaken = 0;
    int mEnded = 0;
};

} // namespace test
