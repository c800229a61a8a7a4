#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

// Shows the popup or screen of a network result command. The game's registry creates it
// through the manager factory; reached through Get(). This base shows nothing.
class NetworkPopupController : public SingleInstance<NetworkPopupController> {
public:
    NetworkPopupController() = default;
    virtual ~NetworkPopupController() = default;

    virtual void OnCommand(int32_t) {}
};
