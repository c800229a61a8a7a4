#pragma once

#include "framework/SingleInstance.h"

// The tutorial popups shown once each, created once by the game's registry and reached
// through Get(). For now none is shown and Reset has nothing to do.
class TutorialManager : public SingleInstance<TutorialManager> {
public:
    TutorialManager() = default;
    virtual ~TutorialManager() = default;

    void Reset() {}
};
