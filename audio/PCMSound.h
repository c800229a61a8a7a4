#pragma once

#include <cstdint>

#include "audio/BaseSound.h"

// A sound of 16-bit or 8-bit PCM: the format word (rate, channels and sample size
// codes) and the frame count, with the streamed and from-file flags. Reading it
// takes the three flag bytes and the file name; a record cut short fails the load.
class PCMSoundImp : public BaseSoundImp {
public:
    void OnSerialize(Package& package) override;
    bool GetIsStreamed() const override { return mStreamed; }
    bool GetIsFromFile() const override { return mFromFile; }
    void SetDataBlob(OggBlob* blob) override;

    virtual void Lock() const = 0;
    virtual void UnLock() = 0;
    virtual void SetIsStreamed(bool streamed) { mStreamed = streamed; }
    virtual void SetIsFromFile(bool fromFile) { mFromFile = fromFile; }

    uint32_t GetSampleRate() const;
    int GetChannelCount() const;
    int GetBitsPerSample() const;
    // Bytes of the sample data: bits x frames x channels / 8.
    uint32_t GetSize() const;
    uint32_t GetSampleFrames() const { return mSampleFrames; }
    uint16_t GetFormat() const { return mFormat; }
    void SetFormat(uint16_t format, uint32_t frames) {
        mFormat = format;
        mSampleFrames = frames;
    }
    signed char GetReserved() const { return mReserved; }

protected:
    // The three flag bytes (streamed, from file, reserved). False when short.
    bool ReadFlags(Package& package);

    uint32_t mSampleFrames = 0;
    uint16_t mFormat = 0;
    bool mStreamed = false;
    bool mFromFile = true;
    signed char mReserved = 0;
};
