#pragma once

#include <cstdint>

#include "game/LoginFlowHandler.h"

// The login flow in front of the online commands. Logged out, a command that needs a login
// is kept and the player is asked to log in (shared text 16: log in with 159, or cancel);
// the chain social login -> game-server registration -> own user information -> game-server
// login -> friends list then runs, and 162 replays the kept command. Logged in with no
// friends list, a command that needs it has the list fetched first (the command runs again
// when the list's popup closes). 173 sends the inbox request once logged in; 160 and 161
// send the game-server login and registration while logged out. Main thread only.
class LoginFlowHandlerImpl : public LoginFlowHandler {
public:
    LoginFlowHandlerImpl(SceneStack* stack, SceneTransitionController* transitions)
        : LoginFlowHandler(stack, transitions) {}

    bool Handle(int32_t command) override;
    // Runs the command once the popup on screen has closed (at once when none is up).
    void RemoveCurrentPopup(int32_t command);
    int32_t GetPendingCommand() const { return mPendingCommand; }

    static bool IsLoginGated(int32_t command);
    static bool IsFriendsGated(int32_t command);

private:
    int32_t mPendingCommand = 0;
};
