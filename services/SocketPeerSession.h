#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/String.h"
#include "services/PeerFrameReader.h"
#include "services/PeerSession.h"
#include "services/PeerWire.h"

class SocketPeerMedium;

// One session of the socket medium (SocketPeerMedium): a UDP discovery socket on the first
// free port of the medium's range, a TCP listening socket on an ephemeral port of the same
// address, and one TCP stream per linked peer.
//
// Discovery: an available server or peer session announces itself (PeerWire announcement)
// to every port of the range at once and then every announce interval, and says "gone" when
// it hides or closes; available client and peer sessions list the announcements of their
// session id and realm, each peer id once, in the order first heard, and forget a peer not
// heard of within the expiry. What one source (a discovery socket: its address and port) says
// never hides, changes or redirects what another says: each source that announces an id is
// kept apart (its display name, its stream port, when it was last heard), confirms and
// removes only its own announcement, and the id stays listed while any source announces it.
// A joiner's attempt tries every source of the id side by side, each at the address its
// announcements come from and the stream port it last announced, and takes the first stream
// that welcomes it as that peer; sources heard while the attempt runs are tried too. The
// attempt fails once every source tried has failed and none was heard anew within the expiry
// since it began (or at the time-out). So a device repeating a band's id, however often and
// from wherever, can keep nobody from the band.
//
// Any device may send announcements, valid ones under ever new ids among them, so what
// discovery may cost is bounded: only an available session reads its discovery socket (a
// joiner in a band, hidden, reads nothing; what waited is thrown away when it shows itself
// again, before it asks the servers to answer); each pump reads at most the medium's
// datagrams a pump, for at most 1 ms, the rest waiting in the system's buffer (which drops
// what does not fit); the list holds at most the medium's most found peers, a place being one
// source's announcement of one id, the ones heard first keeping their places while they
// announce, and a new announcement is kept only when a place is free (an id is listed, and
// reported, with its first). One id keeps at most the medium's most sources of a peer. No source
// holds more than the medium's share of the list: a band speaks for itself from its own discovery
// socket, so one device announcing many ids (its own or others') from one socket takes a few
// places and leaves the rest to the bands. When the list is full, a source that holds fewer
// places than another by two or more takes the newest place of the source holding the most
// (its id reported unavailable when no other source announces it): a source holding one place
// is never pushed out, and a band that starts announcing is listed at its first announcement
// unless each place is held by a source that holds no other. The expiry counts
// only the time of pumps that read the socket to its end: while more comes than a pump reads,
// an announcement may have been dropped unread, so silence says nothing and nobody listed is
// forgotten for it.
//
// Linking: the caller's side opens a stream to each source's announced port, at the address
// its announcements come from, and sends hello (session id, its peer id and display name, the
// peer id it wants); the other side checks the session id, that the wanted id is its own and
// that the caller's id is neither its own nor already linked, then asks its owner; accepting
// answers welcome, which must carry the wanted id and the display name that source announced.
// The first stream welcomed is kept and the caller's other streams of the attempt are closed.
// From then on the peer id is bound to that stream: every data frame on it is that peer's,
// and no frame names a sender. A refused or malformed hello, a wrong welcome,
// a closed stream, or no answer within the time-out fails that stream. Data frames are
// capped (PeerWire::kMaxFramePayload; larger sends are refused), frames of unknown types are
// dropped, a frame header over the cap closes the link (an open link's peer is then
// disconnected, as when its stream ends), any other frame out of turn closes the link, and a
// link whose unsent bytes pass the medium's limit is dropped.
//
// An open link sends a keep-alive every keep-alive interval, carrying the bytes it has read
// from the stream; a link that brings no byte for the medium's silence bound, or whose peer's
// keep-alives show that bytes sent to it have stayed unread that long, is closed and its peer
// disconnected (the peer hangs, was stopped, went out of reach, or stopped reading). The
// silence is counted in this session's own pumps, each counting at most the medium's longest
// counted pump, so that a device whose own frames were slow does not blame its peers. Each
// pump reads at most the medium's bytes and frames a pump of each link, for at most 2 ms, the
// rest waiting in the system's buffer; what a link reads is paid from an allowance that fills
// at the medium's rate, and a link that exhausts it (it sends far more than a band does) is
// closed as a lost peer. So one peer costs a bounded share of a tick and of memory, whatever
// it sends.
//
// At most 16 accepted streams may wait
// for their handshake to finish: a new one pushes out the oldest that has not sent a hello (only
// when every place waits for the owner's answer is the new one closed at once), at most 16
// are taken from the listening queue per pump, each read as soon as it is taken, and one that
// has not sent a valid hello within the medium's hello wait is closed. So idle streams opened
// without end cannot keep a joiner's hello out. Main thread only.
class SocketPeerSession : public PeerSession {
public:
    SocketPeerSession(SocketPeerMedium& medium, uint64_t serial, const String& sessionId,
                      const String& displayName, int32_t mode, PeerSessionDelegate& delegate);
    // Says "gone" when visible and closes every socket.
    ~SocketPeerSession() override;
    SocketPeerSession(const SocketPeerSession&) = delete;
    SocketPeerSession& operator=(const SocketPeerSession&) = delete;

    // Opens the sockets; false when no discovery port or no stream port could be had.
    bool Open();
    // Reads and writes the sockets, runs the timers and queues the reports.
    void Pump(int32_t now);

    uint64_t GetSerial() const { return mSerial; }
    PeerSessionDelegate& GetDelegate() const { return mDelegate; }
    int32_t GetDiscoveryPort() const { return mDiscoveryPort; }
    int32_t GetStreamPort() const { return mStreamPort; }

    int32_t GetMode() const override { return mMode; }
    String GetPeerId() const override { return mPeerId; }
    String GetDisplayName() const override { return mDisplayName; }
    void SetAvailable(bool available) override;
    bool IsAvailable() const override { return mAvailable; }
    std::vector<String> GetPeersWithState(int32_t state) const override;
    String GetDisplayNameForPeer(const String& peer) const override;
    void Connect(const String& peer, int32_t timeoutSeconds) override;
    bool AcceptConnection(const String& peer) override;
    void DenyConnection(const String& peer) override;
    bool SendData(const int8_t* data, int32_t length, const std::vector<String>* peers) override;
    void DisconnectPeerFromAllPeers(const String& peer) override;
    void DisconnectFromAllPeers() override;

private:
    // Where a peer's announcements come from: the address (network order) and port of its
    // discovery socket.
    struct Source {
        uint32_t address = 0;
        uint16_t port = 0;
        bool operator==(const Source& other) const {
            return address == other.address && port == other.port;
        }
        bool operator!=(const Source& other) const { return !(*this == other); }
    };
    // One source's announcements of a peer id.
    struct Sighting {
        Source source; // the discovery socket they come from
        String displayName;
        uint16_t streamPort;
        int32_t lastHeard; // on the listening clock (mListenedMs)
        uint64_t order;    // when first heard, against every other place of the list
    };
    // A peer id listed: the sources announcing it, in the order first heard.
    struct Found {
        uint64_t order; // when listed, against the others
        std::vector<Sighting> sightings;
    };
    // The joiner's attempt to link to a peer: its sources are tried side by side.
    struct Attempt {
        bool active = false;
        String peer;
        int32_t started = 0;
        int32_t deadline = 0;
        std::vector<Source> triedSources;
        std::vector<Source> triedTargets; // the addresses and stream ports streams went to
        int32_t failure = kErrorTimedOut; // what the last stream that failed met
    };
    struct IdHash {
        size_t operator()(const String& id) const {
            return std::hash<std::u16string_view>()(
                std::u16string_view(id.GetData(), static_cast<size_t>(id.GetLength())));
        }
    };
    struct Link {
        enum Stage { kConnecting, kHelloSent, kAwaitHello, kRequested, kOpen };
        int fd = -1;
        Stage stage = kConnecting;
        bool outgoing = false;
        String peerId;
        String displayName;
        int32_t deadline = 0;
        std::vector<uint8_t> out;
        PeerFrameReader reader;
        bool closed = false;
        // Bytes read from the stream, written to it, and of those the most the peer's
        // keep-alives say it has read.
        uint64_t received = 0;
        uint64_t sent = 0;
        uint64_t acknowledged = 0;
        int32_t silentFor = 0;     // counted pump time since a byte came
        int32_t unreadFor = 0;     // counted pump time the peer has left sent bytes unread
        int32_t nextKeepAlive = 0; // when the next keep-alive goes (an open link)
        int64_t allowance = 0;     // what reads may still cost (bytes)
        bool heard = false;        // a byte came in this pump
    };

    bool Advertises() const { return mAvailable && mMode != kClient; }
    bool Browses() const { return mAvailable && mMode != kServer; }
    void Announce(uint8_t kind, const void* toAddress);
    void ReadDiscovery(int32_t now);
    // Throws away what waits on the discovery socket (a bounded amount).
    void DiscardDiscovery();
    // Forgets every peer found, each reported unavailable.
    void ForgetFound();
    // Whether a new announcement of `source` may take a place: it holds less than its share,
    // and a place is free or made free (the newest place of the source holding the most, when
    // that one holds two or more places more than `source`).
    bool MakeRoomFor(const Source& source);
    // Drops one source's place of a listed id (`index` in its sightings); the id goes, reported
    // unavailable, with its last. Returns whether the id is still listed.
    bool DropSighting(std::unordered_map<String, Found, IdHash>::iterator found, size_t index);
    // Opens a stream to each source of the attempt's peer not tried yet (a bounded number).
    void TryAttempt();
    // Tries new sources, and fails the attempt once no stream of it is left and no source may
    // still come (or at its time-out).
    void SettleAttempt(int32_t now);
    // Whether a link is a stream of the attempt under way.
    bool InAttempt(const Link& link) const;
    void AcceptLinks(int32_t now);
    std::unique_ptr<Link> NewLink(int fd, Link::Stage stage) const;
    void PumpLink(Link& link, int32_t now);
    // Closes an open link that has been silent or left unread too long; sends its keep-alive.
    void Watch(Link& link, int32_t now, int32_t counted);
    void Opened(Link& link, int32_t now);
    void HandleFrame(Link& link, PeerFrameReader::Frame& frame);
    void Write(Link& link, uint8_t type, const std::vector<uint8_t>& payload);
    void Flush(Link& link);
    // Closes the stream and queues what its end means to the owner.
    void Close(Link& link, int32_t failureCode);
    Link* FindLink(const String& peer, Link::Stage stage);
    bool IsLinkedOrAsking(const String& peer) const;
    void Report(std::function<void(PeerSessionDelegate&)> report);

    SocketPeerMedium& mMedium;
    uint64_t mSerial;
    String mSessionId;
    String mDisplayName;
    String mPeerId;
    int32_t mMode;
    PeerSessionDelegate& mDelegate;
    bool mAvailable = false;
    int mDiscoveryFd = -1;
    int mListenFd = -1;
    int32_t mDiscoveryPort = 0;
    int32_t mStreamPort = 0;
    int32_t mNextAnnounce = 0;
    int32_t mLastPump = 0;
    bool mPumped = false;
    std::unordered_map<String, Found, IdHash> mFound;
    uint64_t mFoundSerial = 0;
    // The time this session has listened with its discovery socket read to its end, which
    // the found peers' expiry counts; the pump that last read it.
    int32_t mListenedMs = 0;
    int32_t mLastListen = 0;
    bool mListening = false;
    std::vector<std::unique_ptr<Link>> mLinks;
    Attempt mAttempt;
};
