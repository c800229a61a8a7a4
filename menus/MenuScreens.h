#pragma once

#include "game/SceneOrder.h"

class BaseScene;

// The screens of the menus layer: given the scene factory's order, a new scene of the screen's
// own class (reference count 0), or null when the order is not a menu screen (the game scenes,
// which the gameplay library makes) or the screen cannot be made (the song list without a song
// pool); the caller then makes the plain scene of the game library. The program's manager
// factory asks the gameplay library first, then this one.
namespace MenuScreens {

BaseScene* NewScreen(const SceneOrder& order);

} // namespace MenuScreens
