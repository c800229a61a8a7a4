#pragma once

#include <atomic>

class IPhoneSoundManagerImp;
class MixerSoundPlayerImp;

// The sound singleton: 16 channel players made at construction and kept for its
// life, the phone manager (owned) and the master volume (0..255, clamped when set).
// Created on first use; destroyed at termination.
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
