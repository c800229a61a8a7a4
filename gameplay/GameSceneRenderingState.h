#pragma once

class Component;

// The record of the (at most two) components a game scene draws again on top of its tree on
// every frame in which they are marked: which component each is, whether the scene has it
// (valid) and whether it must be drawn this frame (invalidated). Owned by the game scene and
// shared, not owned, with the pieces that animate those components (the intro animator marks
// component 0 while the intro runs, the solo meter component 1 while it shows). The
// components are not owned. Main thread only.
class GameSceneRenderingState {
public:
    enum RenderedComponent : int { kComponent0 = 0, kComponent1 = 1 };
    static constexpr int kRenderedComponentCount = 2;

    GameSceneRenderingState() = default;
    virtual ~GameSceneRenderingState() = default;
    GameSceneRenderingState(const GameSceneRenderingState&) = delete;
    GameSceneRenderingState& operator=(const GameSceneRenderingState&) = delete;

    // A value outside 0 and 1 changes nothing.
    void SetRenderedComponent(RenderedComponent which, Component* component, bool valid,
                              bool invalidated);
    void SetIsInvalidated(RenderedComponent which, bool invalidated);
    // Valid and invalidated (false outside 0 and 1).
    bool IsRenderedComponentUpdateRequired(RenderedComponent which) const;
    Component* GetRenderedComponent(RenderedComponent which) const;
    // Forgets both components and their valid flags; the invalidated flags stay.
    void Unload();

private:
    static bool IsValidIndex(RenderedComponent which) {
        return which == kComponent0 || which == kComponent1;
    }

    Component* mComponents[kRenderedComponentCount] = {};
    bool mValid[kRenderedComponentCount] = {};
    bool mInvalidated[kRenderedComponentCount] = {};
};
