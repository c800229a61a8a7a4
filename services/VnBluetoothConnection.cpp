/*
 * Forwards each operation of the peer-to-peer facade to a VnBluetoothConnectionImp. The
 * constructor creates it with the given medium, and the destructor releases it through
 * SafeRelease. The facade holds no other state, so every order of calls is the implementor's.
 * Until Init, the glue object the implementor hands to the IPhoneBluetooth_ functions is null.
 */
#include "services/VnBluetoothConnection.h"

#include "framework/ObjectManager.h"
#include "services/VnBluetoothConnectionImp.h"

VnBluetoothConnection::VnBluetoothConnection(PeerMedium* medium)
    : mImplementor(new VnBluetoothConnectionImp(medium)) {}

VnBluetoothConnection::~VnBluetoothConnection() {
    SafeRelease(mImplementor);
}

void VnBluetoothConnection::Init(int32_t mode, VnBluetoothConnectionListener* listener) {
    mImplementor->Init(mode, listener);
}

int32_t VnBluetoothConnection::Send(const String& peer, const signed char* data, int32_t offset,
                                    int32_t length) {
    return mImplementor->Send(peer, data, offset, length);
}

int32_t VnBluetoothConnection::SendToAllPeers(const signed char* data, int32_t offset,
                                              int32_t length) {
    return mImplementor->SendToAllPeers(data, offset, length);
}

bool VnBluetoothConnection::StartPeerSearching(bool autoConnect) {
    return mImplementor->StartPeerSearching(autoConnect);
}

bool VnBluetoothConnection::Connect(const String& peer) {
    return mImplementor->Connect(peer);
}

void VnBluetoothConnection::Disconnect() {
    mImplementor->Disconnect();
}

void VnBluetoothConnection::DisconnectPeerFromAllPeers(const String& peer) {
    mImplementor->DisconnectPeerFromAllPeers(peer);
}

void VnBluetoothConnection::StopPeerSearching() {
    // Searching is not stopped by a separate call: this device is made unavailable to peers
    // instead.
    mImplementor->SetAvailableForPeers(false);
}
