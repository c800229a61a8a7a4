#include "audio/MixerOggSound.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "audio/AudioConstants.h"
#include "audio/OVBuffer.h"
#include "audio/OggBlob.h"
#include "audio/PhoneSoundManager.h"
#include "audio/SoundDataSource.h"
#include "framework/CircularBuffer.h"
#include "framework/ObjectManager.h"
#include "framework/Package.h"

namespace {

// Reads `count` bytes of the package stream into a new[] array. The bytes are
// taken in slices, so a hostile length cannot make one huge allocation before
// the stream runs short. Null (and the load failed) when the stream is short.
signed char* ReadBytes(Package& package, uint32_t count) {
    constexpr uint32_t kSlice = 64 * 1024;
    std::vector<signed char> bytes;
    uint32_t done = 0;
    while (done < count) {
        uint32_t const n = std::min(kSlice, count - done);
        bytes.resize(done + n);
        package.SerializeBytes(bytes.data() + done, static_cast<int32_t>(n));
        if (package.IsReadFailing()) {
            return nullptr;
        }
        done += n;
    }
    auto* out = new signed char[count == 0 ? 1 : count];
    if (count != 0) {
        std::memcpy(out, bytes.data(), count);
    }
    return out;
}

// The Ogg data block of a package record: a 32-bit length and that many bytes.
bool ReadOggData(Package& package, OggBlob* blob) {
    uint32_t length = 0;
    package.SerializeBytes(&length, 4);
    if (package.IsReadFailing() || length > static_cast<uint32_t>(INT32_MAX)) {
        package.FailLoad();
        return false;
    }
    signed char* data = ReadBytes(package, length);
    if (data == nullptr) {
        package.FailLoad();
        return false;
    }
    blob->SetData(static_cast<int32_t>(length), data);
    return true;
}

constexpr int kDecodeBufferSize = 4096;
constexpr int kMinimumRead = 256;
// What a whole sound decodes when it starts to play, and then after each output buffer until
// it is complete: two mixer frames, twice what one output buffer takes of a stereo sound.
constexpr int kPlayStartFill = 2 * kMixerFrameSize;

} // namespace

MixerOGGSoundImp::MixerOGGSoundImp() : mDecodeBuffer(new signed char[kDecodeBufferSize]) {}

MixerOGGSoundImp::~MixerOGGSoundImp() {
    // Takes the sound out of the mix and waits for a decode of it on the audio
    // thread to finish before anything is freed.
    IPhoneSoundManagerImp::ForgetSound(this);
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mStatus & kOpened) {
            mStatus |= kCloseRequested;
            CloseDecoder();
        }
    }
    StopBackgroundDecode();
    delete mSource;
    mSource = nullptr;
    delete mRing;
    mRing = nullptr;
    delete[] mDecodeBuffer;
}

void MixerOGGSoundImp::StopBackgroundDecode() {
    mBackgroundPending = false;
    if (IsRegisteredInGlobalTime()) {
        UnRegisterInGlobalTime();
    }
}

void MixerOGGSoundImp::OnSerialize(Package& package) {
    if (!ReadFlags(package)) {
        return;
    }
    if (!mStreamed || !mFromFile) {
        if (!ReadOggData(package, mBlob)) {
            return;
        }
        delete mSource;
        mSource = new VnSoundDataSource(mBlob);
        // A sound decoded whole keeps its Ogg data until it is first played (StartWhole):
        // decoding every sound of a package while it loads would hold the frame up for
        // sounds that may never play.
        if (mStreamed) {
            StreamLock();
        }
        return;
    }
    if (!ReadFileName(package)) {
        return;
    }
    SetDataSource(new VnSoundDataSource(mFileName));
    StreamLock();
}

void MixerOGGSoundImp::SetDataSource(VnSoundDataSource* source) {
    if (source == mSource) {
        return;
    }
    delete mSource;
    mSource = source;
    OggBlob* blob = source != nullptr ? source->GetBlob() : nullptr;
    if (blob != mBlob) {
        if (mBlob != nullptr) {
            SafeRelease(mBlob);
        }
        mBlob = blob;
    }
}

bool MixerOGGSoundImp::OpenStream() {
    if (mSource == nullptr) {
        return false;
    }
    std::memset(&mDecoder, 0, sizeof(mDecoder));
    // The decoder's open looks for the last page backwards from the source's end, reading on
    // to that end at each step back: bytes after the stream (a damaged or padded file) would
    // cost it time that grows with the square of their length. The source ends where the
    // stream does, and bytes that are not one whole stream are refused before the decoder
    // sees them.
    if (!mSource->FindStreamEnd()) {
        return false;
    }
    if (ov_open_callbacks(mSource, &mDecoder, nullptr, 0,
                          OVBuffer::GetInstance()->GetCallbacks()) != 0) {
        std::memset(&mDecoder, 0, sizeof(mDecoder));
        return false;
    }
    vorbis_info const* info = ov_info(&mDecoder, -1);
    ogg_int64_t const frames = ov_pcm_total(&mDecoder, -1);
    // The mixer takes mono or interleaved stereo only; a stream it cannot size
    // or lay out stays silent.
    if (info == nullptr || info->channels < 1 || info->channels > 2 || frames < 0 ||
        frames > INT32_MAX / 4) {
        ov_clear(&mDecoder);
        std::memset(&mDecoder, 0, sizeof(mDecoder));
        return false;
    }
    uint16_t rateCode = 1;
    switch (info->rate) {
    case 11025:
        rateCode = 0;
        break;
    case 44100:
        rateCode = 2;
        break;
    case 8000:
        rateCode = 3;
        break;
    default:
        break;
    }
    uint16_t const channelCode = info->channels == 2 ? 1 : 0;
    mFormat = static_cast<uint16_t>(rateCode | channelCode << 2 | 1 << 4);
    mSampleFrames = static_cast<uint32_t>(frames);
    mTotalBytes = static_cast<int>(info->channels * frames * 2);
    mStatus |= kOpened;
    mStatus &= static_cast<uint8_t>(~kEndReached);
    return true;
}

void MixerOGGSoundImp::CloseDecoder() {
    ov_clear(&mDecoder);
    std::memset(&mDecoder, 0, sizeof(mDecoder));
    mStatus &= static_cast<uint8_t>(~(kOpened | kCloseRequested));
}

void MixerOGGSoundImp::Lock() {
    if (mRing != nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!(mStatus & kOpened) && !OpenStream()) {
            return;
        }
        mRingCapacity = mTotalBytes;
        if (mInitialFill == 0 || mInitialFill > mTotalBytes) {
            mInitialFill = mTotalBytes;
        }
        if (mRefillChunk == 0) {
            mRefillChunk = std::min(2 * kMixerFrameSize, mTotalBytes - mInitialFill);
        }
        mRing = VnCircularBuffer::Allocate(mRingCapacity);
        mCallbacks = &OVBuffer::GetInstance()->GetCallbacks();
    }
    if (mRing == nullptr) {
        return;
    }
    if (mInitialFill < mTotalBytes) {
        mBackgroundPending = true;
        RegisterInGlobalTime();
    }
    DecodeNextBuffer(false, true);
}

void MixerOGGSoundImp::StartWhole() {
    std::lock_guard<std::mutex> guard(mLock);
    if (mStreamed) {
        return;
    }
    if (mRing == nullptr) {
        if (!(mStatus & kOpened) && !OpenStream()) {
            return;
        }
        mRingCapacity = mTotalBytes;
        // The start only; the mix asks for the rest a refill at a time, after each output
        // buffer, on the audio thread (PhoneSoundManager::DecodeOggSounds).
        if (mInitialFill == 0 || mInitialFill > mTotalBytes) {
            mInitialFill = std::min(kPlayStartFill, mTotalBytes);
        }
        if (mRefillChunk == 0) {
            mRefillChunk = kPlayStartFill;
        }
        mRing = VnCircularBuffer::Allocate(mRingCapacity);
        mCallbacks = &OVBuffer::GetInstance()->GetCallbacks();
        if (mRing == nullptr) {
            return;
        }
        DecodeLocked(false, true);
    }
    mRing->SetStartPosition(0);
}

bool MixerOGGSoundImp::IsPartlyDecoded() const {
    return !mStreamed && mRing != nullptr && mRing->GetWritePosition() < mTotalBytes &&
           !(mStatus & kEndReached);
}

void MixerOGGSoundImp::ContinueWholeDecode() {
    std::lock_guard<std::mutex> guard(mLock);
    if (IsPartlyDecoded()) {
        DecodeLocked(false, false);
    }
}

void MixerOGGSoundImp::StreamLock() {
    if (mRing != nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCallbacks = &OVBuffer::GetInstance()->GetCallbacks();
        if (!(mStatus & kOpened) && !OpenStream()) {
            return;
        }
        if (mInitialFill == 0 && mRefillChunk == 0) {
            mInitialFill = mRefillChunk = mRingCapacity = 2 * kMixerFrameSize;
        } else {
            mInitialFill = std::min(mInitialFill, mTotalBytes);
            if (mRefillChunk == 0) {
                mRefillChunk = 2 * kMixerFrameSize;
            }
            mRingCapacity = std::max(mInitialFill, mRefillChunk);
        }
        mRing = VnCircularBuffer::Allocate(mRingCapacity);
    }
    if (mRing != nullptr) {
        DecodeNextBuffer(false, true);
    }
}

void MixerOGGSoundImp::PreOggBuffering() {
    DecodeNextBuffer(false, true);
}

void MixerOGGSoundImp::RequestRestart() {
    std::lock_guard<std::mutex> guard(mLock);
    mStatus |= kRestartRequested;
}

void MixerOGGSoundImp::DecodeNextBuffer(bool loop, bool force) {
    std::lock_guard<std::mutex> guard(mLock);
    DecodeLocked(loop, force);
}

void MixerOGGSoundImp::DecodeLocked(bool loop, bool force) {
    if (mStatus & kCloseRequested) {
        if (mStatus & kOpened) {
            CloseDecoder();
        }
        mStatus &= static_cast<uint8_t>(~kCloseRequested);
        return;
    }
    if (!(mStatus & kOpened) && !OpenStream()) {
        return;
    }
    if (mRing == nullptr) {
        return;
    }
    if (mStatus & (kRestartRequested | kEndReached)) {
        ov_raw_seek(&mDecoder, 0);
        mAvailable = 0;
        mStatus &= static_cast<uint8_t>(~(kRestartRequested | kEndReached));
    }
    int amount;
    if (!mStreamed) {
        amount = force ? mInitialFill : mRefillChunk;
    } else if (force) {
        if (RingHoldsWholeSound()) {
            mRing->SetStartPosition(0);
            mAvailable = mRing->GetAvailable();
            mStatus |= kEndReached;
            return;
        }
        mRing->Reset();
        mStatus &= static_cast<uint8_t>(~kEndReached);
        amount = mInitialFill;
    } else {
        amount = mRefillChunk;
    }
    FillLocked(amount, loop);
}

bool MixerOGGSoundImp::RingHoldsWholeSound() const {
    // The ring was filled from the first sample to the last (a seek refills it from
    // elsewhere, so its content then starts later and ends early).
    return mTotalBytes == mRingCapacity && mDecodedThrough &&
           mRing->GetWritePosition() == mTotalBytes;
}

int MixerOGGSoundImp::RoomLocked() const {
    // A whole sound's ring is as large as the sound and is written once from its start: the
    // room is what lies after the write position (what the mixer has read before it is the
    // sound's beginning, to be played again, not free space).
    return mStreamed ? mRing->GetRemaining() : mRingCapacity - mRing->GetWritePosition();
}

void MixerOGGSoundImp::FillLocked(int amount, bool loop) {
    int want = std::min(amount, RoomLocked());
    // Small remainders wait for the next fill, except the last bytes that fill
    // the ring up: without them a whole sound would never be complete.
    while (want >= kMinimumRead || (want > 0 && want == RoomLocked())) {
        long const got = ov_read(&mDecoder, reinterpret_cast<char*>(mDecodeBuffer),
                                 std::min(want, kDecodeBufferSize), &mCurrentSection);
        if (got < 0) {
            break; // a decoder error: nothing of this read is kept
        }
        if (got == 0) {
            ov_raw_seek(&mDecoder, 0);
            mDecodedThrough = true;
            if (!loop) {
                mStatus |= kEndReached;
            }
            break;
        }
        mRing->Put(mDecodeBuffer, 0, static_cast<int>(got));
        want -= static_cast<int>(got);
    }
    mAvailable = mRing->GetAvailable();
}

bool MixerOGGSoundImp::ResetSampleBuffer() {
    std::lock_guard<std::mutex> guard(mLock);
    if (!mStreamed || mRing == nullptr) {
        return true;
    }
    if (RingHoldsWholeSound()) {
        mRing->SetStartPosition(0);
        mStatus |= kEndReached;
        mAvailable = mRing->GetAvailable();
        return false;
    }
    mRing->Reset();
    mStatus &= static_cast<uint8_t>(~kEndReached);
    // Refill at once from the start, so the first mix already has the sound.
    DecodeLocked(false, false);
    return true;
}

void MixerOGGSoundImp::OnTime(int32_t, int32_t) {
    bool done;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mBackgroundPending && !(mStatus & kEndReached) && mRing != nullptr &&
            mRing->GetWritePosition() < mTotalBytes) {
            DecodeLocked(false, false);
        }
        done = !mBackgroundPending || (mStatus & kEndReached) || mRing == nullptr ||
               mRing->GetWritePosition() >= mTotalBytes;
    }
    if (done) {
        StopBackgroundDecode();
    }
}

bool MixerOGGSoundImp::IsEndReached() const {
    return (mStatus & kEndReached) != 0;
}

uint8_t MixerOGGSoundImp::GetStatus() const {
    return mStatus;
}

int MixerOGGSoundImp::GetAvailable() const {
    return mAvailable;
}

int MixerOGGSoundImp::GetPositionInMS() {
    if (!mStreamed) {
        return MixerSoundImp::GetPositionInMS();
    }
    std::lock_guard<std::mutex> guard(mLock);
    if (!(mStatus & kOpened)) {
        return 0;
    }
    int64_t frame = ov_pcm_tell(&mDecoder) - mAvailable / GetBytesPerFrame();
    // The decoder rewinds as soon as it reaches the end (to loop, or ready for the next
    // start) while the ring still holds the last frames: those lie at the end of the
    // sound, not before its start.
    if (frame < 0) {
        frame = std::max<int64_t>(frame + mSampleFrames, 0);
    }
    return static_cast<int>(frame * 1000 / GetSampleRate());
}

void MixerOGGSoundImp::SetPositionTo(int ms) {
    if (mStreamed) {
        std::lock_guard<std::mutex> guard(mLock);
        if (!(mStatus & kOpened)) {
            return;
        }
        int64_t const frame = FrameOfTime(ms);
        if (frame < 0 || frame >= static_cast<int64_t>(mSampleFrames)) {
            ov_raw_seek(&mDecoder, 0);
        } else {
            ov_pcm_seek(&mDecoder, frame);
        }
        // The ring still holds the bytes of the old position. The player is stopped, so
        // the ring is emptied and filled from the new one: the first buffer played is
        // already the new position.
        if (mRing != nullptr) {
            mRing->Reset();
            mAvailable = 0;
            mStatus &= static_cast<uint8_t>(~(kEndReached | kRestartRequested));
            FillLocked(mInitialFill, false);
        }
        return;
    }
    if (mRing == nullptr) {
        return;
    }
    int64_t const offset = FrameOfTime(ms) * GetBytesPerFrame();
    while (offset > mRing->GetWritePosition() && !IsEndReached()) {
        int const before = mRing->GetWritePosition();
        DecodeNextBuffer(false, false);
        if (mRing->GetWritePosition() == before) {
            break;
        }
    }
    MixerSoundImp::SetPositionTo(ms);
}

void MixerOGGSoundImp::UnLock() {
    IPhoneSoundManagerImp::ForgetSound(this);
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mStreamed && (mStatus & kOpened)) {
            mStatus |= kCloseRequested;
            CloseDecoder();
            delete mSource;
            mSource = nullptr;
        }
    }
    StopBackgroundDecode();
    MixerSoundImp::UnLock();
}
