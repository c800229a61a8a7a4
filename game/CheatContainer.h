#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

class Cheat;

// The developer cheats by id (room for ids 0 to 23), owned. Created once by the game's
// registry and reached through Get().
class CheatContainer : public SingleInstance<CheatContainer> {
public:
    static constexpr int32_t kCapacity = 24;

    CheatContainer() = default;
    virtual ~CheatContainer();

    // Stores the cheat under its id, releasing one stored there before; a cheat whose id is
    // outside 0 to 23 is released at once.
    void AddCheat(Cheat* cheat);
    Cheat* GetCheat(int32_t id) const;

private:
    Cheat* mCheats[kCapacity] = {};
};
