#pragma once

#include "graphics/Viewport.h"

class GameSceneRenderingState;

// The view of a game scene: draws the scene's component tree as any viewport does, then, for
// rendered component 0 and then 1, when the rendering state asks for it (valid and
// invalidated), invalidates that component (so the next frame is drawn too) and draws it once
// more on top of everything, also when the tree did not change it. A component that is valid
// but not invalidated is drawn only as part of the tree, if it belongs to it. The rendering
// state is not owned; without one only the tree is drawn.
class GameSceneRenderer : public Viewport {
public:
    explicit GameSceneRenderer(GameSceneRenderingState* state) : mState(state) {}
    ~GameSceneRenderer() override = default;

    void OnDraw(DisplayContext& context) const override;

private:
    GameSceneRenderingState* mState;
};
