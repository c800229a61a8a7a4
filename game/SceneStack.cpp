#include "game/SceneStack.h"

#include "game/BaseScene.h"

void SceneStack::Push(BaseScene* scene) {
    if (scene == nullptr || scene == mLast || scene->GetSceneAbove() != nullptr ||
        scene->GetSceneBelow() != nullptr) {
        return;
    }
    scene->AddRef();
    scene->SetSceneLinks(mLast, nullptr);
    if (mLast != nullptr) {
        mLast->SetSceneLinks(mLast->GetSceneBelow(), scene);
    } else {
        mFirst = scene;
    }
    mLast = scene;
    ++mCount;
}

void SceneStack::Pop() {
    BaseScene* top = mLast;
    if (top == nullptr) {
        return;
    }
    mLast = top->GetSceneBelow();
    if (mLast != nullptr) {
        mLast->SetSceneLinks(mLast->GetSceneBelow(), nullptr);
    } else {
        mFirst = nullptr;
    }
    top->SetSceneLinks(nullptr, nullptr);
    --mCount;
    top->RemoveRef();
}

void SceneStack::PopAll() {
    Pop();
    while (mLast != nullptr && mLast->GetSceneId() != 0) {
        Pop();
    }
}

BaseScene* SceneStack::GetAt(int32_t index) const {
    BaseScene* scene = mFirst;
    for (int32_t i = 0; scene != nullptr && i < index; ++i) {
        scene = scene->GetSceneAbove();
    }
    return index >= 0 ? scene : nullptr;
}
