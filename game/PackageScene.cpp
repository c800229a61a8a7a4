#include "game/PackageScene.h"

#include "game/CommandIds.h"

PackageScene::PackageScene(const SceneSpec& spec)
    : Menu(spec.sceneId, spec.packageId), mSpec(spec) {
    SetFlags(spec.flags);
}

void PackageScene::ReceiveFocus() {
    Menu::ReceiveFocus();
    if (mEnded || mSpec.ending == SceneSpec::kStays) {
        return;
    }
    mEnded = true;
    OnCommand(mSpec.ending == SceneSpec::kRunsNextCommand ? mSpec.nextCommand
                                                           : CommandIds::cmdPopToNextBootSequenceScene);
}
