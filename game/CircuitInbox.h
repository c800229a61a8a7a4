#pragma once

#include "framework/SingleInstance.h"

// The online inbox as the game sees it. The game's registry creates it through the manager
// factory; reached through Get(). This base holds no message.
class CircuitInbox : public SingleInstance<CircuitInbox> {
public:
    CircuitInbox() = default;
    virtual ~CircuitInbox() = default;

    virtual bool IsAnyResultCoopSucess() const { return false; }
};
