#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/String.h"
#include "services/PeerSession.h"

class PeerMedium;
class VnBluetoothConnectionImp;

// The glue between the peer-to-peer link's implementor and the session service of the
// device's medium: it owns the session (none before the first search), is its delegate, keeps
// the peer id first heard available under each display name, and turns the session's reports
// into the implementor's callback entries (IPhoneBluetooth_*).
//
// Display names are not proof of who a peer is: another device may announce a name already
// heard. The peer first heard under a name keeps it while it still announces; a later id with
// the same name is neither listed nor reported until the first is gone (a device that starts
// over under a new id before its old session has gone takes the name then).
//
// Every device of the game uses the session id kSessionId and announces itself as the first
// 10 units of its unique identifier, "#", and its user-given name, so that the name can be
// read back as everything after the first "#".
//
// Rules kept here: only the first peer found is auto-connected; while this device is not
// visible no found or lost peers are reported and requests are denied (the names are still
// tracked); a client-mode device hides itself once connected; a connection report with
// the code kErrorAttemptInProgress is ignored; a session failure with kErrorNotAvailable
// disconnects and reports the service missing, any other one fails the pending attempt or,
// with none, releases the session and reports the loss. Main thread only.
class IPhoneBluetoothConnection : public PeerSessionDelegate {
public:
    static const char16_t kSessionId[];
    static constexpr int32_t kConnectTimeoutSeconds = 15;
    static constexpr int32_t kUniqueIdUnits = 10;

    IPhoneBluetoothConnection(VnBluetoothConnectionImp& imp, int32_t mode, PeerMedium& medium);
    // Disconnects and releases the session when there is one.
    ~IPhoneBluetoothConnection() override;
    IPhoneBluetoothConnection(const IPhoneBluetoothConnection&) = delete;
    IPhoneBluetoothConnection& operator=(const IPhoneBluetoothConnection&) = delete;

    static String MakeDisplayName(const String& uniqueId, const String& deviceName);
    // Everything after the first "#", or the whole name without one.
    static String DeviceNamePart(const String& displayName);

    // Creates the session on first use and makes this device visible; false when the
    // service refused a session.
    bool StartPeerSearching(bool autoConnect);
    // Passed to the session only when it changes the visibility.
    void SetAvailable(bool available);
    // False for an empty id, without a session, in server mode or for a peer that is not
    // currently available; else the attempt starts.
    bool Connect(const String& peer);
    // Bytes handed to the session, 0 on refusal or without a session. Null peer: everyone.
    int32_t SendData(const int8_t* data, int32_t length, const String* peer);
    // Drops every link and hides this device; the session stays.
    void Disconnect();
    // Disconnect, then the session is released.
    void OnSuspend();
    void DisconnectPeerFromAllPeers(const String& peer);
    int32_t GetNumOfAvailablePeers() const;
    // Up to max available peer ids, each display name once with the id first heard under it.
    int32_t GetAllAvailablePeers(String* ids, int32_t max) const;
    // The display name's length (the name in out), -1 without a session.
    int32_t GetPeerDisplayName(const String& peer, String& out) const;
    int32_t GetOwnPeerID(String& out) const;
    bool HasSession() const { return mGKSession != nullptr; }
    bool IsAvailable() const { return mIsAvailable; }

    // PeerSessionDelegate
    void OnPeerStateChanged(const String& peer, int32_t state) override;
    void OnConnectionRequest(const String& peer) override;
    void OnConnectionFailed(const String& peer, int32_t code) override;
    void OnSessionFailed(int32_t code) override;
    void OnDataReceived(const String& peer, const int8_t* data, int32_t length) override;

private:
    // Drops the session: no more reports, visibility off.
    void ReleaseSession();
    // Index of the entry with that display name (or, by value, with that id), -1 if none.
    int FindByName(const String& name) const;
    int FindById(const String& peer) const;
    // Whether the session still lists the peer as available.
    bool IsListedAvailable(const String& peer) const;
    // The peer becomes the one found under its display name: reported, and auto-connected
    // when that is asked for.
    void Adopt(const String& name, const String& peer);

    PeerMedium& mMedium;
    PeerSession* mGKSession = nullptr;
    String mConnectingToPeerID; // empty: none
    VnBluetoothConnectionImp& mBluetoothImp;
    int32_t mMode;
    bool mTryingToConnectToPeer = false;
    bool mIsServer = false;
    bool mAutoConnect = false;
    bool mIsAvailable = false;
    // Display name to the peer id first heard available under it (while that id announces).
    std::vector<std::pair<String, String>> mAvailableDict;
};
