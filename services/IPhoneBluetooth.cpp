/*
 * Provides C-style glue between the platform Bluetooth session layer and the framework connection.
 * The functions that take an IPhoneBluetoothConnection pointer carry framework calls into the glue
 * object, and a null pointer yields a neutral result instead. The functions that take a
 * VnBluetoothConnectionImp pointer carry platform events back to the framework connection.
 * ConnectionInit creates the glue with new and ConnectionRelease deletes it, so each glue must be
 * released exactly once. Peer ids arrive either as a pointer with a length, which IdOf copies, or
 * as a bare pointer that is passed to the String constructor.
 */
#include "services/IPhoneBluetooth.h"

#include <cstdlib>

#include "host/PhoneApp.h"
#include "services/IPhoneBluetoothConnection.h"
#include "services/PeerMedium.h"
#include "services/VnBluetoothConnectionImp.h"

namespace {

String IdOf(const char16_t* id, int32_t length) {
    String text;
    // A null pointer or a length of 0 or less gives an empty id.
    if (id != nullptr && length > 0) {
        text.Assign(id, 0, length);
    }
    return text;
}

// Compares dotted version numbers component by component ("3.1.2" against "3.1"); a
// missing component counts as 0.
bool VersionAtLeast(const String& version, const char* wanted) {
    const char16_t* have = version.GetData();
    const char* want = wanted;
    // The loop runs until both strings are used up; a side that has ended reads its missing
    // components as 0.
    while (*have != 0 || *want != 0) {
        long a = 0;
        // Components are clamped at 1000000 so that a long run of digits cannot overflow.
        while (*have >= u'0' && *have <= u'9') {
            a = a * 10 + (*have++ - u'0');
            if (a > 1000000) {
                a = 1000000;
            }
        }
        char* end = nullptr;
        const long b = std::strtol(want, &end, 10);
        want = end;
        // The first unequal component decides. "3.1" against "3.1.2" compares 3=3 and 1=1, then 0
        // against 2, and returns false.
        if (a != b) {
            return a > b;
        }
        // Anything after the digits of a component, such as the "b" in "1b", is skipped up to the
        // next dot.
        while (*have != 0 && *have != u'.') {
            ++have;
        }
        if (*have == u'.') {
            ++have;
        }
        while (*want != 0 && *want != '.') {
            ++want;
        }
        if (*want == '.') {
            ++want;
        }
    }
    // All components were equal, so the version meets the minimum.
    return true;
}

} // namespace

IPhoneBluetoothConnection* IPhoneBluetooth_ConnectionInit(VnBluetoothConnectionImp* imp,
                                                          int32_t mode, PeerMedium& medium) {
    // Without an imp no glue is made, and every forwarding call below then takes its null branch.
    return imp != nullptr ? new IPhoneBluetoothConnection(*imp, mode, medium) : nullptr;
}

void IPhoneBluetooth_ConnectionRelease(IPhoneBluetoothConnection* glue) {
    delete glue;
}

bool IPhoneBluetooth_StartPeerSearching(IPhoneBluetoothConnection* glue, bool autoConnect) {
    return glue != nullptr && glue->StartPeerSearching(autoConnect);
}

void IPhoneBluetooth_SetAvailable(IPhoneBluetoothConnection* glue, bool available) {
    if (glue != nullptr) {
        glue->SetAvailable(available);
    }
}

bool IPhoneBluetooth_Connect(IPhoneBluetoothConnection* glue, const char16_t* id, int32_t length) {
    return glue != nullptr && glue->Connect(IdOf(id, length));
}

int32_t IPhoneBluetooth_SendData(IPhoneBluetoothConnection* glue, const signed char* data,
                                 int32_t length, const char16_t* id, int32_t idLength) {
    if (glue == nullptr) {
        return 0;
    }
    // A null id reaches SendData as a null peer. A non-null id with length 0 instead becomes a
    // pointer to an empty String.
    if (id == nullptr) {
        return glue->SendData(data, length, nullptr);
    }
    const String peer = IdOf(id, idLength);
    return glue->SendData(data, length, &peer);
}

void IPhoneBluetooth_Disconnect(IPhoneBluetoothConnection* glue) {
    if (glue != nullptr) {
        glue->Disconnect();
    }
}

void IPhoneBluetooth_OnSuspend(IPhoneBluetoothConnection* glue) {
    if (glue != nullptr) {
        glue->OnSuspend();
    }
}

void IPhoneBluetooth_DisconnectPeerFromAllPeers(IPhoneBluetoothConnection* glue,
                                                const char16_t* id) {
    if (glue != nullptr && id != nullptr) {
        glue->DisconnectPeerFromAllPeers(String(id));
    }
}

int32_t IPhoneBluetooth_GetNumOfAvailablePeers(IPhoneBluetoothConnection* glue) {
    return glue != nullptr ? glue->GetNumOfAvailablePeers() : 0;
}

int32_t IPhoneBluetooth_GetAllAvailablePeers(IPhoneBluetoothConnection* glue, String* ids,
                                             int32_t max) {
    return glue != nullptr ? glue->GetAllAvailablePeers(ids, max) : 0;
}

int32_t IPhoneBluetooth_GetPeerDisplayName(IPhoneBluetoothConnection* glue, const char16_t* id,
                                           int32_t length, String& dst) {
    if (glue == nullptr) {
        // The output is cleared so the caller never reads a stale name when the result is -1.
        dst = String();
        return -1;
    }
    return glue->GetPeerDisplayName(IdOf(id, length), dst);
}

int32_t IPhoneBluetooth_GetOwnPeerID(IPhoneBluetoothConnection* glue, String& dst) {
    if (glue == nullptr) {
        dst = String();
        return -1;
    }
    return glue->GetOwnPeerID(dst);
}

bool IPhoneBluetooth_IsSupported(const PeerMedium& medium) {
    const String machine = medium.GetMachineVersion();
    // These two machine identifiers also need firmware 3.1.2 or later; every other machine needs
    // only the session service.
    if (machine == String(u"iPod1,1") || machine == String(u"iPhone1,1")) {
        return VersionAtLeast(medium.GetFirmwareVersion(), "3.1.2") && medium.HasSessionService();
    }
    return medium.HasSessionService();
}

void IPhoneBluetooth_FoundAvailablePeer(VnBluetoothConnectionImp* imp, const char16_t* id) {
    imp->FoundAvailablePeer(String(id));
}

void IPhoneBluetooth_PeerNoLongerAvailable(VnBluetoothConnectionImp* imp, const char16_t* id) {
    imp->PeerNoLongerAvailable(String(id));
}

void IPhoneBluetooth_ConnectionFailed(VnBluetoothConnectionImp* imp, const char16_t* id) {
    imp->BluetoothConnectionFailed(String(id));
}

void IPhoneBluetooth_ConnectedToPeer(VnBluetoothConnectionImp* imp, const char16_t* id,
                                     bool isServer) {
    imp->BluetoothConnectedToPeer(String(id), isServer);
}

void IPhoneBluetooth_PeerDisconnected(VnBluetoothConnectionImp* imp, const char16_t* id) {
    imp->BluetoothPeerDisconnected(String(id));
}

void IPhoneBluetooth_DataReceived(VnBluetoothConnectionImp* imp, const signed char* data,
                                  int32_t length, const char16_t* id) {
    // The id moves to the front of the arguments, ahead of the data and its length, to match the
    // order of BluetoothDataReceived.
    imp->BluetoothDataReceived(String(id), data, length);
}

void IPhoneBluetooth_NotAvailable(VnBluetoothConnectionImp* imp) {
    imp->BluetoothNotAvailable();
}

void IPhoneBluetooth_DisconnectedFromError(VnBluetoothConnectionImp* imp) {
    imp->BluetoothDisconnectedFromError();
}
