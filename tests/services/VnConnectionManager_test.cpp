// The connection status: the shell's reachability answer (any route counts), and the
// forced value that machines with only a loopback network use.
#include "services/VnConnectionManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

// The shell's reachability check, as a host shell provides it: answers as told.
bool gReachable = false;
bool gOverCell = false;
int gChecks = 0;
bool IPhoneApp_NetworkIsReachable(bool& overCell) {
    ++gChecks;
    overCell = gReachable && gOverCell;
    return gReachable;
}

namespace {

TEST(VnConnectionManager, StatusFollowsTheShellUnlessForced) {
    unsetenv("TARNWICK_CONNECTION_STATUS");
    VnConnectionManager* manager = VnConnectionManager::GetInstance();
    ASSERT_EQ(manager, VnConnectionManager::GetInstance());
    EXPECT_TRUE(manager->InitNetworkConnection());
    EXPECT_FALSE(manager->IsConnectionStatusForced());

    struct Case {
        bool reachable;
        bool overCell;
        int32_t status;
    } const cases[] = {{false, false, 2}, {true, false, 1}, {true, true, 1}};
    for (const Case& c : cases) {
        gReachable = c.reachable;
        gOverCell = c.overCell;
        EXPECT_EQ(manager->GetConnectionStatus(), c.status);
    }

    // Forced: the shell is not asked.
    for (int32_t forced : {0, 1, 2}) {
        manager->ForceConnectionStatus(forced);
        const int checks = gChecks;
        EXPECT_EQ(manager->GetConnectionStatus(), forced);
        EXPECT_EQ(gChecks, checks);
    }
    manager->ClearForcedConnectionStatus();
    gReachable = false;
    EXPECT_EQ(manager->GetConnectionStatus(), 2);
    manager->ReleaseNetworkConnection();
    VnConnectionManager::DestroyInstance();
}

TEST(VnConnectionManager, ForcedFromTheEnvironment) {
    setenv("TARNWICK_CONNECTION_STATUS", "1", 1);
    gReachable = false;
    VnConnectionManager* manager = VnConnectionManager::GetInstance();
    EXPECT_TRUE(manager->IsConnectionStatusForced());
    EXPECT_EQ(manager->GetConnectionStatus(), 1);
    VnConnectionManager::DestroyInstance();

    setenv("TARNWICK_CONNECTION_STATUS", "reachable", 1); // not a number: not forced
    manager = VnConnectionManager::GetInstance();
    EXPECT_FALSE(manager->IsConnectionStatusForced());
    EXPECT_EQ(manager->GetConnectionStatus(), 2);
    VnConnectionManager::DestroyInstance();
    unsetenv("TARNWICK_CONNECTION_STATUS");
}

} // namespace
