#pragma once

#include <cstdint>

#include "game/Cheat.h"

// The developer cheats with an effect of their own. Each is created by the game's registry
// with its code from the settings.

// Switches the application language (0 German, 1 English, 2 Spanish, 3 French, 4 Italian)
// and reloads the current screen. Any other index does nothing. It never stays on, so its
// code works every time.
class LanguageCheat : public Cheat {
public:
    void Activate(int32_t index) override;
    void Deactivate() override {}
};

// While on, the game scenes press the lanes of the chart's gems for the player.
class AutoPlayCheat : public Cheat {
public:
    void Reset() {
        mLastPressedTime = 0;
        mCursor = 0;
        for (bool& pressed : mLanePressed) {
            pressed = false;
        }
    }

private:
    int32_t mLastPressedTime = 0;
    int32_t mCursor = 0;
    bool mLanePressed[4] = {};
};

// While on, every song reports itself unlocked.
class UnlockAllSongsCheat : public Cheat {};

// Opens the tip viewer (the scene factory opens it only over the main menu).
class TipViewerCheat : public Cheat {
public:
    void Activate(int32_t parameter) override;
};

// The cheat of the given id with its effect (a plain cheat for an id without one).
Cheat* NewCheat(int32_t id);
