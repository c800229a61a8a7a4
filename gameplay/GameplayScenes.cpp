#include "gameplay/GameplayScenes.h"

#include "game/SceneOrder.h"
#include "gameplay/vocals/VocalGameScene.h"

namespace GameplayScenes {

BaseScene* NewScene(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kVocalGameScene:
        return new VocalGameScene(order.sceneId, order.packageId);
    default:
        return nullptr;
    }
}

} // namespace GameplayScenes
