#pragma once

#include <cstdint>

#include "game/Cheat.h"

class SongData;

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

// While on, the game scenes press the lanes of the chart's gems for the player: each tick the
// scene calls MonitorAutoplay, which handles at most one gem that has started. A gem later
// than the last one pressed first releases every lane still pressed. The key-ups and the
// key-down are posted to the OS event queue, so they reach the scene at the start of the next
// frame, never from inside the tick that asked for them; a key the full queue refuses is not
// marked pressed. Lane keys: 4, 8, 9, 10 for lanes 0-3; on the vocals scene (81) tracks
// 124-127 are 9, 12, 15, 18. A gem of any other lane or track is skipped.
class AutoPlayCheat : public Cheat {
public:
    static constexpr int32_t kVocalsSceneId = 81;
    static constexpr int32_t kFirstVocalTrack = 124;

    void MonitorAutoplay(int32_t sceneId, int32_t songTimeMs, const SongData& data);
    int32_t GetCursor() const { return mCursor; }
    bool IsLanePressed(int32_t lane) const { return lane >= 0 && lane < 4 && mLanePressed[lane]; }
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

// Completes the solo tour: five stars on every gig; an unwon mystery gig takes its song from
// the mystery pool and the song is unlocked; all six progression rewards obtained; then back
// to the main menu. Nothing happens to the tour without the game facade.
class CompleteCircuitCheat : public Cheat {
public:
    void Activate(int32_t parameter) override;
};

// Opens the tip viewer (the scene factory opens it only over the main menu).
class TipViewerCheat : public Cheat {
public:
    void Activate(int32_t parameter) override;
};

// The cheat of the given id with its effect (a plain cheat for an id without one).
Cheat* NewCheat(int32_t id);
