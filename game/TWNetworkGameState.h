#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "songs/BandState.h"

class BaseController;

// The local band (local multiplayer over the peer-to-peer link) as the game sees it. The
// game's registry creates it through the manager factory; reached through Get(). While it
// lives it is also the band state the game sessions read (BandState::Get()). This base holds
// no slot (the local player is -1, never the leader) and sends nothing.
class TWNetworkGameState : public BandState, public SingleInstance<TWNetworkGameState> {
public:
    using SingleInstance<TWNetworkGameState>::Get;

    TWNetworkGameState() { BandState::Install(this); }
    ~TWNetworkGameState() override {
        if (BandState::Get() == this) {
            BandState::Install(nullptr);
        }
    }

    virtual void Terminate() {}
    virtual void Disconnect() {}
    virtual void ClearSessionData() {}
    virtual void OnSuspend() {}
    // Asks the leader to run a menu command on every device; the caller does not run it.
    virtual void OnMenuCommandSynchronizedLocal(int32_t) {}
    // The scene that receives the band's messages while a live band plays (null: none).
    virtual void SetController(BaseController*) {}
};
