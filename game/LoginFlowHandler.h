#pragma once

#include <cstdint>

class SceneStack;
class SceneTransitionController;

// Takes the online commands that need a login or the friends list first and replays them
// later through the command handler. Created by the command handler (through the manager
// factory) and owned by it. This base takes no command.
class LoginFlowHandler {
public:
    LoginFlowHandler(SceneStack* stack, SceneTransitionController* transitions)
        : mStack(stack), mTransitions(transitions) {}
    virtual ~LoginFlowHandler() = default;
    LoginFlowHandler(const LoginFlowHandler&) = delete;
    LoginFlowHandler& operator=(const LoginFlowHandler&) = delete;

    // True when it takes the command.
    virtual bool Handle(int32_t) { return false; }

protected:
    SceneStack* mStack;
    SceneTransitionController* mTransitions;
};
