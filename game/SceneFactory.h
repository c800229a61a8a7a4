#pragma once

#include <cstdint>

#include "game/SceneOrder.h"

class BaseScene;
class SceneStack;
class String;

// The one place that knows which screen a navigation command opens. For a command of its
// table it performs the side effects that belong to opening that screen, in their order (a
// usage event, the current session kind, the transition sound 52 of the menu being left, the
// leaderboard's board-choice mode, releasing the loaded songs), then has the manager factory
// build the scene (reference count 0) from the command's SceneOrder. A few commands open no
// screen and act at once (a web page in the browser, a social-network request or logout, the
// tip viewer switched off away from the main menu); they, and every command outside the
// table, answer null.
//
// Web addresses come from the text packages and are opened only when they are http or https
// addresses without spaces or control characters; anything else is refused (nothing opens).
// Main thread only.
class SceneFactory {
public:
    static constexpr int32_t kMainMenuSceneId = 16;
    static constexpr int32_t kLoadingSceneId = 62;

    // The scene for the command, or null. `stack` (may be null) is the scene stack whose top
    // the menu-sound and tip-viewer rules look at.
    static BaseScene* CreateScene(int32_t command, const SceneStack* stack);
    // The command's row without any side effect; false for a command outside the table.
    static bool FindOrder(int32_t command, SceneOrder& order);
    static bool IsWebAddress(const String& address);
};
