/*
 * Counts a splash's duration down on each tick and ends it once, through End, when the time runs
 * out.
 */
#include "menus/front/Splash.h"

#include "game/CommandIds.h"
#include "game/View.h"

Splash::Splash(int32_t sceneId, PackageId packageId, int32_t durationMs)
    : BaseScene(sceneId, packageId), mRemainingMs(durationMs) {
    AddFlags(kSplash);
}

void Splash::Initialize() {
    BaseScene::Initialize();
    mEnded = false;
    // Only a positive duration registers for time.
    if (mRemainingMs >= 1 && GetView() != nullptr) {
        GetView()->RegisterInGlobalTime();
    }
}

void Splash::OnTime(int32_t totalMs, int32_t elapsedMs) {
    BaseScene::OnTime(totalMs, elapsedMs);
    if (mRemainingMs <= 0 || mEnded) {
        return;
    }
    // With 2000 ms left and 16 ms ticks, the count reaches 0 on the 125th tick, which unregisters
    // the view and ends the splash.
    mRemainingMs -= elapsedMs;
    if (mRemainingMs <= 0) {
        if (GetView() != nullptr) {
            GetView()->UnRegisterInGlobalTime();
        }
        End();
    }
}

bool Splash::OnKeyUp(int32_t) {
    return false;
}

void Splash::End() {
    if (mEnded) {
        return;
    }
    mEnded = true;
    OnCommand(CommandIds::cmdPopToNextBootSequenceScene);
}
