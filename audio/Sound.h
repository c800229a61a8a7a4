#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <tremor/ivorbisfile.h>

#include "framework/ClassRecord.h"
#include "framework/String.h"
#include "framework/TimeControlled.h"

class Package;
class VnCircularBuffer;
class IPhoneBasicFileStream;
class VnSoundDataSource;
class BaseSoundImp;

// Bytes of one mixer frame: two output buffers' worth of stereo samples are
// decoded ahead for a streamed sound (2 x this), and one is the least a player's
// scratch buffer holds.
constexpr int kMixerFrameSize = 2304;
// Output sample rate of the mixer.
constexpr uint32_t gSoundSampleRate = 22050;

// The folder that relative sound file names are taken from (ends in a slash).
// Set by the application shell; empty until then.
namespace SoundFiles {
void SetResourceFolder(String const& folder);
String const& GetResourceFolder();
} // namespace SoundFiles

// A playable sound: a package object (type 83) holding its implementation.
class Sound {
public:
    static constexpr int kTypeId = 83;

    Sound() = default;
    Sound(Sound const&) = delete;
    Sound& operator=(Sound const&) = delete;
    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const;
    virtual ~Sound();
    static ClassRecord const* AsClass();

    // Reads a sound record: its kind word chooses the implementation, which reads
    // the rest. An unknown kind fails the package load.
    void OnSerialize(Package& package);

    BaseSoundImp* GetImplementation() const { return mImplementation; }
    // Takes ownership of an implementation built in code (the song streams).
    void SetImplementation(BaseSoundImp* imp);

private:
    BaseSoundImp* mImplementation = nullptr;
};

// Registers Sound in the object reader's type table (call once at start-up).
void RegisterAudioTypes();

// The encoded bytes of a sound, held in memory. Reads, seeks and closes for the
// decoder; a file reader overrides them to read a file instead.
class OggBlob {
public:
    OggBlob() = default;
    OggBlob(OggBlob const&) = delete;
    OggBlob& operator=(OggBlob const&) = delete;
    virtual ~OggBlob();

    // Takes ownership of `data` (new[]), freeing the current data.
    virtual void SetData(int32_t size, signed char* data);
    // Item reads as fread does: answers whole items copied.
    virtual size_t Read(void* buffer, size_t size, size_t count);
    virtual void Close();
    // whence 0 from the start, 1 from the position, 2 from the end. A target
    // outside 0..size is refused (-1) and leaves the position alone; 0 on success.
    virtual int Seek(int64_t& offset, int& whence);
    // Lends data the blob does not free.
    virtual void SetDataPtr(int32_t size, signed char* data);
    virtual void SetNewSize(int32_t size);

    signed char* GetData() const { return mData; }
    int32_t GetSize() const { return mSize; }
    int64_t GetPosition() const { return mPosition; }
    // True when every byte has been read.
    virtual bool IsAtEnd() const { return mPosition >= mSize; }

protected:
    void FreeData();

    signed char* mData = nullptr;
    int32_t mSize = 0;
    int64_t mPosition = 0;
    bool mBorrowed = false;
};

// Reads the encoded bytes of a sound from a file, opening it on first use.
class OggFileReader : public OggBlob {
public:
    OggFileReader() = default;
    ~OggFileReader() override;

    size_t Read(void* buffer, size_t size, size_t count) override;
    void Close() override;
    int Seek(int64_t& offset, int& whence) override;
    virtual void SetFileName(String const& name);
    bool Open();
    bool IsOpen() const { return mOpen; }

private:
    bool mOpen = false;
    String mFileName;
    IPhoneBasicFileStream* mFile = nullptr;
};

// The decoder's view of a blob: reads and seeks through it and remembers its
// position for the decoder's tell.
class VnSoundDataSource {
public:
    explicit VnSoundDataSource(OggBlob* blob);
    // A source over a new file reader opened on the path; the caller takes the
    // reader (GetBlob) as the sound's data blob.
    explicit VnSoundDataSource(String const& path);
    VnSoundDataSource(VnSoundDataSource const&) = delete;
    VnSoundDataSource& operator=(VnSoundDataSource const&) = delete;
    virtual ~VnSoundDataSource() = default;

    virtual size_t Read(void* buffer, size_t size, size_t count);
    virtual void Close();
    virtual int Seek(int64_t& offset, int& whence);

    OggBlob* GetBlob() const { return mBlob; }
    int64_t GetPosition() const { return mPosition; }

private:
    OggBlob* mBlob;
    int64_t mPosition = 0;
};

// The four decoder callbacks over a VnSoundDataSource.
class OVBuffer {
public:
    static OVBuffer* GetInstance();
    static void DestroyInstance();
    virtual ~OVBuffer() = default;
    ov_callbacks const& GetCallbacks() const { return mCallbacks; }

private:
    OVBuffer();
    ov_callbacks mCallbacks;
};

// The chain of sound implementations.
class BaseSoundImp : public TimeControlled {
public:
    BaseSoundImp();
    ~BaseSoundImp() override;

    virtual void OnSerialize(Package& package);
    virtual bool GetIsStreamed() const { return false; }
    virtual bool GetIsFromFile() const { return true; }
    virtual void SetDataBlob(OggBlob* blob);
    virtual void SetDataSource(VnSoundDataSource*) {}
    virtual VnSoundDataSource* GetDataSource() const { return nullptr; }

    String const& GetFileName() const { return mFileName; }
    void SetFileName(String const& name) { mFileName = name; }
    OggBlob* GetDataBlob() const { return mBlob; }
    uint32_t GetKind() const { return mKind; }
    void SetKind(uint32_t kind) { mKind = kind; }

protected:
    // Reads a name in package form and prefixes the resource folder. False when
    // the package ran short.
    bool ReadFileName(Package& package);

    String mFileName;
    OggBlob* mBlob;
    VnSoundDataSource* mSource = nullptr;
    uint32_t mKind = 0;
};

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

protected:
    // The frame of a time: rate x (ms mod 1000) / 1000 + rate x (ms / 1000).
    int64_t FrameOfTime(int ms) const;

    VnCircularBuffer* mRing = nullptr;
    int16_t* mScratch;
};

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
