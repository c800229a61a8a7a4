/*
 * Connects the mixer's player list to the audio engine and the platform audio session. The
 * critical section guards the player list, the pending refill table and the saved list. The decode
 * lock is held across refills, and every path that takes both locks takes it first, so ForgetSound
 * and ForgetPlayer wait for a refill in progress. Registering the first player starts the engine,
 * and Suspend saves and pauses the registered players. Session callbacks handle interruptions and
 * stop video when headphones are unplugged.
 */
#include "audio/PhoneSoundManager.h"

#include <strings.h>

#include "audio/AudioSession.h"
#include "audio/MixerOggSound.h"
#include "audio/Sound.h"
#include "framework/CircularBuffer.h"
#include "framework/Device.h"

namespace {
IPhoneSoundManagerImp::VideoHooks gVideoHooks{nullptr, nullptr};
} // namespace

IPhoneSoundManagerImp::IPhoneSoundManagerImp() {
    // Session listeners are called on the main thread; their status is not used.
    AudioSession::Initialize(interruptionListenerCallback, this);
    AudioSession::AddPropertyListener(kAudioSessionPropertyRouteChange, audioRouteChangedCallback,
                                      this);
}

IPhoneSoundManagerImp::~IPhoneSoundManagerImp() {
    // The listeners were given this manager as their user pointer, so they are removed before it
    // goes.
    AudioSession::RemoveListeners(this);
    mEngine.Release();
}

void IPhoneSoundManagerImp::SetVideoHooks(VideoHooks hooks) {
    gVideoHooks = hooks;
}

void IPhoneSoundManagerImp::ApplyCategoryAndActivate() {
    uint32_t const category = mMusicMode == SoundManager::kMusicModeOwn
                                  ? kAudioSessionCategorySoloAmbient
                                  : kAudioSessionCategoryAmbient;
    AudioSession::SetProperty(kAudioSessionPropertyCategory, sizeof(category), &category);
    AudioSession::SetActive(true);
}

bool IPhoneSoundManagerImp::Construct() {
    mFrameSize = SpecConstants::GetMixerBufferSize() + 256;
    ApplyCategoryAndActivate();
    mEngine.Construct(mOwner != nullptr ? mOwner : SoundManager::Get());
    mEngine.Start();
    return true;
}

bool IPhoneSoundManagerImp::RegisterSoundPlayer(MixerSoundPlayerImp& player) {
    bool wasEmpty;
    bool added;
    {
        std::lock_guard<std::mutex> guard(mCriticalSection);
        // Both facts are taken in one locked step. The engine starts only when this call turned an
        // empty list into a non-empty one, and only after the lock is released.
        wasEmpty = mCount == 0;
        RegisterSoundPlayerUnlocked(player);
        added = IsRegisteredUnlocked(player);
    }
    if (wasEmpty && added) {
        mEngine.Start();
    }
    return added;
}

bool IPhoneSoundManagerImp::IsSoundPlaying(Sound const* sound) {
    std::lock_guard<std::mutex> guard(mCriticalSection);
    for (int i = 0; i < mCount; ++i) {
        if (mPlayers[i]->GetSound() == sound) {
            return true;
        }
    }
    return false;
}

void IPhoneSoundManagerImp::UnregisterSoundPlayer(MixerSoundPlayerImp& player) {
    std::lock_guard<std::mutex> guard(mCriticalSection);
    UnregisterSoundPlayerUnlocked(player);
}

void IPhoneSoundManagerImp::RegisterPlayer(MixerSoundPlayerImp* player) {
    auto* sound = dynamic_cast<MixerOGGSoundImp*>(player->mImplementation);
    // Takes the first free slot of the 16; with none free, the request is dropped. A non-Ogg
    // implementation leaves sound null, and DecodeOggSounds skips such entries.
    for (Pending& p : mPending) {
        if (p.player == nullptr) {
            p.player = player;
            p.sound = sound;
            return;
        }
    }
}

bool IPhoneSoundManagerImp::HasPendingDecodesUnlocked() const {
    for (Pending const& p : mPending) {
        if (p.player != nullptr) {
            return true;
        }
    }
    return false;
}

void IPhoneSoundManagerImp::DecodeOggSounds() {
    // Held throughout: a player or sound that is going away waits for these refills.
    std::lock_guard<std::mutex> decode(mDecodeLock);
    // Copies and clears the table under the critical section, so work queued meanwhile goes into a
    // fresh table while the refills run without that lock.
    Pending work[kMaxPlayers];
    {
        std::lock_guard<std::mutex> guard(mCriticalSection);
        for (int i = 0; i < kMaxPlayers; ++i) {
            work[i] = mPending[i];
            mPending[i] = Pending{};
        }
    }
    for (Pending const& p : work) {
        if (p.player == nullptr || p.sound == nullptr) {
            continue;
        }
        if (!p.sound->GetIsStreamed()) {
            p.sound->ContinueWholeDecode();
            continue;
        }
        bool const loop = p.player->IsLooping();
        // A stream that has reached its end is refilled only when its player loops; otherwise it
        // is left as it is.
        if (p.sound->IsEndReached()) {
            if (loop) {
                p.sound->DecodeNextBuffer(true, false);
            }
        } else {
            p.sound->DecodeNextBuffer(loop, false);
        }
    }
}

void IPhoneSoundManagerImp::ForgetSound(MixerSoundImp* sound) {
    SoundManager* owner = SoundManager::Peek();
    if (owner == nullptr || sound == nullptr) {
        return;
    }
    IPhoneSoundManagerImp* self = owner->GetPhoneManager();
    if (self == nullptr) {
        return;
    }
    // The refill lock first: a refill in progress ends before the sound goes.
    std::lock_guard<std::mutex> decode(self->mDecodeLock);
    std::lock_guard<std::mutex> guard(self->mCriticalSection);
    // Walks backwards because unregistering shifts later players down, and only entries already
    // visited move.
    for (int i = self->mCount - 1; i >= 0; --i) {
        MixerSoundPlayerImp* player = self->mPlayers[i];
        if (player->mImplementation == sound) {
            self->UnregisterSoundPlayerUnlocked(*player);
            player->mPlaying = false;
            player->mRing = nullptr;
        }
    }
    // Drops queued refills for the sound so that DecodeOggSounds never reaches it.
    for (Pending& p : self->mPending) {
        if (p.sound == sound) {
            p = Pending{};
        }
    }
    // Players still set to the sound let go of it.
    for (int i = 0; i < SoundManager::kChannelCount; ++i) {
        // Channel players set to the sound but not registered also lose their pointers, so no
        // player refers to the sound afterwards.
        MixerSoundPlayerImp* player = *owner->GetChannelSoundPlayer(i);
        if (player != nullptr && player->mImplementation == sound) {
            player->mPlaying = false;
            player->mRing = nullptr;
            player->mImplementation = nullptr;
            player->mSound = nullptr;
        }
    }
}

void IPhoneSoundManagerImp::ForgetPlayer(MixerSoundPlayerImp& player) {
    std::lock_guard<std::mutex> decode(mDecodeLock);
    std::lock_guard<std::mutex> guard(mCriticalSection);
    UnregisterSoundPlayerUnlocked(player);
    for (Pending& p : mPending) {
        if (p.player == &player) {
            p = Pending{};
        }
    }
    // Compacts the saved list so that a later resume never plays a destroyed player.
    int kept = 0;
    for (int i = 0; i < mSavedCount; ++i) {
        if (mSaved[i] != &player) {
            mSaved[kept++] = mSaved[i];
        }
    }
    mSavedCount = kept;
}

void IPhoneSoundManagerImp::PlayerRequestRestartDecode(MixerSoundPlayerImp* player) {
    // Only Ogg sounds are rewound: the restart is requested, then a forced fill runs at once.
    if (auto* ogg = dynamic_cast<MixerOGGSoundImp*>(player->mImplementation)) {
        ogg->RequestRestart();
        ogg->DecodeNextBuffer(false, true);
    }
}

void IPhoneSoundManagerImp::OggSoundRequestComplete(MixerOGGSoundImp* sound) {
    if (sound != nullptr) {
        sound->DecodeNextBuffer(false, true);
    }
}

void IPhoneSoundManagerImp::Suspend() {
    if (mSuspended) {
        return;
    }
    mSuspended = true;
    {
        std::lock_guard<std::mutex> guard(mCriticalSection);
        mSavedCount = mCount;
        for (int i = 0; i < mCount; ++i) {
            mSaved[i] = mPlayers[i];
        }
    }
    // Pauses outside the lock because Pause unregisters through UnregisterSoundPlayer, which takes
    // the same non-recursive mutex.
    for (int i = 0; i < mSavedCount; ++i) {
        if (mSaved[i]->IsPlaying()) {
            mSaved[i]->Pause();
        }
    }
    // The engine is released only in own music mode; in the other modes it is kept while the
    // session is deactivated.
    if (mMusicMode == SoundManager::kMusicModeOwn) {
        mEngine.Release();
    }
    AudioSession::SetActive(false);
}

void IPhoneSoundManagerImp::ResumeSteps() {
    ApplyCategoryAndActivate();
    mEngine.Construct(mOwner != nullptr ? mOwner : SoundManager::Get());
    mEngine.Start();
    // Only players still paused start again; a player stopped meanwhile has dropped its ring and
    // stays stopped.
    for (int i = 0; i < mSavedCount; ++i) {
        if (mSaved[i]->IsPaused()) {
            mSaved[i]->Play();
        }
    }
    mSuspended = false;
}

void IPhoneSoundManagerImp::Resume() {
    if (!mSuspended) {
        return;
    }
    ResumeSteps();
}

void IPhoneSoundManagerImp::SetMusicMode(SoundManager::MusicMode mode) {
    if (mode == mMusicMode) {
        return;
    }
    // While suspended, the mode is only recorded; the next resume applies the category for it.
    if (mSuspended) {
        mMusicMode = mode;
        return;
    }
    // Otherwise a full suspend and resume reapplies the category and rebuilds the engine under the
    // new mode.
    Suspend();
    mMusicMode = mode;
    ResumeSteps();
}

void IPhoneSoundManagerImp::interruptionListenerCallback(void* user, uint32_t state) {
    auto* self = static_cast<IPhoneSoundManagerImp*>(user);
    String const version = VnDeviceImplementor::GetFirmwareVersion();
    // Interruptions are handled only when the firmware version string begins with '2'.
    if (version.IsEmpty() || version.GetCharAt(0) != u'2') {
        return;
    }
    // Begin closes the engine and marks the manager suspended. End rebuilds it through Construct
    // without playing the saved players again.
    if (state == kAudioSessionBeginInterruption) {
        self->mSuspended = true;
        self->mEngine.Close();
    } else if (state == kAudioSessionEndInterruption) {
        self->Construct();
        self->mSuspended = false;
    }
}

void IPhoneSoundManagerImp::audioRouteChangedCallback(void*, uint32_t property, uint32_t size,
                                                      void const* value) {
    if (property != kAudioSessionPropertyRouteChange || value == nullptr ||
        size != sizeof(AudioRouteChange)) {
        return;
    }
    auto const* change = static_cast<AudioRouteChange const*>(value);
    // Only a route change away from headphones counts, compared without case. Then a playing video
    // is stopped, but only when both hooks are set.
    if (change->oldRoute == nullptr || strcasecmp(change->oldRoute, "Headphone") != 0) {
        return;
    }
    if (gVideoHooks.isPlaying != nullptr && gVideoHooks.stop != nullptr &&
        gVideoHooks.isPlaying()) {
        gVideoHooks.stop();
    }
}
