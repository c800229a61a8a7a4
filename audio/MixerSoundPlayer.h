#pragma once

#include <atomic>

class Sound;
class MixerSoundImp;
class VnCircularBuffer;
class IPhoneSoundManagerImp;

// One channel player: plays one Sound with a volume, a loop flag and a mute flag.
// Playing registers it with the mixer manager, which mixes every registered player
// into each output buffer. A sound is mixed for one player at a time: while another
// player plays it, Play and SetTrackPosition leave it alone and this player stays as
// it was. Volume, loop and mute may change while the mixer runs; the change is heard
// from the next output buffer.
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
    // Only while not playing (and no other player plays the sound).
    void SetTrackPosition(int ms);
    int GetTrackPositionInMS() const;
    // The position being heard now: the track position less the output that the mixer has
    // made and the device has not played yet.
    int GetHeardPositionInMS() const;
    // How long (ms) what the mixer makes next takes to be heard.
    int GetOutputDelayMs() const;

    bool IsPlaying() const { return mPlaying.load(); }
    bool IsPaused() const { return !mPlaying.load() && mRing.load() != nullptr; }
    bool IsLooping() const { return mLooping.load(); }
    short GetVolume() const { return mVolume.load(); }
    Sound const* GetSound() const { return mSound; }
    MixerSoundImp* GetImplementation() const { return mImplementation; }
    VnCircularBuffer* GetRing() const { return mRing.load(); }

    // Written directly by the game's sound channel; read by the mixer.
    std::atomic<bool> mMuted{false};

private:
    friend class SoundEngine;
    friend class IPhoneSoundManagerImp;

    IPhoneSoundManagerImp* mManager;
    Sound const* mSound = nullptr;
    MixerSoundImp* mImplementation = nullptr;
    std::atomic<short> mVolume{256};
    std::atomic<bool> mLooping{false};
    std::atomic<bool> mPlaying{false};
    std::atomic<VnCircularBuffer*> mRing{nullptr};
};
