#pragma once

#include <atomic>
#include <cstdint>

class Sound;
class BaseSoundImp;
class MixerSoundImp;
class VnCircularBuffer;
class IPhoneSoundManagerImp;
class MixerSoundManagerImp;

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

// The list of registered players the mixer plays.
class MixerSoundManagerImp {
public:
    enum UpdateCmd { kSoundSet = 0, kSoundRemoved = 1, kVolumeChanged = 2, kLoopChanged = 3 };
    static constexpr int kMaxPlayers = 16;

    MixerSoundManagerImp();
    virtual ~MixerSoundManagerImp() = default;
    // A hook; nothing happens here.
    virtual void UpdateSoundPlayer(MixerSoundPlayerImp&, UpdateCmd) {}

    // Appends the player unless a registered player holds the same Sound.
    void RegisterSoundPlayerUnlocked(MixerSoundPlayerImp& player);
    // Removes the player; later players move down, keeping their order.
    void UnregisterSoundPlayerUnlocked(MixerSoundPlayerImp& player);
    bool IsRegisteredUnlocked(MixerSoundPlayerImp const& player) const;

    MixerSoundPlayerImp* GetChannel(int i) const { return mPlayers[i]; }
    int GetCount() const { return mCount; }
    uint32_t GetSampleRate() const { return mSampleRate; }
    int GetFrameSize() const { return mFrameSize; }
    bool IsMuted() const { return mMuted; }

protected:
    MixerSoundPlayerImp* mPlayers[kMaxPlayers] = {};
    bool mMuted = false;
    int mCount = 0;
    uint32_t mSampleRate;
    int mFrameSize = 0;
};

// The sound singleton: 16 channel players, the phone manager and the master volume.
class SoundManager {
public:
    enum MusicMode { kMusicModeOthers = 0, kMusicModeOwn = 1 };
    static constexpr int kChannelCount = 16;

    static SoundManager* Get();
    // The singleton when it exists, without creating it.
    static SoundManager* Peek();
    // Destroys the singleton (application termination).
    static void Destroy();

    virtual ~SoundManager();

    MixerSoundPlayerImp** GetChannelSoundPlayer(int i) { return &mPlayers[i]; }
    void SetMasterVolume(short volume);
    short GetMasterVolume() const { return mMasterVolume; }
    short GetScaledMasterVolume() const { return mScaledMasterVolume.load(); }
    void StopAllSoundPlayers();
    void SetMusicMode(MusicMode mode);
    MusicMode GetMusicMode() const;
    bool IsMuted() const;

    IPhoneSoundManagerImp* GetPhoneManager() const { return mPhone; }

    // The mixing flag: when set every player's samples are scaled by its volume;
    // when clear any non-zero volume plays at full level.
    bool GetMixingFlag() const { return mMixingFlag.load(); }
    void SetMixingFlag(bool on) { mMixingFlag = on; }

    // Called with the clamped value whenever the master volume changes.
    static void SetMasterVolumeListener(void (*listener)(short));

private:
    SoundManager();

    IPhoneSoundManagerImp* mPhone;
    MixerSoundPlayerImp* mPlayers[kChannelCount];
    short mMasterVolume = 255;
    std::atomic<short> mScaledMasterVolume{255};
    bool mFlags[2] = {false, false}; // kept, unused
    std::atomic<bool> mMixingFlag{false};
};
