#pragma once

#include <cstdint>

class MixerSoundPlayerImp;

// The list of registered players the mixer plays, in registration order, at most
// one per Sound and 16 in all; a refused or absent player is simply not listed.
// The unlocked operations leave locking to the caller (the phone manager).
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
