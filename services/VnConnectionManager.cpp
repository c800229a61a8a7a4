/*
 * Reports network reachability from a singleton made on first use. GetConnectionStatus returns the
 * forced value while one is set. Otherwise it asks VnConnectionManagerIPhoneImp, which maps
 * IPhoneApp_NetworkIsReachable to kReachable or kNotReachable. The constructor reads a forced
 * value from the environment only once.
 */
#include "services/VnConnectionManager.h"

#include <cstdlib>

#include "host/PhoneApp.h"

namespace {
VnConnectionManager* gConnectionManager = nullptr;
} // namespace

int32_t VnConnectionManagerIPhoneImp::GetConnectionStatus() {
    bool overCell = false;
    return IPhoneApp_NetworkIsReachable(overCell) ? VnConnectionManager::kReachable
                                                  : VnConnectionManager::kNotReachable;
}

VnConnectionManager::VnConnectionManager() {
    const char* forced = std::getenv("TARNWICK_CONNECTION_STATUS");
    if (forced != nullptr && forced[0] != 0) {
        char* end = nullptr;
        const long value = std::strtol(forced, &end, 10);
        // The whole string must be a base-10 number: "2" forces 2, while "2x" leaves the status
        // unforced.
        if (*end == 0) {
            ForceConnectionStatus(static_cast<int32_t>(value));
        }
    }
}

VnConnectionManager* VnConnectionManager::GetInstance() {
    if (gConnectionManager == nullptr) {
        gConnectionManager = new VnConnectionManager();
    }
    return gConnectionManager;
}

void VnConnectionManager::DestroyInstance() {
    delete gConnectionManager;
    gConnectionManager = nullptr;
}

int32_t VnConnectionManager::GetConnectionStatus() {
    // A forced value is returned as given, even when it is neither 1 nor 2.
    return mForced ? mForcedStatus : mImplementor.GetConnectionStatus();
}

void VnConnectionManager::ForceConnectionStatus(int32_t status) {
    mForced = true;
    mForcedStatus = status;
}

void VnConnectionManager::ClearForcedConnectionStatus() {
    // mForcedStatus is kept but ignored until ForceConnectionStatus sets both fields again.
    mForced = false;
}
