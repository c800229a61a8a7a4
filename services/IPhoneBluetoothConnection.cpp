/*
 * Wraps one peer session for the link's implementor. StartPeerSearching creates the session
 * through the medium with this object as its delegate, and the session's reports come back through
 * the On methods, which turn them into IPhoneBluetooth_* callbacks on the implementor.
 * mAvailableDict holds, for each display name, the id first heard available under it, so each name
 * is reported once and passes to a later id only after the holder stops announcing. mIsAvailable
 * gates the found and lost reports and whether requests are accepted. ReleaseSession is the one
 * place that deletes the session; after it, the calls that need a session return early until a new
 * search creates one.
 */
#include "services/IPhoneBluetoothConnection.h"

#include <cstddef>

#include "services/IPhoneBluetooth.h"
#include "services/PeerMedium.h"

const char16_t IPhoneBluetoothConnection::kSessionId[] = u"OBYIkffwPhdmuxkz";

namespace {

// Maps the implementor's mode to the session's: 0 is server, 1 is client, and any other value,
// negatives included, is peer.
int32_t SessionMode(int32_t mode) {
    return mode == 0 ? PeerSession::kServer : mode == 1 ? PeerSession::kClient : PeerSession::kPeer;
}

} // namespace

IPhoneBluetoothConnection::IPhoneBluetoothConnection(VnBluetoothConnectionImp& imp, int32_t mode,
                                                     PeerMedium& medium)
    : mMedium(medium), mBluetoothImp(imp), mMode(mode) {
    mAvailableDict.reserve(4);
}

IPhoneBluetoothConnection::~IPhoneBluetoothConnection() {
    if (mGKSession != nullptr) {
        // Drops every link first, because ReleaseSession only hides the device and deletes the
        // session.
        mGKSession->DisconnectFromAllPeers();
        ReleaseSession();
    }
}

String IPhoneBluetoothConnection::MakeDisplayName(const String& uniqueId,
                                                  const String& deviceName) {
    // Example: uniqueId "ABCDEFGHIJKLMN" and deviceName "Pad" give "ABCDEFGHIJ#Pad".
    String name = uniqueId.Substring(0, kUniqueIdUnits);
    name += u"#";
    name += deviceName;
    return name;
}

String IPhoneBluetoothConnection::DeviceNamePart(const String& displayName) {
    // For "ABCDEFGHIJ#Pad#2", mark is 10 and the result is "Pad#2": only the first "#" splits, so
    // a device name may itself contain "#".
    const int32_t mark = displayName.FindChar(u'#', 0);
    if (mark < 0) {
        return displayName;
    }
    return displayName.Substring(mark + 1, displayName.GetLength() - mark - 1);
}

void IPhoneBluetoothConnection::ReleaseSession() {
    if (mGKSession == nullptr) {
        return;
    }
    PeerSession* session = mGKSession;
    // mGKSession is cleared first, so the methods that test it treat the session as gone while it
    // is hidden and deleted. mIsAvailable is reset directly because SetAvailable would now return
    // early.
    mGKSession = nullptr;
    mIsAvailable = false;
    session->SetAvailable(false);
    delete session;
}

bool IPhoneBluetoothConnection::StartPeerSearching(bool autoConnect) {
    // This is stored even when a session already exists, so a repeated search re-arms auto-connect
    // for the next peer adopted.
    mAutoConnect = autoConnect;
    if (mGKSession == nullptr) {
        const String name = MakeDisplayName(mMedium.GetUniqueDeviceId(), mMedium.GetDeviceName());
        mGKSession = mMedium.CreateSession(String(kSessionId), name, SessionMode(mMode), *this);
        // These flags are reset only when a new session is made; a search over an existing session
        // keeps a pending attempt and the server role.
        mIsServer = false;
        mTryingToConnectToPeer = false;
        if (mGKSession == nullptr) {
            return false;
        }
    }
    // With a fresh session mIsAvailable is false, from the initializer or ReleaseSession, so the
    // new session is always told to become visible.
    SetAvailable(true);
    return true;
}

void IPhoneBluetoothConnection::SetAvailable(bool available) {
    // An unchanged value is not sent again. Without a session the call is dropped and mIsAvailable
    // stays as it was.
    if (mGKSession == nullptr || available == mIsAvailable) {
        return;
    }
    mIsAvailable = available;
    mGKSession->SetAvailable(available);
}

bool IPhoneBluetoothConnection::Connect(const String& peer) {
    // A server-mode session only accepts requests; it never starts a connection.
    if (peer.IsEmpty() || mGKSession == nullptr || mGKSession->GetMode() == PeerSession::kServer) {
        return false;
    }
    bool available = false;
    // The id must be one the session lists as available right now; an id heard before but since
    // gone is refused.
    for (const String& id : mGKSession->GetPeersWithState(PeerSessionDelegate::kAvailable)) {
        available = available || id == peer;
    }
    if (!available) {
        return false;
    }
    // The id is remembered so an unavailable report, a failure report or a connect report for it
    // can close the attempt. True only means the attempt started; the outcome arrives through the
    // delegate methods.
    mConnectingToPeerID = peer;
    mTryingToConnectToPeer = true;
    mGKSession->Connect(peer, kConnectTimeoutSeconds);
    return true;
}

int32_t IPhoneBluetoothConnection::SendData(const int8_t* data, int32_t length,
                                            const String* peer) {
    // A null buffer or a non-positive length also answers 0, so the caller cannot tell these from
    // a refusal.
    if (mGKSession == nullptr || data == nullptr || length <= 0) {
        return 0;
    }
    bool sent = false;
    if (peer == nullptr) {
        sent = mGKSession->SendData(data, length, nullptr);
    } else {
        // A single named peer goes as a one-element list; a null list sends to every connected
        // peer.
        const std::vector<String> peers{*peer};
        sent = mGKSession->SendData(data, length, &peers);
    }
    // The result is all or nothing: 12 bytes accepted answer 12, and a refusal answers 0.
    return sent ? length : 0;
}

void IPhoneBluetoothConnection::Disconnect() {
    if (mGKSession == nullptr) {
        return;
    }
    // The session object and the name table stay, so a later StartPeerSearching reuses them.
    mGKSession->DisconnectFromAllPeers();
    SetAvailable(false);
}

void IPhoneBluetoothConnection::OnSuspend() {
    if (mGKSession == nullptr) {
        return;
    }
    // Disconnect has to come first, because ReleaseSession does not drop the links.
    Disconnect();
    ReleaseSession();
}

void IPhoneBluetoothConnection::DisconnectPeerFromAllPeers(const String& peer) {
    if (mGKSession != nullptr) {
        mGKSession->DisconnectPeerFromAllPeers(peer);
    }
}

int32_t IPhoneBluetoothConnection::GetNumOfAvailablePeers() const {
    if (mGKSession == nullptr) {
        return 0;
    }
    // This counts raw ids, so two ids announcing one name count twice. GetAllAvailablePeers lists
    // each name only once.
    return static_cast<int32_t>(
        mGKSession->GetPeersWithState(PeerSessionDelegate::kAvailable).size());
}

int32_t IPhoneBluetoothConnection::GetAllAvailablePeers(String* ids, int32_t max) const {
    if (mGKSession == nullptr || ids == nullptr || max <= 0) {
        return 0;
    }
    const std::vector<String> peers =
        mGKSession->GetPeersWithState(PeerSessionDelegate::kAvailable);
    std::vector<String> names;
    names.reserve(peers.size());
    for (const String& id : peers) {
        names.push_back(mGKSession->GetDisplayNameForPeer(id));
    }
    // The session lists its peers in the order it first heard them: a name is listed once,
    // with the id first heard under it, so a later id announcing the same name (another
    // device claiming it, or a restart whose old session has not gone yet) cannot take its
    // row while the first still announces.
    int32_t count = 0;
    for (std::size_t i = 0; i < peers.size() && count < max; ++i) {
        bool heardBefore = false;
        // Each name is compared with every earlier one. For peers A "x", B "y" and C "x" with max
        // 3, the result is A and B with count 2.
        for (std::size_t j = 0; j < i && !heardBefore; ++j) {
            heardBefore = names[j] == names[i];
        }
        if (!heardBefore) {
            // Ids come through a buffer of 256 units.
            ids[count++] = peers[i].Substring(0, 255);
        }
    }
    return count;
}

int32_t IPhoneBluetoothConnection::GetPeerDisplayName(const String& peer, String& out) const {
    if (mGKSession == nullptr) {
        out = String();
        return -1;
    }
    // The name is cut to 255 units like the ids, so the length answered is never above 255.
    out = mGKSession->GetDisplayNameForPeer(peer).Substring(0, 255);
    return out.GetLength();
}

int32_t IPhoneBluetoothConnection::GetOwnPeerID(String& out) const {
    if (mGKSession == nullptr) {
        out = String();
        return -1;
    }
    out = mGKSession->GetDisplayName().Substring(0, 255);
    return out.GetLength();
}

int IPhoneBluetoothConnection::FindByName(const String& name) const {
    // The table holds at most one entry per name, because Adopt runs only after the name's entry
    // is absent or erased.
    for (std::size_t i = 0; i < mAvailableDict.size(); ++i) {
        if (mAvailableDict[i].first == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int IPhoneBluetoothConnection::FindById(const String& peer) const {
    for (std::size_t i = 0; i < mAvailableDict.size(); ++i) {
        if (mAvailableDict[i].second == peer) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool IPhoneBluetoothConnection::IsListedAvailable(const String& peer) const {
    if (mGKSession == nullptr) {
        return false;
    }
    // This reads the session's live list, not mAvailableDict, which keeps an entry until its
    // unavailable report arrives.
    for (const String& id : mGKSession->GetPeersWithState(kAvailable)) {
        if (id == peer) {
            return true;
        }
    }
    return false;
}

void IPhoneBluetoothConnection::Adopt(const String& name, const String& peer) {
    // The entry is added even while the device is hidden, so the name stays claimed without a
    // found report.
    mAvailableDict.emplace_back(name, peer);
    if (mIsAvailable) {
        IPhoneBluetooth_FoundAvailablePeer(&mBluetoothImp, peer.GetData());
    }
    // The flag is cleared before Connect, so only the first adopted peer is tried, even when
    // Connect refuses it, for example in server mode.
    if (mAutoConnect && mIsAvailable) {
        mAutoConnect = false; // only the first peer found
        Connect(peer);
    }
}

void IPhoneBluetoothConnection::OnPeerStateChanged(const String& peer, int32_t state) {
    switch (state) {
    case kAvailable: {
        // A report after the session is gone, or a peer without a display name, is ignored and
        // never enters the table.
        const String name =
            mGKSession != nullptr ? mGKSession->GetDisplayNameForPeer(peer) : String();
        if (name.IsEmpty()) {
            return;
        }
        const int known = FindByName(name);
        if (known >= 0) {
            const String& first = mAvailableDict[known].second;
            // A repeated available report from the holder itself also stops here, so no duplicate
            // found report goes out.
            if (first == peer || IsListedAvailable(first)) {
                // The peer first heard under the name keeps it while it still announces.
                return;
            }
            // The id is copied before the erase, because first refers into the entry being
            // removed.
            const String old = first;
            // The holder no longer announces but its unavailable report has not come. It is
            // dropped and reported lost before the newcomer is adopted, so the implementor never
            // holds two ids for one name.
            mAvailableDict.erase(mAvailableDict.begin() + known);
            if (mIsAvailable) {
                IPhoneBluetooth_PeerNoLongerAvailable(&mBluetoothImp, old.GetData());
            }
        }
        Adopt(name, peer);
        return;
    }
    case kUnavailable: {
        // An unavailable report for the peer being connected to ends that attempt as failed,
        // whether or not the peer is in the table.
        if (mTryingToConnectToPeer && mConnectingToPeerID == peer) {
            mTryingToConnectToPeer = false;
            IPhoneBluetooth_ConnectionFailed(&mBluetoothImp, peer.GetData());
        }
        const int known = FindById(peer);
        if (known < 0) {
            return; // a later id under a name taken by another: never reported as found
        }
        // The name is copied before the erase because the loop below compares against it.
        const String name = mAvailableDict[known].first;
        mAvailableDict.erase(mAvailableDict.begin() + known);
        if (mIsAvailable) {
            IPhoneBluetooth_PeerNoLongerAvailable(&mBluetoothImp, peer.GetData());
        }
        // The name is free again: the next peer heard under it, if one still announces,
        // takes it (a device that started over before its old session was gone).
        if (mGKSession != nullptr) {
            for (const String& id : mGKSession->GetPeersWithState(kAvailable)) {
                // The id just lost is skipped in case the session still lists it. Only the first
                // match is adopted.
                if (id != peer && mGKSession->GetDisplayNameForPeer(id) == name) {
                    Adopt(name, id);
                    break;
                }
            }
        }
        return;
    }
    case kConnected:
        // A client stops advertising once connected; servers and peers stay visible.
        if (mGKSession != nullptr && mGKSession->GetMode() == PeerSession::kClient) {
            SetAvailable(false);
        }
        if (mTryingToConnectToPeer && mConnectingToPeerID == peer) {
            mTryingToConnectToPeer = false;
        }
        // mIsServer says whether this side accepted a request on the current session; it is reset
        // only when a new session is created.
        IPhoneBluetooth_ConnectedToPeer(&mBluetoothImp, peer.GetData(), mIsServer);
        return;
    case kDisconnected:
        // This is reported for any peer, with no check of the name table or of visibility.
        IPhoneBluetooth_PeerDisconnected(&mBluetoothImp, peer.GetData());
        return;
    default:
        return;
    }
}

void IPhoneBluetoothConnection::OnConnectionRequest(const String& peer) {
    if (mGKSession == nullptr) {
        return;
    }
    // Clients never accept, and a hidden device denies every request.
    if (mGKSession->GetMode() == PeerSession::kClient || !mIsAvailable) {
        mGKSession->DenyConnection(peer);
        return;
    }
    if (mGKSession->AcceptConnection(peer)) {
        mIsServer = true;
    } else {
        // A failed accept is reported as a connection failure for the requester, and mIsServer
        // keeps its value.
        IPhoneBluetooth_ConnectionFailed(&mBluetoothImp, peer.GetData());
    }
}

void IPhoneBluetoothConnection::OnConnectionFailed(const String& peer, int32_t code) {
    // This code means an earlier attempt is still running, so the pending attempt and its flag are
    // left alone.
    if (code == PeerSession::kErrorAttemptInProgress) {
        return;
    }
    mTryingToConnectToPeer = false;
    IPhoneBluetooth_ConnectionFailed(&mBluetoothImp, peer.GetData());
}

void IPhoneBluetoothConnection::OnSessionFailed(int32_t code) {
    if (code == PeerSession::kErrorNotAvailable) {
        // The service is missing: links are dropped and the device is hidden, but unlike the case
        // below the session is kept.
        Disconnect();
        IPhoneBluetooth_NotAvailable(&mBluetoothImp);
        return;
    }
    if (mTryingToConnectToPeer) {
        mTryingToConnectToPeer = false;
        // The id is copied so the pointer passed stays valid even if the callback starts a new
        // Connect. The session survives this failure.
        const String peer = mConnectingToPeerID;
        IPhoneBluetooth_ConnectionFailed(&mBluetoothImp, peer.GetData());
        return;
    }
    Disconnect();
    // Any other failure with no attempt pending releases the session, so a new StartPeerSearching
    // is needed afterwards.
    ReleaseSession();
    IPhoneBluetooth_DisconnectedFromError(&mBluetoothImp);
}

void IPhoneBluetoothConnection::OnDataReceived(const String& peer, const int8_t* data,
                                               int32_t length) {
    // Data is passed straight through, with no check of the name table or of the connection state.
    IPhoneBluetooth_DataReceived(&mBluetoothImp, data, length, peer.GetData());
}
