#pragma once

#include <cstdint>

#include "framework/String.h"

class IPhoneBluetoothConnection;
class PeerMedium;
class VnBluetoothConnectionImp;

// The plain functions between the peer-to-peer link's implementor and its glue object
// (IPhoneBluetoothConnection), the only code that touches the session service. Main thread
// only.

// Implementor to glue. The glue handle is owned by the implementor and released with
// IPhoneBluetooth_ConnectionRelease. A null handle does nothing and answers 0, false or -1.
IPhoneBluetoothConnection* IPhoneBluetooth_ConnectionInit(VnBluetoothConnectionImp* imp,
                                                          int32_t mode, PeerMedium& medium);
void IPhoneBluetooth_ConnectionRelease(IPhoneBluetoothConnection* glue);
bool IPhoneBluetooth_StartPeerSearching(IPhoneBluetoothConnection* glue, bool autoConnect);
void IPhoneBluetooth_SetAvailable(IPhoneBluetoothConnection* glue, bool available);
bool IPhoneBluetooth_Connect(IPhoneBluetoothConnection* glue, const char16_t* id, int32_t length);
// No peer id (null) sends to every connected peer. Answers the bytes handed over, 0 on refusal.
int32_t IPhoneBluetooth_SendData(IPhoneBluetoothConnection* glue, const signed char* data,
                                 int32_t length, const char16_t* id, int32_t idLength);
void IPhoneBluetooth_Disconnect(IPhoneBluetoothConnection* glue);
void IPhoneBluetooth_OnSuspend(IPhoneBluetoothConnection* glue);
void IPhoneBluetooth_DisconnectPeerFromAllPeers(IPhoneBluetoothConnection* glue,
                                                const char16_t* id);
int32_t IPhoneBluetooth_GetNumOfAvailablePeers(IPhoneBluetoothConnection* glue);
int32_t IPhoneBluetooth_GetAllAvailablePeers(IPhoneBluetoothConnection* glue, String* ids,
                                             int32_t max);
// The display name's length (the name in dst), -1 without a session.
int32_t IPhoneBluetooth_GetPeerDisplayName(IPhoneBluetoothConnection* glue, const char16_t* id,
                                           int32_t length, String& dst);
// This device's own display name's length (the name in dst), -1 without a session.
int32_t IPhoneBluetooth_GetOwnPeerID(IPhoneBluetoothConnection* glue, String& dst);
bool IPhoneBluetooth_IsSupported(const PeerMedium& medium);

// Glue to implementor: the session's reports.
void IPhoneBluetooth_FoundAvailablePeer(VnBluetoothConnectionImp* imp, const char16_t* id);
void IPhoneBluetooth_PeerNoLongerAvailable(VnBluetoothConnectionImp* imp, const char16_t* id);
void IPhoneBluetooth_ConnectionFailed(VnBluetoothConnectionImp* imp, const char16_t* id);
void IPhoneBluetooth_ConnectedToPeer(VnBluetoothConnectionImp* imp, const char16_t* id,
                                     bool isServer);
void IPhoneBluetooth_PeerDisconnected(VnBluetoothConnectionImp* imp, const char16_t* id);
void IPhoneBluetooth_DataReceived(VnBluetoothConnectionImp* imp, const signed char* data,
                                  int32_t length, const char16_t* id);
void IPhoneBluetooth_NotAvailable(VnBluetoothConnectionImp* imp);
void IPhoneBluetooth_DisconnectedFromError(VnBluetoothConnectionImp* imp);
