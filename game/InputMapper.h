#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

// The soft-key mapping modes over the application's key remap table: raw soft-key codes 26
// (select) and 27 (clear) become key codes 5 and 6, which the scenes react to, except on the
// splash screens, where 27 arrives as itself. Created once by the game's registry and reached
// through Get().
class InputMapper : public SingleInstance<InputMapper> {
public:
    enum Mapping : int32_t {
        kCheatEntry = 0, // the cheat code entry is open
        kGameScene = 1,  // a game scene is loading or running
        kMenu = 2,       // a menu or any other scene
        kSplash = 3,     // a scene with the splash flag
    };

    InputMapper() = default;
    virtual ~InputMapper() = default;
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // Stores the mapping and returns the previous one. The application's pressed key is
    // always cleared, so a held key does not repeat into the next screen. Mapping 3 sets raw
    // 27 to arrive as itself and leaves 26 as it was; every other mapping sets 26 to 5 and 27
    // to 6.
    Mapping ChangeMapping(Mapping mapping);
    Mapping GetMapping() const { return mMapping; }

private:
    Mapping mMapping = kMenu;
};
