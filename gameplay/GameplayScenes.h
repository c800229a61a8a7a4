#pragma once

class BaseScene;
struct SceneOrder;

// The game scenes made by the gameplay library for the scene factory's orders. The game
// library cannot link gameplay, so the program's manager factory asks here first and falls
// back to its own screens for any other order.
namespace GameplayScenes {

// A new game scene for the order (reference count 0, owned by the caller): the instruments
// scene or the vocal scene for their orders. Null for an order of any other screen.
BaseScene* NewScene(const SceneOrder& order);

} // namespace GameplayScenes
