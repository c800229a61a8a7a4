#pragma once

#include <atomic>

class Sound;
class MixerSoundImp;
class VnCircularBuffer;
class IPhoneSoundManagerImp;

// One channel player: plays one Sound with a volume, a loop flag and a mute flag.
// Playing registers it with the mixer manager, which mixes every registered player
// into each output buffer.
class MixerSoundPlayerImp {
public:
    explicit MixerSoundPlayerImp(IPhoneSoundManagerImp* manager);
    ~MixerSoundPlayerImp();
    MixerSoundPlayerImp(MixerSoundPlayerImp const&) = delete;
    MixerSoundPlayerImp& operator=(MixerSoundPlayerImp const&) = delete;

    void SetSound(Sound const* sound);
    void Play();
    void Pause();
    void Stop();
    void SetLooping(bool looping);
    void SetVolume(short volume);
    // Only while not playing.
    void SetTrackPosition(int ms);
    int GetTrackPositionInMS() const;

    bool IsPlaying() const { return mPlaying.load(); }
    bool IsPaused() const { return !mPlaying.load() && mRing.load() != nullptr; }
    bool IsLooping() const { return mLooping; }
    short GetVolume() const { return mVolume; }
    Sound const* GetSound() const { return mSound; }
    MixerSoundImp* GetImplementation() const { return mImplementation; }
    VnCircularBuffer* GetRing() const { return mRing.load(); }

    // Written directly by the game's sound channel.
    bool mMuted = false;

private:
    friend class SoundEngine;
    friend class IPhoneSoundManagerImp;

    IPhoneSoundManagerImp* mManager;
    Sound const* mSound = nullptr;
    MixerSoundImp* mImplementation = nullptr;
    short mVolume = 256;
    bool mLooping = false;
    std::atomic<bool> mPlaying{false};
    std::atomic<VnCircularBuffer*> mRing{nullptr};
};
