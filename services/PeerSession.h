#pragma once

#include <cstdint>
#include <vector>

#include "framework/String.h"

// What a peer-to-peer session tells its owner. Every call comes on the main thread, from the
// medium's pump, never from inside a call the owner made on the session. A call may release
// the session (delete it); the medium touches nothing of it afterwards.
class PeerSessionDelegate {
public:
    enum PeerState : int32_t {
        kAvailable = 0,    // the peer can be connected to
        kUnavailable = 1,  // it no longer can
        kConnected = 2,    // a link to it is up
        kDisconnected = 3, // the link to it is gone
        kConnecting = 4,
    };

    virtual ~PeerSessionDelegate() = default;

    virtual void OnPeerStateChanged(const String& peer, int32_t state) = 0;
    // A peer asks to connect; the owner answers with AcceptConnection or DenyConnection.
    virtual void OnConnectionRequest(const String& peer) = 0;
    // An outgoing attempt (or the acceptance of an incoming one) failed.
    virtual void OnConnectionFailed(const String& peer, int32_t code) = 0;
    // The whole session failed; nothing more happens on it until it is released.
    virtual void OnSessionFailed(int32_t code) = 0;
    // Bytes from a connected peer, valid only during the call.
    virtual void OnDataReceived(const String& peer, const int8_t* data, int32_t length) = 0;
};

// One device's session of the peer-to-peer service: devices that created a session with the
// same session id see each other. A server-mode session can be found and accepts links, a
// client-mode session finds servers and connects to one, a peer-mode session does both.
// Messages travel reliably and in order on each link. Releasing the session (deleting it)
// drops every link and makes the device unavailable; the peers hear of it as usual.
// Main thread only.
class PeerSession {
public:
    enum Mode : int32_t { kServer = 0, kClient = 1, kPeer = 2 };

    // Error codes of OnConnectionFailed and OnSessionFailed.
    static constexpr int32_t kErrorSessionLost = 30500;
    static constexpr int32_t kErrorTimedOut = 30502;
    static constexpr int32_t kErrorConnectionRefused = 30503;
    static constexpr int32_t kErrorPeerNotFound = 30505;
    static constexpr int32_t kErrorNotAvailable = 30509;      // the service cannot run
    static constexpr int32_t kErrorAttemptInProgress = 30510; // a connection attempt runs

    virtual ~PeerSession() = default;

    virtual int32_t GetMode() const = 0;
    // This device's peer id in the session.
    virtual String GetPeerId() const = 0;
    // This device's display name.
    virtual String GetDisplayName() const = 0;
    // Whether this device can be found (server and peer modes) and takes requests.
    virtual void SetAvailable(bool available) = 0;
    virtual bool IsAvailable() const = 0;
    // The peers in a state, in the order the session learnt of them (the service is asked
    // only for kAvailable and kConnected).
    virtual std::vector<String> GetPeersWithState(int32_t state) const = 0;
    // The display name a peer announced; empty for a peer the session does not know.
    virtual String GetDisplayNameForPeer(const String& peer) const = 0;
    // Starts connecting to an available peer; the outcome comes as kConnected or as
    // OnConnectionFailed (also after the time-out).
    virtual void Connect(const String& peer, int32_t timeoutSeconds) = 0;
    // Answers OnConnectionRequest. Accepting fails (false) when the peer gave up meanwhile.
    virtual bool AcceptConnection(const String& peer) = 0;
    virtual void DenyConnection(const String& peer) = 0;
    // Sends to the listed connected peers, or to every connected peer with a null list.
    // False when nothing could be handed over (no such peer connected, or a link refused).
    virtual bool SendData(const int8_t* data, int32_t length, const std::vector<String>* peers) = 0;
    // Drops the link to that peer.
    virtual void DisconnectPeerFromAllPeers(const String& peer) = 0;
    // Drops every link and makes this device unavailable; the session stays.
    virtual void DisconnectFromAllPeers() = 0;
};
