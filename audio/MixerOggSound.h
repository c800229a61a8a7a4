#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <tremor/ivorbisfile.h>

#include "audio/MixerSound.h"

class VnSoundDataSource;

// A sound decoded from Ogg Vorbis into the ring, either whole (a ring as large as
// the sound) or streamed (a ring of two mixer frames refilled after every mix). The
// lock guards the decoder, the status and the fills; the mixer reads the ring and
// the status without it. A stream that cannot be opened stays silent.
class MixerOGGSoundImp : public MixerSoundImp {
public:
    enum Status : uint8_t {
        kOpened = 0x80,
        kCloseRequested = 0x40,
        kEndReached = 0x20,
        kRestartRequested = 0x10,
    };

    MixerOGGSoundImp();
    ~MixerOGGSoundImp() override;

    void OnTime(int32_t total, int32_t delta) override;
    void OnSerialize(Package& package) override;
    void SetDataSource(VnSoundDataSource* source) override;
    VnSoundDataSource* GetDataSource() const override { return mSource; }
    void UnLock() override;
    int GetPositionInMS() override;
    void SetPositionTo(int ms) override;

    // Prepares a whole sound (decodes it into a ring as large as the sound).
    virtual void Lock();
    using MixerSoundImp::Lock;
    // Prepares a sound decoded whole for playing from its start: the first time, opens the
    // stream, makes the ring and decodes its first two mixer frames; the rest is decoded while
    // it plays (ContinueWholeDecode). Main thread, while no player mixes the sound.
    void StartWhole();
    // A whole sound that has started and is not decoded to its end yet.
    bool IsPartlyDecoded() const override;
    // Decodes the next part of a partly decoded whole sound (after a mix, on the audio thread).
    void ContinueWholeDecode();
    // Prepares a streamed sound (a ring of two mixer frames, filled once).
    void StreamLock();
    // A second forced fill, right after StreamLock.
    void PreOggBuffering();
    // One fill of the ring (see the .cpp).
    void DecodeNextBuffer(bool loop, bool force);
    // Prepares an ended stream for a new start; false when the ring already holds
    // the whole sound.
    bool ResetSampleBuffer();
    // Asks the next fill to rewind to the start.
    void RequestRestart();

    bool IsEndReached() const override;
    uint8_t GetStatus() const;
    int GetAvailable() const;
    int GetTotalBytes() const { return mTotalBytes; }
    int GetRingCapacity() const { return mRingCapacity; }
    bool IsDecodedThrough() const { return mDecodedThrough; }
    bool IsBackgroundDecodePending() const { return mBackgroundPending; }
    void SetFills(int initialFill, int refillChunk) {
        mInitialFill = initialFill;
        mRefillChunk = refillChunk;
    }

private:
    bool OpenStream();
    void CloseDecoder();
    void DecodeLocked(bool loop, bool force);
    // Decodes up to `amount` bytes into the ring (remainders under 256 bytes wait,
    // unless they fill the ring up).
    void FillLocked(int amount, bool loop);
    // Bytes the next fill may write.
    int RoomLocked() const;
    bool RingHoldsWholeSound() const;
    // Removes this sound from the global time.
    void StopBackgroundDecode();

    OggVorbis_File mDecoder{};
    int mCurrentSection = 0;
    int mRingCapacity = 0;
    int mTotalBytes = 0;
    bool mDecodedThrough = false;
    int mInitialFill = 0;
    int mRefillChunk = 0;
    signed char* mDecodeBuffer;
    // Written under the lock; read without it by the mixer.
    std::atomic<uint8_t> mStatus{0};
    std::atomic<int> mAvailable{0};
    ov_callbacks const* mCallbacks = nullptr;
    bool mBackgroundPending = false;
    mutable std::mutex mLock;
};
