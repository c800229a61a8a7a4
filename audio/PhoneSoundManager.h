#pragma once

#include <cstdint>
#include <mutex>

#include "audio/MixerSoundManager.h"
#include "audio/MixerSoundPlayer.h"
#include "audio/SoundEngine.h"
#include "audio/SoundManager.h"

class MixerOGGSoundImp;
class MixerSoundImp;

// The platform's mixer manager: the player list under one lock shared with the
// mix, the output engine, the audio session (category, activation, interruption
// and route-change listeners), the streams to refill after a mix, and suspend
// and resume with the music mode.
class IPhoneSoundManagerImp : public MixerSoundManagerImp {
public:
    IPhoneSoundManagerImp();
    ~IPhoneSoundManagerImp() override;

    bool Construct();
    // False when the player was not added (its sound is already mixed, or the list is
    // full).
    bool RegisterSoundPlayer(MixerSoundPlayerImp& player);
    void UnregisterSoundPlayer(MixerSoundPlayerImp& player);
    // Whether a registered player plays the sound.
    bool IsSoundPlaying(Sound const* sound);
    void EnterCriticalSection() { mCriticalSection.lock(); }
    void LeaveCriticalSection() { mCriticalSection.unlock(); }

    // Queues a streamed player (with the sound it plays now) for refilling after
    // the mix; called inside the critical section.
    void RegisterPlayer(MixerSoundPlayerImp* player);
    // Refills the queued streams (outside the critical section, each under its own
    // lock); the queue is taken over inside the critical section first.
    void DecodeOggSounds();
    // Inside the critical section.
    bool HasPendingDecodesUnlocked() const;
    void PlayerRequestRestartDecode(MixerSoundPlayerImp* player);
    void OggSoundRequestComplete(MixerOGGSoundImp* sound);

    void Suspend();
    void Resume();
    void SetMusicMode(SoundManager::MusicMode mode);
    SoundManager::MusicMode GetMusicMode() const { return mMusicMode; }
    bool IsSuspended() const { return mSuspended; }

    SoundEngine& GetEngine() { return mEngine; }
    void SetOwner(SoundManager* owner) { mOwner = owner; }

    static void interruptionListenerCallback(void* user, uint32_t state);
    static void audioRouteChangedCallback(void* user, uint32_t property, uint32_t size,
                                          void const* value);

    // Takes a sound that is about to go away out of the mix and out of the
    // pending refills, waiting for a refill of it in progress to end.
    static void ForgetSound(MixerSoundImp* sound);
    // Takes a player that is about to go away out of the mix, the pending refills
    // and the players saved at suspension, waiting for a refill in progress to end.
    void ForgetPlayer(MixerSoundPlayerImp& player);

    // The video player the route-change listener stops when headphones are
    // unplugged (installed by the framework's video player).
    struct VideoHooks {
        bool (*isPlaying)();
        void (*stop)();
    };
    static void SetVideoHooks(VideoHooks hooks);

private:
    struct Pending {
        MixerSoundPlayerImp* player;
        MixerOGGSoundImp* sound;
    };

    void ApplyCategoryAndActivate();
    void ResumeSteps();

    SoundManager* mOwner = nullptr;
    Pending mPending[kMaxPlayers] = {};
    SoundManager::MusicMode mMusicMode = SoundManager::kMusicModeOthers;
    bool mSuspended = false;
    std::mutex mCriticalSection;
    std::mutex mDecodeLock; // held while the pending refills run
    SoundEngine mEngine;
    MixerSoundPlayerImp* mSaved[kMaxPlayers] = {};
    int mSavedCount = 0;
};
