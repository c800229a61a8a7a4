/*
 * Draws the viewport's component tree, then redraws on top each rendered component that the shared
 * rendering state marks as valid and invalidated, in the order component 0 and then component 1.
 */
#include "gameplay/GameSceneRenderer.h"

#include <initializer_list>

#include "gameplay/GameSceneRenderingState.h"

void GameSceneRenderer::OnDraw(DisplayContext& context) const {
    // The tree is drawn first so that the marked components land over it; invalidating them keeps
    // them drawn again on the next frame.
    Viewport::OnDraw(context);
    if (mState == nullptr) {
        return;
    }
    for (auto which :
         {GameSceneRenderingState::kComponent0, GameSceneRenderingState::kComponent1}) {
        if (!mState->IsRenderedComponentUpdateRequired(which)) {
            continue;
        }
        if (Component* component = mState->GetRenderedComponent(which)) {
            component->Invalidate();
            component->OnDraw(context);
        }
    }
}
