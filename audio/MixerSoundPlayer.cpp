#include "audio/MixerSoundPlayer.h"

#include "audio/MixerOggSound.h"
#include "audio/PhoneSoundManager.h"
#include "audio/Sound.h"
#include "framework/CircularBuffer.h"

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
    if (mImplementation == nullptr) {
        return;
    }
    auto* ogg = dynamic_cast<MixerOGGSoundImp*>(mImplementation);
    bool const whole = !mImplementation->GetIsStreamed();
    if (mImplementation->GetRing() == nullptr && !(whole && ogg != nullptr)) {
        return;
    }
    // The ring belongs to the player that is mixing it: a second player would rewind
    // it under the first one and never be mixed itself.
    if (mManager->IsSoundPlaying(mSound)) {
        return;
    }
    if (mRing == nullptr) {
        if (!whole) {
            if (ogg != nullptr && ogg->IsEndReached()) {
                ogg->ResetSampleBuffer();
            }
        } else if (ogg != nullptr) {
            // An Ogg sound played whole is decoded from its first play on (its beginning now,
            // the rest while it plays), and starts from its beginning.
            ogg->StartWhole();
        } else {
            mImplementation->GetRing()->SetStartPosition(0);
        }
        mRing = mImplementation->GetRing();
        if (mRing == nullptr) {
            return; // its data is not Ogg Vorbis that can be opened
        }
    }
    mPlaying = true;
    if (!mManager->RegisterSoundPlayer(*this)) {
        mPlaying = false;
        mRing = nullptr;
    }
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
    if (!mPlaying && mImplementation != nullptr && !mManager->IsSoundPlaying(mSound)) {
        mImplementation->SetPositionTo(ms);
    }
}

int MixerSoundPlayerImp::GetTrackPositionInMS() const {
    if (mImplementation == nullptr) {
        return 0;
    }
    // A stream answers under its own lock; a whole sound's read position is moved by
    // the mixer inside the critical section.
    if (mImplementation->GetIsStreamed()) {
        return mImplementation->GetPositionInMS();
    }
    mManager->EnterCriticalSection();
    int const ms = mImplementation->GetPositionInMS();
    mManager->LeaveCriticalSection();
    return ms;
}

int MixerSoundPlayerImp::GetHeardPositionInMS() const {
    SoundEngine& engine = mManager->GetEngine();
    SoundEngine::MixGuard guard(engine);
    return GetTrackPositionInMS() - engine.OutputDelayMsLocked();
}

int MixerSoundPlayerImp::GetOutputDelayMs() const {
    SoundEngine& engine = mManager->GetEngine();
    SoundEngine::MixGuard guard(engine);
    return engine.OutputDelayMsLocked();
}
