#pragma once

#include <cstdint>

#include "framework/String.h"

// Everything the peer-to-peer link reports to its one listener, on the main thread.
class VnBluetoothConnectionListener {
public:
    virtual ~VnBluetoothConnectionListener() = default;

    // A peer reached the connected state and joined the peer table. isServer: this device
    // has accepted an incoming connection since its session was created.
    virtual void NewPeerFound(const String& peer, bool isServer) = 0;
    // A peer of the table disconnected; it is already out of the table.
    virtual void PeerLeft(const String& peer) = 0;
    // Bytes from a peer of the table, valid only during the call.
    virtual void PeerMessageReceived(const String& peer, const signed char* data, int32_t size) = 0;
    // The service cannot run on this device (for example the radio is off); the link has
    // already disconnected.
    virtual void BluetoothNotAvailableError() = 0;
    // While this device is visible: a peer can now be connected to.
    virtual void FoundAvailablePeer(const String& peer) = 0;
    // While this device is visible: a peer can no longer be connected to, or re-announced
    // itself under a known display name (its old id is reported here first).
    virtual void PeerNoLongerAvailable(const String& peer) = 0;
    // An outgoing attempt failed, or accepting an incoming one did.
    virtual void ConnectionFailed(const String& peer) = 0;
    // The session failed while no attempt was pending; it has been released.
    virtual void DisconnectedFromError() = 0;
};
