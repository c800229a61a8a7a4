#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"

// The online profile as the game sees it. The game's registry creates it through the manager
// factory; reached through Get(). This base has no user and no fans.
class NetworkProfile : public SingleInstance<NetworkProfile> {
public:
    NetworkProfile() = default;
    virtual ~NetworkProfile() = default;

    // The player's game-server account (empty before the first login).
    virtual String GetAccountId() const { return String(); }
    virtual String GetUserName() const { return String(); }
    virtual int32_t GetTotalFans() const { return 0; }
    virtual void LogOut() {}
};
