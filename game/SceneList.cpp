/*
 * Keeps scenes in a doubly linked chain threaded through each scene's own below and above links,
 * with mFirst the oldest and mLast the newest. AddLast and Remove keep both ends, the neighbours'
 * links and mCount in step, and Contains walks the chain upward from mFirst.
 */
#include "game/SceneList.h"

#include "game/BaseScene.h"

bool SceneList::AddLast(BaseScene* scene) {
    // A scene with either link set already sits in some chain, and relinking it here would
    // overwrite those links.
    if (scene == nullptr || Contains(scene) || scene->GetSceneAbove() != nullptr ||
        scene->GetSceneBelow() != nullptr) {
        return false;
    }
    scene->AddRef();
    scene->SetSceneLinks(mLast, nullptr);
    if (mLast != nullptr) {
        // The old last keeps its own below link and gains the new scene above it.
        mLast->SetSceneLinks(mLast->GetSceneBelow(), scene);
    } else {
        mFirst = scene;
    }
    mLast = scene;
    ++mCount;
    return true;
}

void SceneList::RemoveLast() {
    Remove(mLast);
}

bool SceneList::Remove(BaseScene* scene) {
    if (scene == nullptr || !Contains(scene)) {
        return false;
    }
    BaseScene* below = scene->GetSceneBelow();
    BaseScene* above = scene->GetSceneAbove();
    // Bridges the neighbours: removing B from A,B,C gives A above C and C below A; at an end,
    // mFirst or mLast moves instead.
    if (below != nullptr) {
        below->SetSceneLinks(below->GetSceneBelow(), above);
    } else {
        mFirst = above;
    }
    if (above != nullptr) {
        above->SetSceneLinks(below, above->GetSceneAbove());
    } else {
        mLast = below;
    }
    // Clearing both links lets AddLast accept the scene again later.
    scene->SetSceneLinks(nullptr, nullptr);
    --mCount;
    scene->RemoveRef();
    return true;
}

bool SceneList::Contains(const BaseScene* scene) const {
    for (const BaseScene* s = mFirst; s != nullptr; s = s->GetSceneAbove()) {
        if (s == scene) {
            return true;
        }
    }
    return false;
}
