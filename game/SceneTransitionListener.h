#pragma once

class BaseScene;

// What the transitions tell the rest of the game, with no state: a scene that starts loading
// chooses the input mapping (1 for a game scene, else 3 for a splash, else 2); unloading does
// nothing.
class SceneTransitionListener {
public:
    static void SceneLoadingStarted(BaseScene* scene);
    static void SceneUnloadingStarted(BaseScene* scene);
};
