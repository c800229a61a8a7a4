#pragma once

#include "framework/SingleInstance.h"

// The game model, created once by the game's registry and reached through Get(). For now it
// holds nothing, and Reset has nothing to do.
class GameModel : public SingleInstance<GameModel> {
public:
    GameModel() = default;
    virtual ~GameModel() = default;

    void Reset() {}
};
