/*
 * Keeps, for rendered components 0 and 1, the component pointer and its valid and invalidated
 * flags. The animators set these and the renderer reads them on every frame.
 */
#include "gameplay/GameSceneRenderingState.h"

void GameSceneRenderingState::SetRenderedComponent(RenderedComponent which, Component* component,
                                                   bool valid, bool invalidated) {
    if (!IsValidIndex(which)) {
        return;
    }
    // All three entries are overwritten together, so a component set again is always marked
    // afresh.
    mComponents[which] = component;
    mValid[which] = valid;
    mInvalidated[which] = invalidated;
}

void GameSceneRenderingState::SetIsInvalidated(RenderedComponent which, bool invalidated) {
    if (IsValidIndex(which)) {
        mInvalidated[which] = invalidated;
    }
}

bool GameSceneRenderingState::IsRenderedComponentUpdateRequired(RenderedComponent which) const {
    return IsValidIndex(which) && mValid[which] && mInvalidated[which];
}

Component* GameSceneRenderingState::GetRenderedComponent(RenderedComponent which) const {
    return IsValidIndex(which) ? mComponents[which] : nullptr;
}

// After this no slot reports an update required, because every valid flag is false.
void GameSceneRenderingState::Unload() {
    for (int i = 0; i < kRenderedComponentCount; ++i) {
        mComponents[i] = nullptr;
        mValid[i] = false;
    }
}
