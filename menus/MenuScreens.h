#pragma once

#include "game/SceneOrder.h"

class BaseScene;

// The screens of the menus layer that replace the plain stand-in scene: given the scene
// factory's order, a new scene of the screen's own class (reference count 0), or null for a
// screen this layer does not build yet (the caller then makes the stand-in). The program's
// manager factory asks it first.
namespace MenuScreens {

BaseScene* NewScreen(const SceneOrder& order);

} // namespace MenuScreens
