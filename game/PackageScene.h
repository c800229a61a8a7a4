#pragma once

#include "game/Menu.h"
#include "game/SceneOrder.h"

// The plain scene the game makes for a screen when no layer above it provides the screen's
// class (the game library on its own, as its tests run it): it shows the screen's package (its
// root and soft keys, like every scene) with the flags of the class it stands for. A splash, and
// the boot's language menu, end with the boot's next-scene command as soon as they have the focus;
// a loading screen runs its next command then, so that navigation goes on through the screens that
// exist.
class PackageScene : public Menu {
public:
    explicit PackageScene(const SceneOrder& order);
    ~PackageScene() override = default;

    void ReceiveFocus() override;
    // A stand-in shows its package as it is: no shared transition over it and no sound when
    // it is left, so navigation through stand-ins is as quick as the scene lifecycle.
    bool HasAnimatedTransition() const override { return false; }
    void PlayMenuTransitionSound(bool) override {}
    const SceneOrder& GetOrder() const { return mOrder; }

private:
    SceneOrder mOrder;
    bool mEnded = false;
};
