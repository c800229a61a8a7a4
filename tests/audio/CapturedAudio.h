#pragma once

#include "audio/AudioOutput.h"
#include "audio/AudioSession.h"
#include "audio/PhoneSoundManager.h"
#include "audio/SoundManager.h"
#include "framework/Vibration.h"

// The sound manager started with mixing on over the capture backend, as the game starts it,
// for tests that pump its output queue by hand. StartCapturedAudio answers the running queue,
// or null when the engine did not start within five seconds; StopCapturedAudio destroys the
// managers and resets the session, whether or not the start succeeded.
inline AudioOutputQueue* StartCapturedAudio() {
    AudioOutput::SetBackend(AudioBackend::Capture);
    AudioSession::Reset();
    SoundManager* manager = SoundManager::Get();
    manager->SetMixingFlag(true);
    if (!manager->GetPhoneManager()->Construct()) {
        return nullptr;
    }
    AudioOutputQueue* queue = manager->GetPhoneManager()->GetEngine().GetQueue();
    return queue != nullptr && queue->WaitRunning(5000) ? queue : nullptr;
}

inline void StopCapturedAudio() {
    VibrationManager::Destroy();
    SoundManager::Destroy();
    AudioSession::Reset();
}
