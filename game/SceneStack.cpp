/*
 * Presents a scene list, which it creates and deletes, as a stack whose top is the list's last
 * scene. Every call forwards to the list, and GetAt walks upward from the first scene.
 */
#include "game/SceneStack.h"

#include "game/BaseScene.h"
#include "game/SceneList.h"

SceneStack::SceneStack() : mList(new SceneList()) {}

SceneStack::~SceneStack() {
    delete mList;
}

void SceneStack::Push(BaseScene* scene) {
    mList->AddLast(scene);
}

void SceneStack::Pop() {
    mList->RemoveLast();
}

BaseScene* SceneStack::GetTop() const {
    return mList->GetLast();
}

void SceneStack::PopAll() {
    Pop();
    // The first Pop is unconditional, so a top scene with id 0 is still removed; popping then
    // stops below at the first scene whose id is 0.
    while (GetTop() != nullptr && GetTop()->GetSceneId() != 0) {
        Pop();
    }
}

bool SceneStack::Remove(BaseScene* scene) {
    return mList->Remove(scene);
}

bool SceneStack::Contains(const BaseScene* scene) const {
    return mList->Contains(scene);
}

int32_t SceneStack::GetCount() const {
    return mList->GetCount();
}

BaseScene* SceneStack::GetAt(int32_t index) const {
    if (index < 0) {
        return nullptr;
    }
    BaseScene* scene = mList->GetFirst();
    // An index past the top ends the walk on null.
    for (int32_t i = 0; scene != nullptr && i < index; ++i) {
        scene = scene->GetSceneAbove();
    }
    return scene;
}
