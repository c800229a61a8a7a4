/*
 * Holds the one sound manager, created on the first Get and deleted by Destroy, together with its
 * phone-side manager and a fixed set of players that all share that manager. The master volume is
 * clamped to 0 to 255, kept both as given and shifted by the device's scale factor, and reported
 * to a single listener.
 */
#include "audio/SoundManager.h"

#include "audio/MixerSoundPlayer.h"
#include "audio/PhoneSoundManager.h"
#include "framework/Device.h"

namespace {
SoundManager* gSoundManager = nullptr;
void (*gMasterVolumeListener)(short) = nullptr;
} // namespace

SoundManager* SoundManager::Get() {
    // Peek never creates the manager; Get does.
    if (gSoundManager == nullptr) {
        gSoundManager = new SoundManager;
    }
    return gSoundManager;
}

SoundManager* SoundManager::Peek() {
    return gSoundManager;
}

void SoundManager::Destroy() {
    delete gSoundManager;
    // After Destroy, the next Get builds a new manager.
    gSoundManager = nullptr;
}

SoundManager::SoundManager() : mPhone(new IPhoneSoundManagerImp) {
    mPhone->SetOwner(this);
    for (auto& p : mPlayers) {
        p = new MixerSoundPlayerImp(mPhone);
    }
}

SoundManager::~SoundManager() {
    // Players are deleted before the manager they were made with.
    for (auto& p : mPlayers) {
        delete p;
        p = nullptr;
    }
    delete mPhone;
    mPhone = nullptr;
}

void SoundManager::SetMasterVolumeListener(void (*listener)(short)) {
    gMasterVolumeListener = listener;
}

void SoundManager::SetMasterVolume(short volume) {
    short const v = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
    mMasterVolume = v;
    int const factor = SpecConstants::GetMasterVolumeScaleFactor();
    // A positive factor shifts left, a negative one right: volume 200 with factor 1 gives 400,
    // with -1 gives 100.
    int const scaled = factor >= 0 ? v << factor : v >> -factor;
    mScaledMasterVolume = static_cast<short>(scaled);
    if (gMasterVolumeListener != nullptr) {
        // The listener gets the clamped value, not the scaled one.
        gMasterVolumeListener(v);
    }
}

void SoundManager::StopAllSoundPlayers() {
    for (auto* p : mPlayers) {
        p->Stop();
    }
}

void SoundManager::SetMusicMode(MusicMode mode) {
    mPhone->SetMusicMode(mode);
}

SoundManager::MusicMode SoundManager::GetMusicMode() const {
    return mPhone->GetMusicMode();
}

bool SoundManager::IsMuted() const {
    return mPhone->IsMuted();
}
