#pragma once

#include "framework/SingleInstance.h"

// The achievements and progression rewards, created once by the game's registry and reached
// through Get(). For now nothing is unlocked and Reset has nothing to do.
class Rewards : public SingleInstance<Rewards> {
public:
    Rewards() = default;
    virtual ~Rewards() = default;

    void Reset() {}
};
