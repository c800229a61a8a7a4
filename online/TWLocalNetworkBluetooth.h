#pragma once

#include <cstdint>

#include "framework/String.h"
#include "services/VnBluetoothConnection.h"
#include "services/VnBluetoothConnectionListener.h"

class PeerMedium;
class TWLocalSubNetworkListener;

// The local network's transport over the peer-to-peer link: it holds the link
// (VnBluetoothConnection), is its listener, puts each connected peer in the first free of
// four peer slots and reports upward by slot (TWLocalSubNetworkListener). A peer that links
// while all four slots are held has its link dropped at once, so that it does not wait for a
// slot that never comes.
//
// Addresses of WriteData: 0 to 2 a peer slot (nothing is sent when the slot is empty), 3 and
// 6 every connected peer and then this device, 5 every connected peer, 4 this device only:
// the bytes go straight to the listener's reader, before WriteData returns.
//
// The connecting flag is set by a search or a connection request the link accepted and
// cleared only by ConnectStop and the three error reports. Main thread only.
class TWLocalNetworkBluetooth : public VnBluetoothConnectionListener {
public:
    static constexpr int32_t kSlots = 4;

    // medium: the device's peer-to-peer service (null: the installed one).
    explicit TWLocalNetworkBluetooth(TWLocalSubNetworkListener& listener,
                                     PeerMedium* medium = nullptr);
    ~TWLocalNetworkBluetooth() override = default;
    TWLocalNetworkBluetooth(const TWLocalNetworkBluetooth&) = delete;
    TWLocalNetworkBluetooth& operator=(const TWLocalNetworkBluetooth&) = delete;

    // Server mode for the leader, client mode for a joiner.
    void Init(bool asLeader);
    void StartPeerSearching();
    void ConnectPeer(const String& peer);
    void ConnectStop();
    // Drops every link; each occupied slot is reported left, in slot order.
    void Disconnect();
    // Drops the link of one slot (its departure comes as usual).
    void DisconnectPeer(int32_t slot);
    // Sends the bytes to the peer of one slot (slot 3 included), then drops its link.
    void TurnAway(int32_t slot, const signed char* bytes, int32_t length);
    // Empties the slot at once and drops its peer's link; the departure the link reports
    // later finds no slot and is not passed on.
    void ReleasePeer(int32_t slot);
    // Moves the peer of slot `from` to the empty slot `to`; false when either does not hold.
    bool MovePeer(int32_t from, int32_t to);
    bool IsConnected(int32_t id) const;
    bool IsConnecting() const { return mConnecting; }
    int32_t GetPeerCandidateCount() const;
    int32_t GetPeerCandidateIds(String* ids, int32_t max) const;
    String GetPeerCandidateDeviceName(const String& peer) const;
    void WriteData(int32_t id, const signed char* bytes, int32_t length);
    // Empties the slot of the peer; its slot, or -1.
    int32_t PeerRemove(const String& peer);
    const String& GetPeerId(int32_t slot) const { return mPeerIds[slot]; }
    VnBluetoothConnection& GetConnection() { return mConnection; }

    // VnBluetoothConnectionListener
    void NewPeerFound(const String& peer, bool accepted) override;
    void PeerLeft(const String& peer) override;
    void PeerMessageReceived(const String& peer, const signed char* bytes, int32_t length) override;
    void BluetoothNotAvailableError() override;
    void FoundAvailablePeer(const String& peer) override;
    void PeerNoLongerAvailable(const String& peer) override;
    void ConnectionFailed(const String& peer) override;
    void DisconnectedFromError() override;

private:
    TWLocalSubNetworkListener& mListener;
    VnBluetoothConnection mConnection;
    bool mConnecting = false;
    String mPeerIds[kSlots];
};
