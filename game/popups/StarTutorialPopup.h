#pragma once

#include "game/popups/MessagePopup.h"

// A tutorial message that the star key which opened it can also close.
class StarTutorialPopup : public MessagePopup {
public:
    bool IsTriggeredByStarKey() const override { return true; }
};
