/*
 * Picks the input mapper's mapping for a scene about to load, testing the game-scene flag before
 * the splash flag. It does nothing when the scene or the mapper is null.
 */
#include "game/SceneTransitionListener.h"

#include "game/BaseScene.h"
#include "game/InputMapper.h"

void SceneTransitionListener::SceneLoadingStarted(BaseScene* scene) {
    InputMapper* mapper = InputMapper::Get();
    if (scene == nullptr || mapper == nullptr) {
        return;
    }
    if (scene->HasFlag(BaseScene::kGameScene)) {
        mapper->ChangeMapping(InputMapper::kGameScene);
    } else if (scene->HasFlag(BaseScene::kSplash)) {
        mapper->ChangeMapping(InputMapper::kSplash);
    } else {
        mapper->ChangeMapping(InputMapper::kMenu);
    }
}

void SceneTransitionListener::SceneUnloadingStarted(BaseScene*) {}
