#pragma once

#include <cstdint>

#include "framework/Installable.h"
#include "framework/String.h"

class PeerSession;
class PeerSessionDelegate;

// The peer-to-peer session service of one device: it creates the sessions through which the
// device finds nearby devices running the game and links to them, and tells who the device
// is. The program installs the medium of this machine (PeerMedium::Install); tests give each
// simulated device its own. The built-in base has no session service: it creates nothing,
// so the peer-to-peer link is not supported. Main thread only.
class PeerMedium : public Installable<PeerMedium> {
public:
    PeerMedium() = default;
    virtual ~PeerMedium() = default;
    PeerMedium(const PeerMedium&) = delete;
    PeerMedium& operator=(const PeerMedium&) = delete;

    // Whether the service exists on this device.
    virtual bool HasSessionService() const { return false; }
    // A new session (owned by the caller) whose events go to the delegate, or null when the
    // service refuses one.
    virtual PeerSession* CreateSession(const String& /*sessionId*/, const String& /*displayName*/,
                                       int32_t /*mode*/, PeerSessionDelegate& /*delegate*/) {
        return nullptr;
    }
    // The device's unique identifier and user-given name (by default the shell's).
    virtual String GetUniqueDeviceId() const;
    virtual String GetDeviceName() const;
    // The machine identifier ("" when not known) and the OS version of the device.
    virtual String GetMachineVersion() const { return String(); }
    virtual String GetFirmwareVersion() const;
};
