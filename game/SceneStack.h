#pragma once

#include <cstdint>

class BaseScene;
class SceneList;

// The history of scenes, oldest first, kept in a scene list that holds one reference on each
// scene. Going back pops the top and shows the scene below. Created once by the game's
// registry, which empties the stack (PopAll) before destroying it; the destructor releases the
// list, not the scenes.
class SceneStack {
public:
    SceneStack();
    virtual ~SceneStack();
    SceneStack(const SceneStack&) = delete;
    SceneStack& operator=(const SceneStack&) = delete;

    // Takes a reference and puts the scene on top. A null scene or one already on the stack
    // is ignored.
    void Push(BaseScene* scene);
    // Takes the top scene off and releases its reference; nothing on an empty stack.
    void Pop();
    // The top scene, or null.
    BaseScene* GetTop() const;
    // Pops the top scene, then keeps popping while the top scene's id is not 0 (no scene of
    // the game has id 0, so in the game it empties the stack).
    void PopAll();
    // Takes a scene off wherever it lies (a scene that could not be shown); false when it is
    // not on the stack.
    bool Remove(BaseScene* scene);
    bool Contains(const BaseScene* scene) const;
    int32_t GetCount() const;
    // The scene at a position from the bottom (0), or null.
    BaseScene* GetAt(int32_t index) const;

private:
    SceneList* mList;
};
