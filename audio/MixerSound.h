#pragma once

#include <cstdint>

#include "audio/PCMSound.h"

class VnCircularBuffer;

// A PCM sound the mixer plays: a ring of 16-bit samples (null until prepared,
// owned) and a scratch buffer the mixer copies one output buffer's bytes into.
// Positions convert between milliseconds and the ring's read position.
class MixerSoundImp : public PCMSoundImp {
public:
    MixerSoundImp();
    ~MixerSoundImp() override;

    void Lock() const override {}
    void UnLock() override;
    virtual int GetPositionInMS();
    virtual void SetPositionTo(int ms);

    VnCircularBuffer* GetRing() const { return mRing; }
    int16_t* GetScratch() const { return mScratch; }
    // Bytes of one frame in the ring: 4 stereo, 2 mono.
    int GetBytesPerFrame() const { return GetChannelCount() == 2 ? 4 : 2; }

    // Streamed sound whose decoder has reached the end (see MixerOGGSoundImp).
    virtual bool IsEndReached() const { return false; }
    // A sound played whole whose ring holds only its beginning so far: the mixer takes what is
    // there and has the rest decoded after the mix (see MixerOGGSoundImp).
    virtual bool IsPartlyDecoded() const { return false; }

protected:
    // The frame of a time: rate x (ms mod 1000) / 1000 + rate x (ms / 1000).
    int64_t FrameOfTime(int ms) const;

    VnCircularBuffer* mRing = nullptr;
    int16_t* mScratch;
};
