#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"

class BaseScene;
class Component;

// The social-network manager as the game sees it. The game's registry creates it through the
// manager factory (the online services supply the working one); reached through Get(). This
// base takes no command and no message, sends nothing and has no user.
class FacebookManager : public SingleInstance<FacebookManager> {
public:
    FacebookManager() = default;
    virtual ~FacebookManager() = default;

    // True when it takes a social scene's command.
    virtual bool OnCommand(int32_t) { return false; }
    // True when it takes a social scene's unhandled message.
    virtual bool OnMsg(Component*, int32_t, int32_t) { return false; }
    virtual void SendRequest(int32_t) {}
    virtual void CancelRequest() {}
    virtual bool Logout() { return false; }
    virtual void SetScene(BaseScene*) {}
    virtual String GetMyUserId() const { return String(); }
};
