#include "gameplay/GameplayScenes.h"

#include "game/SceneOrder.h"
#include "game/TWNetworkPlayerGameState.h"
#include "gameplay/hud/CrowdMeter.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "gameplay/vocals/VocalGameScene.h"

namespace GameplayScenes {

BaseScene* NewScene(const SceneOrder& order) {
    // A band judges its players' failures by the crowd meter's failing line of the game.
    TWNetworkPlayerGameState::SetAliveTest(&CrowdMeter::IsAlive);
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
