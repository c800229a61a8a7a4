/*
 * Wraps VnBluetoothConnection and keeps the peer id of each of four slots (mPeerIds), the only
 * state besides the connecting flag. Link callbacks come in through the listener overrides at the
 * bottom: NewPeerFound fills the first empty slot, PeerLeft empties it through PeerRemove, and
 * PeerMessageReceived maps the peer to its slot before handing the bytes to the listener's reader
 * one message at a time. Outgoing calls look up the slot's peer id and pass it to the connection,
 * and errors clear the connecting flag before they are reported upward.
 */
#include "online/TWLocalNetworkBluetooth.h"

#include "online/TWLocalSubNetworkListener.h"
#include "services/VnBluetoothConnectionImp.h"
#include "songs/TWTypes.h"

TWLocalNetworkBluetooth::TWLocalNetworkBluetooth(TWLocalSubNetworkListener& listener,
                                                 PeerMedium* medium)
    : mListener(listener), mConnection(medium) {}

void TWLocalNetworkBluetooth::Init(bool asLeader) {
    // This object registers itself as the link's listener, so every callback below comes here.
    mConnection.Init(asLeader ? VnBluetoothConnection::kServer : VnBluetoothConnection::kClient,
                     this);
}

void TWLocalNetworkBluetooth::StartPeerSearching() {
    // The flag takes the link's answer, so a refused search leaves it false and is reported as
    // kConnectFailed, which TWLocalNetwork answers by disconnecting.
    mConnecting = mConnection.StartPeerSearching(false);
    if (!mConnecting) {
        mListener.OnNetworkError(TWTypes::kConnectFailed);
    }
}

void TWLocalNetworkBluetooth::ConnectPeer(const String& peer) {
    mConnecting = mConnection.Connect(peer);
    if (!mConnecting) {
        mListener.OnNetworkError(TWTypes::kConnectFailed);
    }
}

void TWLocalNetworkBluetooth::ConnectStop() {
    mConnecting = false;
    mConnection.StopPeerSearching();
}

void TWLocalNetworkBluetooth::Disconnect() {
    mConnection.Disconnect();
    // All four slots are covered, slot 3 included; the id is copied because PeerLeft empties the
    // very slot it would otherwise refer to.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (!mPeerIds[slot].IsEmpty()) {
            const String peer = mPeerIds[slot];
            PeerLeft(peer);
        }
    }
}

void TWLocalNetworkBluetooth::TurnAway(int32_t slot, const signed char* bytes, int32_t length) {
    if (slot >= 0 && slot < kSlots && !mPeerIds[slot].IsEmpty()) {
        const String peer = mPeerIds[slot];
        // Null or empty bytes skip the send, but the link is dropped either way; the slot stays
        // held until the link reports the departure.
        if (bytes != nullptr && length > 0) {
            mConnection.Send(peer, bytes, 0, length);
        }
        mConnection.DisconnectPeerFromAllPeers(peer);
    }
}

void TWLocalNetworkBluetooth::DisconnectPeer(int32_t slot) {
    if (slot >= 0 && slot < kSlots && !mPeerIds[slot].IsEmpty()) {
        const String peer = mPeerIds[slot];
        // The slot is not emptied here; PeerLeft frees and reports it when the link confirms.
        mConnection.DisconnectPeerFromAllPeers(peer);
    }
}

void TWLocalNetworkBluetooth::ReleasePeer(int32_t slot) {
    if (slot >= 0 && slot < kSlots && !mPeerIds[slot].IsEmpty()) {
        const String peer = mPeerIds[slot];
        // The slot is emptied before the drop so the later PeerLeft finds no slot and reports
        // nothing.
        mPeerIds[slot] = String();
        mConnection.DisconnectPeerFromAllPeers(peer);
    }
}

bool TWLocalNetworkBluetooth::MovePeer(int32_t from, int32_t to) {
    if (from < 0 || from >= kSlots || to < 0 || to >= kSlots || mPeerIds[from].IsEmpty() ||
        !mPeerIds[to].IsEmpty()) {
        return false;
    }
    mPeerIds[to] = mPeerIds[from];
    mPeerIds[from] = String();
    return true;
}

bool TWLocalNetworkBluetooth::IsConnected(int32_t id) const {
    // kSlots - 1 leaves slot 3 out: a peer there is linked but never counts as connected.
    return id >= 0 && id < kSlots - 1 && !mPeerIds[id].IsEmpty();
}

int32_t TWLocalNetworkBluetooth::GetPeerCandidateCount() const {
    return mConnection.GetImplementor()->GetNumOfAvailablePeers();
}

int32_t TWLocalNetworkBluetooth::GetPeerCandidateIds(String* ids, int32_t max) const {
    return mConnection.GetImplementor()->GetAllAvailablePeers(ids, max);
}

String TWLocalNetworkBluetooth::GetPeerCandidateDeviceName(const String& peer) const {
    return mConnection.GetImplementor()->GetPeerDisplayName(peer);
}

void TWLocalNetworkBluetooth::WriteData(int32_t id, const signed char* bytes, int32_t length) {
    if (bytes == nullptr || length <= 0) {
        return;
    }
    switch (id) {
    // 3 and 6 both go to every peer first and then to this device, so the local handlers run after
    // the peers' send is issued.
    case 3:
    case TWTypes::kAllPeersAndThisDevice:
        WriteData(TWTypes::kAllPeers, bytes, length);
        WriteData(TWTypes::kThisDevice, bytes, length);
        return;
    case TWTypes::kAllPeers:
        mConnection.SendToAllPeers(bytes, 0, length);
        return;
    case TWTypes::kThisDevice:
        mListener.OnPeerMessageReceived(TWTypes::kThisDevice, bytes, 0, length);
        return;
    default:
        // Any other address reaches one slot only when it is 0 to 3 and occupied; negative or
        // unknown addresses send nothing.
        if (id >= 0 && id < kSlots && !mPeerIds[id].IsEmpty()) {
            mConnection.Send(mPeerIds[id], bytes, 0, length);
        }
        return;
    }
}

int32_t TWLocalNetworkBluetooth::PeerRemove(const String& peer) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        // Only occupied slots are compared; the first match is emptied and its index returned.
        if (!mPeerIds[slot].IsEmpty() && mPeerIds[slot] == peer) {
            mPeerIds[slot] = String();
            return slot;
        }
    }
    return -1;
}

void TWLocalNetworkBluetooth::NewPeerFound(const String& peer, bool accepted) {
    // The first empty slot wins; for example, with 0 and 1 held a new peer goes to 2. With all
    // four held the link is dropped and the listener hears nothing.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (mPeerIds[slot].IsEmpty()) {
            mPeerIds[slot] = peer;
            mListener.OnPeerFound(slot, accepted);
            return;
        }
    }
    mConnection.DisconnectPeerFromAllPeers(peer);
}

void TWLocalNetworkBluetooth::PeerLeft(const String& peer) {
    const int32_t slot = PeerRemove(peer);
    if (slot >= 0) {
        mListener.OnPeerLeft(slot);
    }
}

void TWLocalNetworkBluetooth::PeerMessageReceived(const String& peer, const signed char* bytes,
                                                  int32_t length) {
    // -1 stands for a peer in no slot; TWLocalNetwork skips its messages.
    int32_t sender = -1;
    for (int32_t slot = 0; slot < kSlots && sender < 0; ++slot) {
        if (!mPeerIds[slot].IsEmpty() && mPeerIds[slot] == peer) {
            sender = slot;
        }
    }
    int32_t position = 0;
    // Each reader call returns the position after the message it read; for length 10, returns of 4
    // then 10 read two messages.
    while (position >= 0 && position < length) {
        const int32_t next = mListener.OnPeerMessageReceived(sender, bytes, position, length);
        position = next > position ? next : length; // a reader that stands still ends it
    }
}

void TWLocalNetworkBluetooth::BluetoothNotAvailableError() {
    // The flag is cleared before the listener runs, so IsConnecting is already false while the
    // error is handled.
    mConnecting = false;
    mListener.OnNetworkError(TWTypes::kPeerServiceUnavailable);
}

void TWLocalNetworkBluetooth::FoundAvailablePeer(const String& peer) {
    mListener.OnPeerCandidateAdd(peer);
}

void TWLocalNetworkBluetooth::PeerNoLongerAvailable(const String& peer) {
    mListener.OnPeerCandidateRemove(peer);
}

void TWLocalNetworkBluetooth::ConnectionFailed(const String&) {
    // As with the other error reports, the flag is cleared before the listener runs.
    mConnecting = false;
    mListener.OnNetworkError(TWTypes::kConnectFailed);
}

void TWLocalNetworkBluetooth::DisconnectedFromError() {
    mConnecting = false;
    mListener.OnNetworkError(TWTypes::kSessionDropped);
}
