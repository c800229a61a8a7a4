#pragma once

#include <cstdint>

#include "framework/String.h"

// What the local network's transport reports upward (to TWLocalNetwork). Connection ids:
// 0 to 3 the transport's peer slots, 4 this device. Main thread only.
class TWLocalSubNetworkListener {
public:
    virtual ~TWLocalSubNetworkListener() = default;

    // TWTypes::NetworkErrorType: 0 the link is not available, 1 it was lost, 2 a search
    // or a connection request failed.
    virtual void OnNetworkError(int32_t kind) = 0;
    virtual void OnPeerCandidateAdd(const String& peer) = 0;
    virtual void OnPeerCandidateRemove(const String& peer) = 0;
    virtual void OnPeerLeft(int32_t connection) = 0;
    // accepted: this device accepted the peer's request (the leader's side).
    virtual void OnPeerFound(int32_t connection, bool accepted) = 0;
    // Reads the message at position of a packet from the connection and returns the
    // position after it (the length when the rest of the packet is dropped).
    virtual int32_t OnPeerMessageReceived(int32_t connection, const signed char* bytes,
                                          int32_t position, int32_t length) = 0;
};
