#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

class BaseController;

// The local band (local multiplayer over the peer-to-peer link) as the game sees it. The
// game's registry creates it through the manager factory; reached through Get(). This base
// holds no slot (the local player is -1, never the leader) and sends nothing.
class TWNetworkGameState : public SingleInstance<TWNetworkGameState> {
public:
    TWNetworkGameState() = default;
    virtual ~TWNetworkGameState() = default;

    virtual void Terminate() {}
    virtual void Disconnect() {}
    virtual void ClearSessionData() {}
    virtual void OnSuspend() {}
    // This device's slot, -1 when none.
    virtual int32_t GetPlayerIdLocal() const { return -1; }
    virtual bool IsLocalPlayerLeader() const { return false; }
    // Asks the leader to run a menu command on every device; the caller does not run it.
    virtual void OnMenuCommandSynchronizedLocal(int32_t) {}
    // The scene that receives the band's messages while a live band plays (null: none).
    virtual void SetController(BaseController*) {}
};
