#pragma once

#include <cstdint>

#include "framework/String.h"

class PeerMedium;
class VnBluetoothConnectionImp;
class VnBluetoothConnectionListener;

// The short-range peer-to-peer link the game holds: it finds other devices running the
// game, links up to eight of them into one session, carries reliable binary messages to one
// peer or to all, and reports everything to one listener (VnBluetoothConnectionListener).
// Every operation forwards to the implementor (VnBluetoothConnectionImp), which the facade
// creates and owns; StopPeerSearching hides this device. Nothing blocks or throws: refusals
// are false or 0 results, later failures come through the listener. Main thread only.
class VnBluetoothConnection {
public:
    // Any other value is peer mode (both finds and can be found).
    enum Mode : int32_t { kServer = 0, kClient = 1, kPeer = 2 };

    // medium: the device's session service (null: the installed PeerMedium).
    explicit VnBluetoothConnection(PeerMedium* medium = nullptr);
    virtual ~VnBluetoothConnection();
    VnBluetoothConnection(const VnBluetoothConnection&) = delete;
    VnBluetoothConnection& operator=(const VnBluetoothConnection&) = delete;

    virtual void Init(int32_t mode, VnBluetoothConnectionListener* listener);
    virtual int32_t Send(const String& peer, const signed char* data, int32_t offset,
                         int32_t length);
    virtual int32_t SendToAllPeers(const signed char* data, int32_t offset, int32_t length);
    virtual bool StartPeerSearching(bool autoConnect);
    virtual bool Connect(const String& peer);
    virtual void Disconnect();
    virtual void DisconnectPeerFromAllPeers(const String& peer);
    virtual void StopPeerSearching();

    VnBluetoothConnectionImp* GetImplementor() const { return mImplementor; }

private:
    VnBluetoothConnectionImp* mImplementor;
};
