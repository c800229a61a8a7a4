#pragma once

#include "framework/SingleInstance.h"

// The online inbox as the game sees it. The game's registry creates it through the manager
// factory (the online services supply the working one); reached through Get(). This base
// holds no message.
class CircuitInbox : public SingleInstance<CircuitInbox> {
public:
    CircuitInbox() = default;
    virtual ~CircuitInbox() = default;

    // Whether the inbox holds a co-op result (every co-op result counts).
    virtual bool IsAnyResultCoopSucess() const { return false; }
};
