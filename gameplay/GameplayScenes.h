#pragma once

class BaseScene;
struct SceneOrder;

// The screens of the gameplay library, for the factory the program installs: the scene a
// navigation order asks for when it is one of the game scenes built here (reference count 0,
// owned by the caller), or null when the order is for a screen of another library.
class GameplayScenes {
public:
    static BaseScene* NewScene(const SceneOrder& order);
};
