#pragma once

#include <cstdint>

#include "game/BaseScene.h"

// A scene that shows its package for a fixed time and then ends with the boot sequence's
// next-scene command (-83). A duration of 0 or less never ends by itself: some other event
// (a video end, a resume) has to run -83. Keys never shorten it. Main thread only.
class Splash : public BaseScene {
public:
    Splash(int32_t sceneId, PackageId packageId, int32_t durationMs);

    void OnTime(int32_t totalMs, int32_t elapsedMs) override;
    void Initialize() override;
    bool OnKeyUp(int32_t key) override;

    int32_t GetRemainingTime() const { return mRemainingMs; }

protected:
    // Runs -83 once; later calls do nothing (a video end after a resume, say).
    void End();

private:
    int32_t mRemainingMs;
    bool mEnded = false;
};
