#include "audio/MixerSound.h"

#include "audio/AudioConstants.h"
#include "audio/PhoneSoundManager.h"
#include "framework/CircularBuffer.h"

// The scratch buffer takes one output buffer's bytes of a sound; a mixer frame
// of 16-bit values is more than that, whatever the manager's state.
MixerSoundImp::MixerSoundImp() : mScratch(new int16_t[kMixerFrameSize]()) {}

MixerSoundImp::~MixerSoundImp() {
    IPhoneSoundManagerImp::ForgetSound(this);
    delete[] mScratch;
    delete mRing;
    mRing = nullptr;
}

void MixerSoundImp::UnLock() {
    IPhoneSoundManagerImp::ForgetSound(this);
    delete mRing;
    mRing = nullptr;
    mSampleFrames = 0;
    mFormat = 0;
}

int64_t MixerSoundImp::FrameOfTime(int ms) const {
    int64_t const rate = GetSampleRate();
    return rate * (ms % 1000) / 1000 + rate * (ms / 1000);
}

void MixerSoundImp::SetPositionTo(int ms) {
    uint32_t const size = GetSize();
    if (mRing == nullptr || size == 0) {
        return;
    }
    int64_t offset = FrameOfTime(ms) * GetBytesPerFrame() % size;
    if (offset < 0) {
        offset += size;
    }
    mRing->SetStartPosition(static_cast<int>(offset));
}

int MixerSoundImp::GetPositionInMS() {
    if (mRing == nullptr) {
        return 0;
    }
    int64_t const frames = mRing->GetStartPosition() / GetBytesPerFrame();
    return static_cast<int>(frames * 1000 / GetSampleRate());
}
