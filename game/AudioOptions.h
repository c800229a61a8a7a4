#pragma once

#include <cstdint>

// The audio and vibration options that the settings record keeps in the save file but that
// live in the game's audio front end. Volumes are 0 (silent) to 255 (full level); the music
// mode is 0 (the player's own music) or 1 (the game's music), and applying it also switches
// the audio output. Main thread only.
class AudioOptions {
public:
    virtual ~AudioOptions() = default;

    virtual int16_t GetMusicVolume_() const = 0;
    virtual void SetMusicVolume_(int16_t volume) = 0;
    virtual int16_t GetSoundFxVolume_() const = 0;
    virtual void SetSoundFxVolume_(int16_t volume) = 0;
    virtual bool IsSoundFxEnabled_() const = 0;
    virtual void SetSoundFxEnabled_(bool enabled) = 0;
    virtual bool IsVibrationEnabled_() const = 0;
    virtual void SetVibrationEnabled_(bool enabled) = 0;
    virtual void SetMusicMode_(int32_t mode, bool apply) = 0;
};
