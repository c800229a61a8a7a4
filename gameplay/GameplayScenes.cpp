#include "gameplay/GameplayScenes.h"

#include "game/SceneOrder.h"
#include "gameplay/instruments/InstrumentsGameScene.h"

BaseScene* GameplayScenes::NewScene(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kInstrumentsGameScene:
        return new InstrumentsGameScene(order.sceneId, order.packageId);
    default:
        return nullptr;
    }
}
