#pragma once

#include <cstdint>

class BaseScene;

// The history of scenes, oldest first, linked through the scenes' own links. The stack holds
// one reference on each scene in it. Created once by the game's registry, which empties it
// before destroying it.
class SceneStack {
public:
    SceneStack() = default;
    virtual ~SceneStack() = default;
    SceneStack(const SceneStack&) = delete;
    SceneStack& operator=(const SceneStack&) = delete;

    // Takes a reference and puts the scene on top. A null scene or one already on the stack
    // is ignored.
    void Push(BaseScene* scene);
    // Takes the top scene off and releases its reference; nothing on an empty stack.
    void Pop();
    // The top scene, or null.
    BaseScene* GetTop() const { return mLast; }
    // Pops the top scene, then keeps popping while the top scene's id is not 0.
    void PopAll();
    int32_t GetCount() const { return mCount; }
    // The scene at a position from the bottom (0), or null.
    BaseScene* GetAt(int32_t index) const;

private:
    BaseScene* mFirst = nullptr;
    BaseScene* mLast = nullptr;
    int32_t mCount = 0;
};
