#pragma once

#include <cstdint>

#include "audio/SoundId.h"

class MixerSoundPlayerImp;
class Sound;

// One of the sound manager's 16 channel players seen by the game: the sound id it holds (51
// when none), whether the channel is enabled (the groups check it) and whether it is locked (a
// locked channel is never taken as a free one). Main thread only; the player is mixed on the
// audio thread.
class SoundChannel {
public:
    // Binds the channel player of that index (creating the sound manager when needed) and sets
    // its volume to 255.
    explicit SoundChannel(int32_t channel);
    // Stops the channel.
    virtual ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Gives the player the sound and loop flag and records the id (51 for a null sound);
    // does not play.
    void InitChannel(Sound* sound, SoundId::Id id, bool loop);
    // Plays the sound from its beginning, whether or not the channel is enabled. The channel
    // is set up again unless it already holds this id with this very sound (so a repeated
    // random id plays its new pick).
    void Play(Sound* sound, SoundId::Id id, bool loop);
    // Plays the prepared sound, only when the channel holds that id, is enabled and is not
    // playing.
    void Play(SoundId::Id id);
    // Stops the player, clears its sound and records 51; nothing without a sound.
    void Stop();
    // Stops the player but keeps sound, id and loop flag (a stream is rewound by the stop).
    void StopAndKeepSettings();

    // Disabling also stops the channel.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }
    void SetLocked(bool locked) { mLocked = locked; }
    bool IsLocked() const { return mLocked; }
    // A muted sound goes on in time without being heard.
    void SetMuted(bool muted);
    bool IsMuted() const;
    // 0 silent, 255 and above full level.
    void SetVolume(short volume);
    short GetVolume() const;
    void SetTrackPosition(int32_t ms);
    int32_t GetTrackPositionInMS() const;
    // The position being heard now (the track position less the output not yet played).
    int32_t GetHeardPositionInMS() const;
    // How long (ms) the sound mixed next takes to be heard.
    int32_t GetOutputDelayMs() const;
    bool IsPlaying() const;
    SoundId::Id GetSoundId() const { return mSoundId; }
    const Sound* GetSound() const;
    int32_t GetChannel() const { return mChannel; }

private:
    MixerSoundPlayerImp* Player() const { return *mPlayer; }
    bool HoldsSound() const;

    int32_t mChannel;
    MixerSoundPlayerImp** mPlayer;
    SoundId::Id mSoundId = SoundId::kNoSound;
    bool mEnabled = true;
    bool mLocked = false;
};
