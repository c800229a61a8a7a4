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
        int32_t maxQueuedBytes = 256 * 1024; // unsent bytes a link may hold before it drops
        // An accepted stream that has not sent a valid hello within this long is closed (a
        // joiner sends it as soon as its stream is open), so silent or garbage streams cannot
        // hold the host's waiting places.
        int32_t helloWaitMs = 2000;
        String realm;                   // only sessions of the same realm see each other
        String uniqueId;                // empty: the device's
        String deviceName;              // empty: the device's
        std::function<int32_t()> clock; // empty: the frame clock
    };

    SocketPeerMedium();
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
    // the session is released first; and a session's release.
    void Queue(uint64_t serial, std::function<void(PeerSessionDelegate&)> report);
    void Forget(SocketPeerSession& session);

private:
    SocketPeerSession* Find(uint64_t serial) const;

    Config mConfig;
    std::vector<SocketPeerSession*> mSessions;
    std::deque<std::pair<uint64_t, std::function<void(PeerSessionDelegate&)>>> mReports;
    uint64_t mNextSerial = 1;
};
