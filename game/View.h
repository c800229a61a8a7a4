#pragma once

#include "game/Controllable.h"

// The root viewport of a scene: the scene is its controller, so the messages that climb to
// the view and the ticks it is given reach the scene. The game scenes derive their renderer
// from it.
class View : public Controllable {
public:
    View() = default;
    ~View() override = default;
};
