#include "game/PackageScene.h"

#include "game/CommandIds.h"

PackageScene::PackageScene(const SceneOrder& order)
    : Menu(order.sceneId, order.packageId), mOrder(order) {
    SetFlags(order.flags);
}

void PackageScene::ReceiveFocus() {
    Menu::ReceiveFocus();
    if (mEnded || mOrder.ending == SceneOrder::kStays) {
        return;
    }
    // Set first, so later focuses never send the ending command again.
    mEnded = true;
    OnCommand(mOrder.ending == SceneOrder::kRunsNextCommand
                  ? mOrder.nextCommand
                  : CommandIds::cmdPopToNextBootSequenceScene);
}
