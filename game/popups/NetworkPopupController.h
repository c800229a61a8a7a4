#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

// Shows the popup or screen of a network result command. The game's registry creates it
// through the manager factory; reached through Get(). This base shows nothing and takes no
// command.
class NetworkPopupController : public SingleInstance<NetworkPopupController> {
public:
    NetworkPopupController() = default;
    virtual ~NetworkPopupController() = default;

    // True when the command is one of the controller's.
    virtual bool OnCommand(int32_t) { return false; }
};
