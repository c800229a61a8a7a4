/*
 * Bridges a glue object made by IPhoneBluetooth_ConnectionInit and one listener. Command methods
 * forward to the IPhoneBluetooth_ functions with mGlue. The glue reports back through the callback
 * entries, which update the peer table and call the listener. Each callback holds a Report while
 * it runs; if Init replaces the glue during one, the old object waits in mRetiredGlue until the
 * outermost report ends. Init allocates mPeers, so before it the table methods find null or a
 * count of 0 and do nothing.
 */
#include "services/VnBluetoothConnectionImp.h"

#include "framework/ObjectManager.h"
#include "host/PhoneApp.h"
#include "services/IPhoneBluetooth.h"
#include "services/IPhoneBluetoothConnection.h"
#include "services/PeerMedium.h"
#include "services/VnBluetoothConnectionListener.h"

VnBluetoothConnectionImp::Report::Report(VnBluetoothConnectionImp& imp) : mImp(imp) {
    ++mImp.mReportDepth;
}

VnBluetoothConnectionImp::Report::~Report() {
    // Only the outermost report, bringing the depth back to 0, releases the retired glue, because
    // the glue's report may still be running until then.
    if (--mImp.mReportDepth == 0 && mImp.mRetiredGlue != nullptr) {
        IPhoneBluetooth_ConnectionRelease(mImp.mRetiredGlue);
        mImp.mRetiredGlue = nullptr;
    }
}

VnBluetoothConnectionImp::VnBluetoothConnectionImp(PeerMedium* medium)
    : mMedium(medium != nullptr ? *medium : *PeerMedium::Get()) {}

VnBluetoothConnectionImp::~VnBluetoothConnectionImp() {
    SafeReleaseBlock(mPeers);
    IPhoneBluetooth_ConnectionRelease(mGlue);
    mGlue = nullptr;
    IPhoneBluetooth_ConnectionRelease(mRetiredGlue);
    mRetiredGlue = nullptr;
}

void VnBluetoothConnectionImp::Init(int32_t mode, VnBluetoothConnectionListener* listener) {
    mListener = listener;
    mState = kIdle;
    SafeReleaseBlock(mPeers);
    // Each Init starts a fresh, empty table of kMaxPeers entries. Peers of the earlier session are
    // dropped without PeerLeft reports.
    mPeers = new String[kMaxPeers];
    mPeerCount = 0;
    if (mGlue != nullptr) {
        if (mReportDepth > 0) {
            // A report of this glue is running: its session goes now, the object later.
            IPhoneBluetooth_OnSuspend(mGlue);
            // Only one retired object is kept: one parked by an earlier Init in the same report is
            // released here.
            IPhoneBluetooth_ConnectionRelease(mRetiredGlue);
            mRetiredGlue = mGlue;
        } else {
            IPhoneBluetooth_ConnectionRelease(mGlue);
        }
    }
    mGlue = IPhoneBluetooth_ConnectionInit(this, mode, mMedium);
    mMode = mode;
}

bool VnBluetoothConnectionImp::Connect(const String& peer) {
    // The state becomes kConnecting before the glue answers, even when the call returns false.
    mState = kConnecting;
    return IPhoneBluetooth_Connect(mGlue, peer.GetData(), peer.GetLength());
}

bool VnBluetoothConnectionImp::StartPeerSearching(bool autoConnect) {
    return IPhoneBluetooth_StartPeerSearching(mGlue, autoConnect);
}

void VnBluetoothConnectionImp::Disconnect() {
    mState = kIdle;
    IPhoneBluetooth_Disconnect(mGlue);
}

void VnBluetoothConnectionImp::OnSuspend() {
    mState = kIdle;
    IPhoneBluetooth_OnSuspend(mGlue);
}

void VnBluetoothConnectionImp::DisconnectPeerFromAllPeers(const String& peer) {
    IPhoneBluetooth_DisconnectPeerFromAllPeers(mGlue, peer.GetData());
}

void VnBluetoothConnectionImp::DataReceived(const String& peer, const signed char* data,
                                            int32_t length) {
    if (mListener != nullptr) {
        mListener->PeerMessageReceived(peer, data, length);
    }
}

int32_t VnBluetoothConnectionImp::Send(const String& peer, const signed char* data, int32_t offset,
                                       int32_t length) {
    // Refusals return 0 without reaching the glue. offset is not checked against the buffer's
    // size, so the caller must keep offset + length inside data.
    if (data == nullptr || offset < 0 || length <= 0 || peer.IsEmpty()) {
        return 0;
    }
    return IPhoneBluetooth_SendData(mGlue, data + offset, length, peer.GetData(), peer.GetLength());
}

int32_t VnBluetoothConnectionImp::SendToAllPeers(const signed char* data, int32_t offset,
                                                 int32_t length) {
    if (data == nullptr || offset < 0 || length <= 0) {
        return 0;
    }
    // A null peer id of length 0 is the form used here for sending to all peers.
    return IPhoneBluetooth_SendData(mGlue, data + offset, length, nullptr, 0);
}

void VnBluetoothConnectionImp::SetAvailableForPeers(bool available) {
    IPhoneBluetooth_SetAvailable(mGlue, available);
}

String VnBluetoothConnectionImp::GetPeerDisplayName(const String& peer) const {
    String name;
    // A negative result from the glue gives an empty name.
    if (IPhoneBluetooth_GetPeerDisplayName(mGlue, peer.GetData(), peer.GetLength(), name) < 0) {
        return String();
    }
    return IPhoneBluetoothConnection::DeviceNamePart(name);
}

int32_t VnBluetoothConnectionImp::GetNumOfAvailablePeers() const {
    return IPhoneBluetooth_GetNumOfAvailablePeers(mGlue);
}

int32_t VnBluetoothConnectionImp::GetAllAvailablePeers(String* ids, int32_t max) const {
    // The count is asked first, so an empty list returns 0 without the copying call.
    if (GetNumOfAvailablePeers() == 0) {
        return 0;
    }
    return IPhoneBluetooth_GetAllAvailablePeers(mGlue, ids, max);
}

bool VnBluetoothConnectionImp::IsSupported() {
    return IsSupported(*PeerMedium::Get());
}

bool VnBluetoothConnectionImp::IsSupported(const PeerMedium& medium) {
    return IPhoneBluetooth_IsSupported(medium);
}

String VnBluetoothConnectionImp::GetPeer(int32_t index) const {
    if (mPeers == nullptr || index < 0 || index >= mPeerCount) {
        return String();
    }
    return mPeers[index];
}

void VnBluetoothConnectionImp::FoundAvailablePeer(const String& peer) {
    Report report(*this);
    if (mListener != nullptr) {
        mListener->FoundAvailablePeer(peer);
    }
}

void VnBluetoothConnectionImp::PeerNoLongerAvailable(const String& peer) {
    Report report(*this);
    if (mListener != nullptr) {
        mListener->PeerNoLongerAvailable(peer);
    }
}

void VnBluetoothConnectionImp::BluetoothConnectionFailed(const String& peer) {
    Report report(*this);
    if (mListener != nullptr) {
        mListener->ConnectionFailed(peer);
    }
}

void VnBluetoothConnectionImp::BluetoothConnectedToPeer(const String& peer, bool isServer) {
    Report report(*this);
    // kMaxPeers - 1 is 7: with 8 entries already in the table, a count of 8 is over 7 and the peer
    // is dropped.
    if (mPeers == nullptr || mPeerCount > kMaxPeers - 1) {
        return; // a ninth peer is refused without a report
    }
    // A repeated connect report for the same id is ignored, so the listener gets NewPeerFound once
    // per peer.
    for (int32_t i = 0; i < mPeerCount; ++i) {
        if (mPeers[i] == peer) {
            return; // already in the table
        }
    }
    IPhoneApp_LogToConsole("Adding peer to connection...");
    // The state becomes kConnected with the first peer added and stays so as peers leave.
    mState = kConnected;
    mPeers[mPeerCount++] = peer;
    if (mListener != nullptr) {
        mListener->NewPeerFound(peer, isServer);
    }
}

void VnBluetoothConnectionImp::BluetoothPeerDisconnected(const String& peer) {
    Report report(*this);
    PeerLeft(peer);
}

// PeerLeft holds no Report of its own. Called from BluetoothPeerDisconnected, it runs under that
// report.
void VnBluetoothConnectionImp::PeerLeft(const String& peer) {
    if (mPeers == nullptr) {
        return;
    }
    for (int32_t i = 0; i < mPeerCount; ++i) {
        if (mPeers[i] == peer) {
            // Later entries shift down to keep connection order. Example: A, B, C without B gives
            // A, C and a count of 2.
            for (int32_t j = i; j + 1 < mPeerCount; ++j) {
                mPeers[j] = mPeers[j + 1];
            }
            mPeers[--mPeerCount] = String();
            if (mListener != nullptr) {
                // The listener is called after the removal, so it sees the table without the peer.
                mListener->PeerLeft(peer);
            }
            return;
        }
    }
}

void VnBluetoothConnectionImp::BluetoothDataReceived(const String& peer, const signed char* data,
                                                     int32_t length) {
    Report report(*this);
    // Data from ids not in the table is dropped. Before Init the count is 0, so the loop never
    // touches the null table.
    for (int32_t i = 0; i < mPeerCount; ++i) {
        if (mPeers[i] == peer) {
            DataReceived(peer, data, length);
            return;
        }
    }
}

void VnBluetoothConnectionImp::BluetoothNotAvailable() {
    Report report(*this);
    if (mListener != nullptr) {
        mListener->BluetoothNotAvailableError();
    }
}

void VnBluetoothConnectionImp::BluetoothDisconnectedFromError() {
    Report report(*this);
    if (mListener != nullptr) {
        mListener->DisconnectedFromError();
    }
}
