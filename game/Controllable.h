#pragma once

#include <cstdint>

#include "graphics/Viewport.h"

class BaseController;

// A viewport that hands its ticks and messages to a controller: OnTime and OnMsg are passed
// unchanged to the controller's operations of the same name, and the controller's answer is
// returned. Without a controller a message is not handled and a tick does nothing. The
// controller is not owned.
class Controllable : public Viewport {
public:
    Controllable() = default;
    ~Controllable() override = default;

    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;

    // Attaches a controller, or detaches it with null.
    void SetController(BaseController* controller) { mController = controller; }
    BaseController* GetController() const { return mController; }

private:
    BaseController* mController = nullptr;
};
