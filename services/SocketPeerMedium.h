#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/String.h"
#include "framework/TimeControlled.h"
#include "services/PeerMedium.h"

class PeerSessionDelegate;
class SocketPeerSession;

// The peer-to-peer session service of this machine, over sockets (SocketPeerSession): each
// session finds the others of the same session id and realm by UDP datagrams sent to every
// port of a small discovery range on one address (the loopback by default), and links to a
// peer by one TCP stream carrying capped frames (PeerWire). Several programs, or several
// media in one process, on the same machine find each other this way.
//
// Nothing here has a thread: Poll reads and writes every socket without blocking and then
// delivers what happened to the sessions' delegates, on the caller's thread. While a
// session lives the medium is registered in the global time, so the frame polls it; tests
// call Poll themselves. A delegate may release its session, or create another, from a
// report. Main thread only.
class SocketPeerMedium : public PeerMedium, public TimeControlled {
public:
    struct Config {
        std::string address = "127.0.0.1";
        int32_t discoveryPort = 45710; // first port of the discovery range
        int32_t discoveryPortCount = 16;
        int32_t announceIntervalMs = 500;
        int32_t expiryMs = 2000; // a peer not heard of for this long is no longer available
        // What discovery may cost a pump: datagrams read (the rest wait in the system's
        // buffer, which drops what does not fit), and the most peers found listed at once
        // (a screen shows a handful of bands; one device announcing ever new ids cannot fill
        // it with thousands).
        int32_t discoveryDatagramsPerPump = 64;
        int32_t maxFoundPeers = 16;
        // The most of those places one source (a socket's address and port) may hold: a band
        // announces one id from its own discovery socket (two while a session that closed
        // without saying so waits for its expiry and a new one announces from the same port).
        int32_t maxFoundPerSource = 2;
        // The most sources kept for one peer id: what one source says of an id never hides
        // what another says of it, so each source announcing an id holds a place of its own
        // (counted in the list's bound and in its share), and a joiner tries them all. A band
        // speaks from one socket; the others are devices repeating its id.
        int32_t maxSourcesPerPeer = 4;
        int32_t maxQueuedBytes = 256 * 1024; // unsent bytes a link may hold before it drops
        // An accepted stream that has not sent a valid hello within this long is closed (a
        // joiner sends it as soon as its stream is open), so silent or garbage streams cannot
        // hold the host's waiting places.
        int32_t helloWaitMs = 2000;
        // An open link sends a keep-alive this often, whatever else it sends: it carries the
        // bytes read from the link so far, so the other side knows this one is there and reads.
        int32_t keepAliveMs = 1000;
        // An open link that brings no byte for this long, or whose peer has not read a byte
        // sent to it for this long (its keep-alives do not count them), is closed and its peer
        // disconnected: the peer hangs, was stopped, went out of reach or no longer reads.
        // Counted in the session's own pumps, each of which counts at most maxCountedPumpMs
        // since the one before, so a device whose own frames were slow, or which was stopped
        // itself, does not blame its peers for the time it did not look.
        int32_t silenceMs = 5000;
        int32_t maxCountedPumpMs = 250;
        // What one link may cost: each pump reads at most readBytesPerPump bytes and
        // readFramesPerPump frames of it (the rest waits in the system's buffer for the next
        // pump). What it reads is paid from its allowance, which fills at readBytesPerSecond
        // up to readBurstBytes, a frame costing kFrameReadCost bytes more than its own; a link
        // that exhausts it sends far more than a band's game ever does (a game state every
        // 500 ms, the presses, the menus' updates) and is closed as a lost peer.
        int32_t readBytesPerPump = 16 * 1024;
        int32_t readFramesPerPump = 256;
        int32_t readBytesPerSecond = 128 * 1024;
        int32_t readBurstBytes = 512 * 1024;
        String realm;                   // only sessions of the same realm see each other
        String uniqueId;                // empty: the device's
        String deviceName;              // empty: the device's
        std::function<int32_t()> clock; // empty: the frame clock
    };

    SocketPeerMedium();
    // What a frame read costs beyond its bytes (its report and its delivery).
    static constexpr int32_t kFrameReadCost = 16;

    explicit SocketPeerMedium(Config config);
    ~SocketPeerMedium() override;

    // The default configuration with the realm and first discovery port taken from the
    // environment variables TARNWICK_PEER_REALM and TARNWICK_PEER_PORT when they are set.
    static Config ConfigFromEnvironment();

    bool HasSessionService() const override { return true; }
    // Null when no discovery port of the range or no stream port could be opened.
    PeerSession* CreateSession(const String& sessionId, const String& displayName, int32_t mode,
                               PeerSessionDelegate& delegate) override;
    String GetUniqueDeviceId() const override;
    String GetDeviceName() const override;

    // Moves every session's sockets on and delivers their reports.
    void Poll();
    void OnTime(int32_t total, int32_t delta) override;
    int32_t Now() const;
    const Config& GetConfig() const { return mConfig; }
    int32_t GetSessionCount() const { return static_cast<int32_t>(mSessions.size()); }

    // Used by the sessions: a report for the session's delegate, delivered by Poll unless
    // the session is released first (every poll delivers all it finds queued, so what waits
    // is at most what one pump of each link may read); and a session's release.
    void Queue(uint64_t serial, std::function<void(PeerSessionDelegate&)> report);
    void Forget(SocketPeerSession& session);

private:
    SocketPeerSession* Find(uint64_t serial) const;

    Config mConfig;
    std::vector<SocketPeerSession*> mSessions;
    std::deque<std::pair<uint64_t, std::function<void(PeerSessionDelegate&)>>> mReports;
    uint64_t mNextSerial = 1;
};
