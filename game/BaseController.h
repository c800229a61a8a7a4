#pragma once

#include <cstdint>

class Component;

// Something driven by the messages and ticks a viewport forwards to it: a scene, the scene
// transition controller, the cheat activation controller. By default a message is not
// handled and a tick does nothing.
class BaseController {
public:
    BaseController() = default;
    virtual ~BaseController() = default;
    BaseController(const BaseController&) = delete;
    BaseController& operator=(const BaseController&) = delete;

    virtual int32_t OnMsg(Component*, int32_t, int32_t) { return 0; }
    virtual void OnTime(int32_t, int32_t) {}
};
