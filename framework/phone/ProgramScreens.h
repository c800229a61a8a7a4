#pragma once

#include "online/OnlineManagerFactory.h"

// The program's manager factory: the online services' managers, and the screens the layers
// above the game build. A screen no layer builds yet stays the game's stand-in scene.
class ProgramScreens : public OnlineManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override;
};
