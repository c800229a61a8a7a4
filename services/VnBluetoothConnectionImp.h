#pragma once

#include <cstdint>

#include "framework/String.h"

class IPhoneBluetoothConnection;
class PeerMedium;
class VnBluetoothConnectionListener;

// The implementor of the peer-to-peer link: it keeps the table of connected peers (at most
// 8, in the order they connected), drives the glue object through the IPhoneBluetooth_
// functions and turns the glue's reports into listener calls. Data and departures of peers
// that are not in the table never reach the listener; a ninth connected peer is refused
// without any report.
//
// The glue talks to the medium given at construction (null: the installed PeerMedium). A
// new Init releases the previous glue object with its session; when that happens inside a
// report of the glue, the object itself is kept until the report has returned. Main thread
// only.
class VnBluetoothConnectionImp {
public:
    static constexpr int32_t kMaxPeers = 8;
    enum State : int32_t { kIdle = 0, kConnecting = 1, kConnected = 2 };

    explicit VnBluetoothConnectionImp(PeerMedium* medium = nullptr);
    virtual ~VnBluetoothConnectionImp();
    VnBluetoothConnectionImp(const VnBluetoothConnectionImp&) = delete;
    VnBluetoothConnectionImp& operator=(const VnBluetoothConnectionImp&) = delete;

    // Stores the listener, empties the peer table and replaces the glue object (dropping
    // its session) by a new one for the mode.
    virtual void Init(int32_t mode, VnBluetoothConnectionListener* listener);
    virtual bool Connect(const String& peer);
    virtual bool StartPeerSearching(bool autoConnect);
    virtual void Disconnect();
    virtual void OnSuspend();
    virtual void DisconnectPeerFromAllPeers(const String& peer);
    // Forwards the bytes of a peer of the table to the listener.
    virtual void DataReceived(const String& peer, const signed char* data, int32_t length);
    // Bytes data[offset .. offset + length) to one peer or to all; the count handed over,
    // 0 on refusal (no session, a bad range).
    virtual int32_t Send(const String& peer, const signed char* data, int32_t offset,
                         int32_t length);
    virtual int32_t SendToAllPeers(const signed char* data, int32_t offset, int32_t length);

    void SetAvailableForPeers(bool available);
    // The device-name part of the peer's display name; empty without a session.
    String GetPeerDisplayName(const String& peer) const;
    int32_t GetNumOfAvailablePeers() const;
    int32_t GetAllAvailablePeers(String* ids, int32_t max) const;
    // Whether the installed medium (or the given one) supports the link on this device.
    static bool IsSupported();
    static bool IsSupported(const PeerMedium& medium);

    // Callback entries of the glue.
    void FoundAvailablePeer(const String& peer);
    void PeerNoLongerAvailable(const String& peer);
    void BluetoothConnectionFailed(const String& peer);
    void BluetoothConnectedToPeer(const String& peer, bool isServer);
    void BluetoothPeerDisconnected(const String& peer);
    void BluetoothDataReceived(const String& peer, const signed char* data, int32_t length);
    void BluetoothNotAvailable();
    void BluetoothDisconnectedFromError();
    // Removes the peer from the table and reports it (ids not in the table are ignored).
    void PeerLeft(const String& peer);

    int32_t GetState() const { return mState; }
    int32_t GetMode() const { return mMode; }
    int32_t GetPeerCount() const { return mPeerCount; }
    // Entry i of the table (empty outside 0 .. count - 1).
    String GetPeer(int32_t index) const;
    IPhoneBluetoothConnection* GetGlue() const { return mGlue; }

private:
    // Counts the glue's reports that are running, so a glue object replaced meanwhile is
    // deleted only when they have returned.
    class Report {
    public:
        explicit Report(VnBluetoothConnectionImp& imp);
        ~Report();

    private:
        VnBluetoothConnectionImp& mImp;
    };

    PeerMedium& mMedium;
    IPhoneBluetoothConnection* mGlue = nullptr;
    int32_t mState = kIdle;
    int32_t mMode = 0;
    String* mPeers = nullptr;
    int16_t mPeerCount = 0;
    VnBluetoothConnectionListener* mListener = nullptr;
    int32_t mReportDepth = 0;
    IPhoneBluetoothConnection* mRetiredGlue = nullptr;
};
