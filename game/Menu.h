#pragma once

#include "audio/SoundId.h"
#include "game/BaseScene.h"

// The base of the menu screens: a scene with the menu flag and the sound it plays when it is
// left (52, the random menu transition, unless navigation chooses another; -1 for none).
class Menu : public BaseScene {
public:
    Menu(int32_t sceneId, PackageId packageId) : BaseScene(sceneId, packageId) { AddFlags(kMenu); }

    void SetMenuTransitionSoundId(int32_t id) { mTransitionSound = id; }
    int32_t GetMenuTransitionSoundId() const { return mTransitionSound; }

private:
    int32_t mTransitionSound = SoundId::kRandomMenuTransition;
};
