#include "gameplay/GameplayScenes.h"

#include "game/SceneOrder.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "gameplay/vocals/VocalGameScene.h"

namespace GameplayScenes {

BaseScene* NewScene(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kInstrumentsGameScene:
        return new InstrumentsGameScene(order.sceneId, order.packageId);
    case SceneOrder::kVocalGameScene:
        return new VocalGameScene(order.sceneId, order.packageId);
    default:
        return nullptr;
    }
}

} // namespace GameplayScenes
