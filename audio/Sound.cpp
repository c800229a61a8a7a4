#include "audio/Sound.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "audio/PhoneSoundManager.h"
#include "framework/CircularBuffer.h"
#include "framework/FileStream.h"
#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"

namespace {

String& ResourceFolder() {
    static String folder;
    return folder;
}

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

size_t OvRead(void* ptr, size_t size, size_t count, void* source) {
    return static_cast<VnSoundDataSource*>(source)->Read(ptr, size, count);
}

int OvSeek(void* source, ogg_int64_t offset, int whence) {
    int64_t o = offset;
    return static_cast<VnSoundDataSource*>(source)->Seek(o, whence);
}

int OvClose(void* source) {
    static_cast<VnSoundDataSource*>(source)->Close();
    return 0;
}

long OvTell(void* source) {
    return static_cast<long>(static_cast<VnSoundDataSource*>(source)->GetPosition());
}

OVBuffer* gOVBuffer = nullptr;

constexpr int kDecodeBufferSize = 4096;
constexpr int kMinimumRead = 256;

} // namespace

// ---------------------------------------------------------------------------------------------

namespace SoundFiles {
void SetResourceFolder(String const& folder) {
    ResourceFolder() = folder;
}
String const& GetResourceFolder() {
    return ResourceFolder();
}
} // namespace SoundFiles

// ---------------------------------------------------------------------------------------------

ClassRecord const* Sound::AsClass() {
    return LinkClass(kTypeId, nullptr);
}

ClassRecord const* Sound::GetClass() const {
    return AsClass();
}

Sound::~Sound() {
    if (mImplementation != nullptr) {
        SafeRelease(mImplementation);
    }
}

void Sound::SetImplementation(BaseSoundImp* imp) {
    if (mImplementation != nullptr && mImplementation != imp) {
        SafeRelease(mImplementation);
    }
    mImplementation = imp;
}

void Sound::OnSerialize(Package& package) {
    uint32_t kind = 0;
    package.SerializeBytes(&kind, 4);
    if (package.IsReadFailing()) {
        package.FailLoad();
        return;
    }
    BaseSoundImp* imp = nullptr;
    if (kind == 0 || kind == 8) {
        imp = new MixerSoundImp;
    } else if (kind == 12) {
        imp = new MixerOGGSoundImp;
    } else {
        // Nothing can read the rest of an unknown record: the package cannot be
        // read past it, so its load fails.
        package.FailLoad();
        return;
    }
    SetImplementation(imp);
    imp->SetKind(kind);
    imp->OnSerialize(package);
}

void RegisterAudioTypes() {
    TypeTable::RegisterClass<Sound>(Sound::kTypeId);
}

// ---------------------------------------------------------------------------------------------

OggBlob::~OggBlob() {
    FreeData();
}

void OggBlob::FreeData() {
    if (!mBorrowed) {
        SafeReleaseBlock(mData);
    }
    mData = nullptr;
    mBorrowed = false;
}

void OggBlob::SetData(int32_t size, signed char* data) {
    FreeData();
    mData = data;
    mSize = size;
    mPosition = 0;
}

void OggBlob::SetDataPtr(int32_t size, signed char* data) {
    mData = data;
    mSize = size;
    mPosition = 0;
    mBorrowed = true;
}

void OggBlob::SetNewSize(int32_t size) {
    mSize = size;
    mPosition = std::min<int64_t>(mPosition, std::max(size, 0));
}

size_t OggBlob::Read(void* buffer, size_t size, size_t count) {
    if (size == 0 || mData == nullptr || mPosition >= mSize) {
        return 0;
    }
    size_t const left = static_cast<size_t>(mSize - mPosition);
    size_t const n = std::min(size * count, left);
    std::memcpy(buffer, mData + mPosition, n);
    mPosition += static_cast<int64_t>(n);
    return n / size;
}

void OggBlob::Close() {
    mPosition = 0;
}

int OggBlob::Seek(int64_t& offset, int& whence) {
    int64_t target;
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = mPosition + offset;
        break;
    case 2:
        target = mSize + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > mSize) {
        return -1;
    }
    mPosition = target;
    return 0;
}

// ---------------------------------------------------------------------------------------------

OggFileReader::~OggFileReader() {
    Close();
}

void OggFileReader::SetFileName(String const& name) {
    mFileName = name;
}

bool OggFileReader::Open() {
    if (mFileName.IsEmpty()) {
        return false;
    }
    auto* file = new IPhoneBasicFileStream(mFileName, FileStream::kRead);
    if (!file->IsOpen()) {
        delete file;
        return false;
    }
    delete mFile;
    mFile = file;
    mSize = file->GetSize();
    mPosition = 0;
    mOpen = true;
    return true;
}

size_t OggFileReader::Read(void* buffer, size_t size, size_t count) {
    if (!mOpen && !Open()) {
        return 0;
    }
    if (size == 0) {
        return 0;
    }
    size_t const want = std::min<size_t>(size * count, INT32_MAX);
    int32_t const got = mFile->Read(static_cast<signed char*>(buffer), static_cast<int32_t>(want));
    if (got <= 0) {
        return 0;
    }
    mPosition += got;
    return static_cast<size_t>(got) / size;
}

int OggFileReader::Seek(int64_t& offset, int& whence) {
    if (!mOpen && !Open()) {
        return -1;
    }
    int64_t target;
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = mFile->GetCurrentPosition() + offset;
        break;
    case 2:
        target = mFile->GetSize() + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > mFile->GetSize()) {
        return -1;
    }
    if (!mFile->Seek(FileStream::kSeekStart, static_cast<int32_t>(target))) {
        return -1;
    }
    mPosition = mFile->GetCurrentPosition();
    if (whence == 2 && offset == 0) {
        mSize = static_cast<int32_t>(mPosition);
    }
    return 0;
}

void OggFileReader::Close() {
    if (mOpen) {
        mFile->Close();
        delete mFile;
        mFile = nullptr;
        mOpen = false;
    }
    mPosition = 0;
}

// ---------------------------------------------------------------------------------------------

VnSoundDataSource::VnSoundDataSource(OggBlob* blob) : mBlob(blob) {}

VnSoundDataSource::VnSoundDataSource(String const& path) {
    auto* reader = new OggFileReader;
    reader->SetFileName(path);
    reader->Open();
    mBlob = reader;
}

size_t VnSoundDataSource::Read(void* buffer, size_t size, size_t count) {
    if (mBlob == nullptr) {
        return 0;
    }
    size_t const n = mBlob->Read(buffer, size, count);
    mPosition = mBlob->GetPosition();
    return n;
}

void VnSoundDataSource::Close() {
    if (mBlob != nullptr) {
        mBlob->Close();
    }
    mPosition = 0;
}

int VnSoundDataSource::Seek(int64_t& offset, int& whence) {
    if (mBlob == nullptr) {
        return -1;
    }
    int const r = mBlob->Seek(offset, whence);
    mPosition = mBlob->GetPosition();
    return r;
}

// ---------------------------------------------------------------------------------------------

OVBuffer::OVBuffer() : mCallbacks{OvRead, OvSeek, OvClose, OvTell} {}

OVBuffer* OVBuffer::GetInstance() {
    static std::once_flag once;
    std::call_once(once, [] { gOVBuffer = new OVBuffer; });
    return gOVBuffer;
}

void OVBuffer::DestroyInstance() {
    // The callbacks hold no state; the instance stays valid for any decoder
    // still open, so teardown only happens at exit.
}

// ---------------------------------------------------------------------------------------------

BaseSoundImp::BaseSoundImp() : mBlob(new OggBlob) {}

BaseSoundImp::~BaseSoundImp() {
    if (mBlob != nullptr) {
        SafeRelease(mBlob);
    }
    delete mSource;
    mSource = nullptr;
}

bool BaseSoundImp::ReadFileName(Package& package) {
    int16_t count = 0;
    package.SerializeBytes(&count, 2);
    if (package.IsReadFailing() || count < 0) {
        package.FailLoad();
        return false;
    }
    std::vector<char16_t> units(static_cast<size_t>(count) + 1, 0);
    package.SerializeBytes(units.data(), count * 2);
    if (package.IsReadFailing()) {
        package.FailLoad();
        return false;
    }
    units[static_cast<size_t>(count)] = 0;
    mFileName = SoundFiles::GetResourceFolder() + units.data();
    return true;
}

void BaseSoundImp::OnSerialize(Package& package) {
    ReadFileName(package);
}

void BaseSoundImp::SetDataBlob(OggBlob* blob) {
    if (mBlob != blob && mBlob != nullptr) {
        SafeRelease(mBlob);
    }
    mBlob = blob;
}

// ---------------------------------------------------------------------------------------------

bool PCMSoundImp::ReadFlags(Package& package) {
    signed char flags[3] = {};
    package.SerializeBytes(flags, 3);
    if (package.IsReadFailing()) {
        package.FailLoad();
        return false;
    }
    mStreamed = flags[0] != 0;
    mFromFile = flags[1] != 0;
    mReserved = flags[2];
    return true;
}

void PCMSoundImp::OnSerialize(Package& package) {
    if (!ReadFlags(package) || !ReadFileName(package)) {
        return;
    }
    Lock();
}

void PCMSoundImp::SetDataBlob(OggBlob* blob) {
    BaseSoundImp::SetDataBlob(blob);
    Lock();
}

uint32_t PCMSoundImp::GetSampleRate() const {
    static constexpr uint32_t kRates[4] = {11025, 22050, 44100, 8000};
    return kRates[mFormat & 3];
}

int PCMSoundImp::GetChannelCount() const {
    return ((mFormat >> 2) & 3) == 1 ? 2 : 1;
}

int PCMSoundImp::GetBitsPerSample() const {
    return ((mFormat >> 4) & 3) == 1 ? 16 : 8;
}

uint32_t PCMSoundImp::GetSize() const {
    uint64_t const bits = static_cast<uint64_t>(GetBitsPerSample()) * mSampleFrames *
                          static_cast<uint64_t>(GetChannelCount());
    return static_cast<uint32_t>(bits / 8);
}

// ---------------------------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------------------------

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
        if (mStreamed) {
            StreamLock();
        } else {
            Lock();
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
        if (mTotalBytes == mRingCapacity && mDecodedThrough) {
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
    int want = std::min(amount, mRing->GetRemaining());
    // Small remainders wait for the next fill, except the last bytes that fill
    // the ring up: without them a whole sound would never be complete.
    while (want >= kMinimumRead || (want > 0 && want == mRing->GetRemaining())) {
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
    if (mTotalBytes == mRingCapacity && mDecodedThrough) {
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
    int64_t const frame = ov_pcm_tell(&mDecoder) - mAvailable / GetBytesPerFrame();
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
