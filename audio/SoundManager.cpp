#include "audio/SoundManager.h"

#include "audio/PhoneSoundManager.h"
#include "audio/Sound.h"
#include "framework/CircularBuffer.h"
#include "framework/Device.h"

namespace {
SoundManager* gSoundManager = nullptr;
void (*gMasterVolumeListener)(short) = nullptr;
} // namespace

// ---------------------------------------------------------------------------------------------

MixerSoundPlayerImp::MixerSoundPlayerImp(IPhoneSoundManagerImp* manager) : mManager(manager) {}

MixerSoundPlayerImp::~MixerSoundPlayerImp() {
    if (mPlaying) {
        Stop();
    }
    if (mImplementation != nullptr) {
        mManager->UpdateSoundPlayer(*this, MixerSoundManagerImp::kSoundRemoved);
    }
    mManager->ForgetPlayer(*this);
}

void MixerSoundPlayerImp::SetSound(Sound const* sound) {
    if (mPlaying) {
        mManager->UnregisterSoundPlayer(*this);
        mPlaying = false;
        mRing = nullptr;
    }
    mSound = sound;
    BaseSoundImp* imp = sound != nullptr ? sound->GetImplementation() : nullptr;
    mImplementation = dynamic_cast<MixerSoundImp*>(imp);
    mManager->UpdateSoundPlayer(*this, sound != nullptr ? MixerSoundManagerImp::kSoundSet
                                                        : MixerSoundManagerImp::kSoundRemoved);
}

void MixerSoundPlayerImp::Play() {
    if (mPlaying) {
        return;
    }
    if (mImplementation == nullptr || mImplementation->GetRing() == nullptr) {
        return;
    }
    if (mRing == nullptr) {
        mRing = mImplementation->GetRing();
        if (mImplementation->GetIsStreamed()) {
            if (auto* ogg = dynamic_cast<MixerOGGSoundImp*>(mImplementation)) {
                if (ogg->IsEndReached()) {
                    ogg->ResetSampleBuffer();
                }
            }
        } else {
            mRing.load()->SetStartPosition(0);
        }
    }
    mPlaying = true;
    mManager->RegisterSoundPlayer(*this);
}

void MixerSoundPlayerImp::Pause() {
    if (mPlaying) {
        mPlaying = false;
        mManager->UnregisterSoundPlayer(*this);
    }
}

void MixerSoundPlayerImp::Stop() {
    if (mPlaying) {
        mManager->UnregisterSoundPlayer(*this);
    }
    if (mImplementation != nullptr && mImplementation->GetIsStreamed()) {
        mManager->PlayerRequestRestartDecode(this);
    }
    mPlaying = false;
    mRing = nullptr;
}

void MixerSoundPlayerImp::SetLooping(bool looping) {
    mLooping = looping;
    if (mImplementation != nullptr) {
        mManager->UpdateSoundPlayer(*this, MixerSoundManagerImp::kLoopChanged);
    }
}

void MixerSoundPlayerImp::SetVolume(short volume) {
    mVolume = volume;
    if (mImplementation != nullptr) {
        mManager->UpdateSoundPlayer(*this, MixerSoundManagerImp::kVolumeChanged);
    }
}

void MixerSoundPlayerImp::SetTrackPosition(int ms) {
    if (!mPlaying && mImplementation != nullptr) {
        mImplementation->SetPositionTo(ms);
    }
}

int MixerSoundPlayerImp::GetTrackPositionInMS() const {
    return mImplementation != nullptr ? mImplementation->GetPositionInMS() : 0;
}

// ---------------------------------------------------------------------------------------------

MixerSoundManagerImp::MixerSoundManagerImp() : mSampleRate(gSoundSampleRate) {}

bool MixerSoundManagerImp::IsRegisteredUnlocked(MixerSoundPlayerImp const& player) const {
    for (int i = 0; i < mCount; ++i) {
        if (mPlayers[i] == &player) {
            return true;
        }
    }
    return false;
}

void MixerSoundManagerImp::RegisterSoundPlayerUnlocked(MixerSoundPlayerImp& player) {
    for (int i = 0; i < mCount; ++i) {
        if (mPlayers[i]->GetSound() == player.GetSound()) {
            return;
        }
    }
    if (mCount < kMaxPlayers) {
        mPlayers[mCount++] = &player;
    }
}

void MixerSoundManagerImp::UnregisterSoundPlayerUnlocked(MixerSoundPlayerImp& player) {
    for (int i = 0; i < mCount; ++i) {
        if (mPlayers[i] == &player) {
            for (int j = i + 1; j < mCount; ++j) {
                mPlayers[j - 1] = mPlayers[j];
            }
            mPlayers[--mCount] = nullptr;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------

SoundManager* SoundManager::Get() {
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
    gSoundManager = nullptr;
}

SoundManager::SoundManager() : mPhone(new IPhoneSoundManagerImp) {
    mPhone->SetOwner(this);
    for (auto& p : mPlayers) {
        p = new MixerSoundPlayerImp(mPhone);
    }
}

SoundManager::~SoundManager() {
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
    int const scaled = factor >= 0 ? v << factor : v >> -factor;
    mScaledMasterVolume = static_cast<short>(scaled);
    if (gMasterVolumeListener != nullptr) {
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
