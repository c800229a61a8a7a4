#include "game/SceneTransitionController.h"

#include <initializer_list>

#include "game/BaseScene.h"

SceneTransitionController::~SceneTransitionController() {
    Terminate();
}

void SceneTransitionController::EnqueueTransition(BaseScene* scene) {
    if (mTerminated || scene == nullptr) {
        return;
    }
    scene->AddRef();
    if (mIncoming != nullptr) {
        mIncoming->RemoveRef();
    }
    mIncoming = scene;
}

void SceneTransitionController::Terminate() {
    for (BaseScene** held : {&mIncoming, &mCurrent}) {
        if (*held != nullptr) {
            BaseScene* scene = *held;
            *held = nullptr;
            scene->RemoveRef();
        }
    }
    mTerminated = true;
}
