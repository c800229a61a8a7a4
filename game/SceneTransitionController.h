#pragma once

#include <cstdint>

#include "game/BaseController.h"

class BaseScene;

// Moves scenes on and off the screen. For now it only keeps the scene asked for last: a
// transition request holds a reference on it as the incoming scene (releasing one asked for
// before), and nothing is loaded, opened or closed. After Terminate every request is ignored.
class SceneTransitionController : public BaseController {
public:
    SceneTransitionController() = default;
    ~SceneTransitionController() override;

    void EnqueueTransition(BaseScene* scene);
    // The active scene once a transition has ended, or null.
    BaseScene* GetCurrentScene() const { return mCurrent; }
    BaseScene* GetIncomingScene() const { return mIncoming; }
    bool IsLeaving() const { return false; }
    // Releases the scenes held and ignores every later request.
    void Terminate();
    bool IsTerminated() const { return mTerminated; }

private:
    BaseScene* mIncoming = nullptr;
    BaseScene* mCurrent = nullptr;
    bool mTerminated = false;
};
