#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio/AudioOutput.h"

class SoundManager;
class VnCircularBuffer;

// One mix of up to 16 sounds into stereo 16-bit output; made on the stack for
// each output buffer, so the callback allocates nothing.
template <class T> class MixingTask {
public:
    static constexpr int kMaxEntries = 16;

    struct Entry {
        VnCircularBuffer* ring;
        T* scratch;
        int filled;    // bytes copied into the scratch buffer for this mix
        int readIndex; // bytes of the scratch buffer consumed
        int start;     // ring position a looping sound returns to
        bool looping;
        uint16_t volume;
        int channels;
    };

    virtual ~MixingTask() = default;

    // False when the table is full.
    bool Add(VnCircularBuffer* ring, T* scratch, int start, bool looping, uint16_t volume,
             int channels);
    // Mixes the entries into `frames` stereo frames of out; the flag is the mixing flag.
    void MixTo(T* out, unsigned int frames, bool mixing);

    int GetEntryCount() const { return mCount; }
    uint32_t GetVolumeSum() const { return mVolumeSum; }

private:
    int mCount = 0;
    uint32_t mVolumeSum = 0;
    Entry mEntries[kMaxEntries];
};

// The output engine: an output queue of four 2304-byte buffers of 16-bit stereo at
// the output rate, refilled by mixing every registered player whenever the queue
// hands a buffer back. Its own thread creates the queue and runs start and stop
// commands posted into a three-slot ring.
class SoundEngine {
public:
    static constexpr int kBufferCount = 4;
    static constexpr int kBufferBytes = 2304;
    static constexpr int kBufferFrames = kBufferBytes / 4;
    static constexpr int kCommandSlots = 3;
    enum Command : uint32_t { kStart = 0, kStop = 1 };

    SoundEngine();
    virtual ~SoundEngine();
    SoundEngine(SoundEngine const&) = delete;
    SoundEngine& operator=(SoundEngine const&) = delete;

    bool Construct(SoundManager* manager);
    void Start();
    void Release();
    void Close();

    // Posts a command as the engine thread will see it (Start posts kStart).
    void PostCommand(uint32_t command);

    bool IsConstructed() const { return mConstructed.load(); }
    bool IsStopped() const { return mStopped.load(); }
    AudioOutputQueue* GetQueue() const { return mQueue.load(); }
    float GetLastOutputVolume() const { return mLastOutputVolume.load(); }
    int GetSilentBuffers() const { return mSilentBuffers; }
    // The commands in the ring, oldest first (count returned).
    int GetCommands(uint32_t* out) const;
    // Blocks until the engine thread has taken every posted command.
    bool WaitCommandsTaken(int timeoutMs);

    // Held while a position is read against the output (OutputDelayMsLocked): no buffer is
    // mixed and enqueued meanwhile, so what the mixer has read and what waits to be heard
    // agree. The callback mixes and enqueues each buffer under it.
    class MixGuard {
    public:
        explicit MixGuard(SoundEngine& engine) : mGuard(engine.mMixLock) {}

    private:
        std::lock_guard<std::mutex> mGuard;
    };
    // Under a MixGuard: how long (ms) the sound mixed last takes to be heard, that is the
    // output enqueued and not yet played, in the engine's buffers and in the device's. 0 while
    // there is no queue.
    int OutputDelayMsLocked();

    static void AudioQueueOutputCallback(void* user, AudioOutputQueue* queue,
                                         AudioOutputBuffer* buffer);
    static void AudioQueueIsRunningCallback(void* user, AudioOutputQueue* queue, uint32_t property);

private:
    void SoundThread();
    bool SetupQueue();
    bool SetupBuffers();
    void RunCommand(uint32_t command);
    void FillBuffer(AudioOutputQueue* queue, AudioOutputBuffer* buffer);
    void MixAndFillBuffer(AudioOutputQueue* queue);
    void Report(char const* text, AudioStatus status);
    void JoinThread();
    // Takes the queue out of position reporting before it is disposed of.
    void ForgetPositionQueue();

    std::atomic<bool> mStopped{true};
    int16_t* mCurrentBuffer = nullptr;
    int mProduced = 0;
    std::atomic<AudioOutputQueue*> mQueue{nullptr};
    AudioOutputBuffer* mBuffers[kBufferCount] = {};
    int mFrameSize = 0;
    SoundManager* mManager = nullptr;
    std::thread mThread;
    // Guards mixing with enqueueing against position reads, and the queue they read.
    std::mutex mMixLock;
    AudioOutputQueue* mPositionQueue = nullptr;
    double mSampleRate = 22050.0;

    uint32_t mCommands[kCommandSlots] = {};
    uint8_t mReadIndex = 0;
    uint8_t mWriteIndex = 0;
    uint8_t mCommandCount = 0;
    mutable std::mutex mCommandLock;
    std::condition_variable mCommandWake;
    std::condition_variable mCommandsTaken;

    // Written by the mix and by Release.
    std::atomic<float> mLastOutputVolume{0.0f};
    std::mutex mStartupLock;
    std::condition_variable mStartupCondition;
    bool mSetupDone = false;
    bool mSetupFailed = false;
    bool mThreadEnded = true;
    uint8_t mSilentBuffers = 0;
    std::atomic<bool> mConstructed{false};
};
