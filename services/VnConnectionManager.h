#pragma once

#include <cstdint>

// The platform side of VnConnectionManager: asks the shell whether a default route exists.
class VnConnectionManagerIPhoneImp {
public:
    // 1 when IPhoneApp_NetworkIsReachable says the network can be reached (whatever the
    // route), else 2.
    int32_t GetConnectionStatus();
};

// Tells whether the network can be reached. A singleton made on first use, destroyed at
// the end of the application. The answer comes at once and never waits on the network.
//
// The status can be forced, for machines whose only network is the loopback (tests, a
// game server on the same machine): ForceConnectionStatus sets the value every call
// returns until ClearForcedConnectionStatus. The environment variable
// TARNWICK_CONNECTION_STATUS, when set to a number at the first GetInstance, forces that
// value in the same way.
class VnConnectionManager {
public:
    static constexpr int32_t kReachable = 1;
    static constexpr int32_t kNotReachable = 2;

    static VnConnectionManager* GetInstance();
    static void DestroyInstance();

    // Returns true; nothing else to set up here.
    bool InitNetworkConnection() { return true; }
    void ReleaseNetworkConnection() {}

    // 1 reachable, 2 not reachable, or the forced value.
    int32_t GetConnectionStatus();

    void ForceConnectionStatus(int32_t status);
    void ClearForcedConnectionStatus();
    bool IsConnectionStatusForced() const { return mForced; }

private:
    VnConnectionManager();

    VnConnectionManagerIPhoneImp mImplementor;
    bool mForced = false;
    int32_t mForcedStatus = 0;
};
