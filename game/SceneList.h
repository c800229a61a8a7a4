#pragma once

#include <cstdint>

class BaseScene;

// A doubly linked list of scenes through the two links every scene carries, oldest first. The
// list holds one reference on each scene in it; its destructor releases none (the owner empties
// it first). A scene is in at most one list: adding a null scene or one that is linked already
// is refused.
class SceneList {
public:
    SceneList() = default;
    virtual ~SceneList() = default;
    SceneList(const SceneList&) = delete;
    SceneList& operator=(const SceneList&) = delete;

    // Takes a reference and appends; false when refused.
    bool AddLast(BaseScene* scene);
    // Unlinks the newest and releases its reference; nothing on an empty list.
    void RemoveLast();
    // Unlinks the scene wherever it is and releases its reference; false when it is not here.
    bool Remove(BaseScene* scene);
    BaseScene* GetFirst() const { return mFirst; }
    BaseScene* GetLast() const { return mLast; }
    int32_t GetCount() const { return mCount; }
    bool Contains(const BaseScene* scene) const;

private:
    BaseScene* mFirst = nullptr;
    BaseScene* mLast = nullptr;
    int32_t mCount = 0;
};
