#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The host's audio output: a queue of PCM buffers that a device plays one after
// the other. The owner allocates buffers, fills and enqueues them; whenever the
// device has played a buffer it hands it back through the output callback, which
// refills and enqueues it again. Calls answer a status code (0 success).
//
// Three backends stand behind the same queue:
// - Device: an SDL2 audio device; when no device can be opened (no sound card),
//   a sink thread that consumes the buffers at the real rate instead;
// - Sink: always that real-rate sink;
// - Capture: no device at all; the test drives the queue with Pump() and every
//   played buffer is recorded with the volume it was played at.
// Any call can be made to fail on purpose (SetFault), so the callers' error
// paths run for real.

using AudioStatus = int32_t;

enum : AudioStatus {
    kAudioOk = 0,
    kAudioErrParam = -50, // a null or otherwise unusable argument
    kAudioErrInvalidQueue = -66687,
    kAudioErrBufferFull = -66686, // no room for one more enqueued buffer
    kAudioErrNoDevice = -66681,   // the backend could not be opened
    kAudioErrInjected = -66600,   // default status of an injected failure
};

// Calls of the output layer, for failure injection.
enum class AudioCall {
    NewOutput,
    AddPropertyListener,
    AllocateBuffer,
    EnqueueBuffer,
    Start,
    Stop,
    Dispose,
    SetParameter,
    GetProperty,
    Count
};

enum class AudioBackend { Device, Sink, Capture };

// The queue's format: always signed 16-bit linear PCM, packed, interleaved.
struct AudioFormat {
    double sampleRate = 22050.0;
    uint32_t formatFlags = 12; // signed integer | packed
    uint32_t bytesPerPacket = 4;
    uint32_t framesPerPacket = 1;
    uint32_t bytesPerFrame = 4;
    uint32_t channelsPerFrame = 2;
    uint32_t bitsPerChannel = 16;
};

struct AudioOutputBuffer {
    void* audioData = nullptr;
    uint32_t capacity = 0;
    uint32_t byteSize = 0;
};

class AudioOutputQueue;
using AudioOutputCallback = void (*)(void* user, AudioOutputQueue* queue,
                                     AudioOutputBuffer* buffer);
using AudioPropertyListener = void (*)(void* user, AudioOutputQueue* queue, uint32_t property);

// The one property: whether the queue runs (a uint32_t 0 or 1).
constexpr uint32_t kAudioPropertyIsRunning = 1;
// The one parameter: the output volume, 0.0 to 1.0.
constexpr uint32_t kAudioParamVolume = 1;

// One buffer as the capture backend played it.
struct CapturedBuffer {
    std::vector<int16_t> samples; // interleaved, as enqueued
    float volume = 1.0f;          // the queue's volume while it played
};

class AudioOutputQueue {
public:
    ~AudioOutputQueue();
    AudioOutputQueue(AudioOutputQueue const&) = delete;
    AudioOutputQueue& operator=(AudioOutputQueue const&) = delete;

    AudioStatus AddPropertyListener(uint32_t property, AudioPropertyListener listener, void* user);
    AudioStatus AllocateBuffer(uint32_t bytes, AudioOutputBuffer** out);
    AudioStatus EnqueueBuffer(AudioOutputBuffer* buffer);
    AudioStatus Start();
    // Stops playback at once; the queued buffers stay queued for the next Start
    // (immediate or not: this layer does not play out the queued buffers first).
    AudioStatus Stop(bool immediate);
    AudioStatus SetParameter(uint32_t parameter, float value);
    AudioStatus GetProperty(uint32_t property, uint32_t* value);

    // Frames enqueued that the listener has not heard yet: the queued buffers, the rest of the
    // buffer being played, and what the device took at its last pull and has not played by
    // now (the device plays a pull out at the sample rate from the moment it asks for it).
    int64_t GetPendingFrames();

    AudioBackend GetBackend() const { return mBackend; }
    float GetVolume() const { return mVolume.load(); }
    bool IsRunning() const { return mRunning.load(); }
    int GetQueuedCount();

    // Capture backend: plays the oldest queued buffer (records it, then hands it
    // back through the output callback). False when the queue is not running or
    // holds no buffer.
    bool Pump();
    // Capture backend: waits (up to the timeout) until the queue runs.
    bool WaitRunning(int timeoutMs);
    std::vector<CapturedBuffer> TakeCaptured();
    size_t GetCapturedCount();

    // Fills `bytes` of device memory from the queued buffers (silence where none
    // is queued) and hands every buffer that has been played in full back to the
    // owner. Used by the device and sink backends, on their own thread.
    void Pull(uint8_t* out, int bytes);

    // Creates a queue on the current backend (see AudioOutput).
    friend AudioStatus AudioOutputNewOutput(AudioFormat const& format, AudioOutputCallback callback,
                                            void* user, AudioOutputQueue** out);
    friend AudioStatus AudioOutputDispose(AudioOutputQueue* queue, bool immediate);

private:
    AudioOutputQueue(AudioFormat const& format, AudioOutputCallback callback, void* user,
                     AudioBackend backend);
    AudioStatus OpenDevice();
    void CloseDevice();
    void PauseDevice(bool pause);
    void SinkThread();
    void NotifyRunning();

    static constexpr int kMaxQueued = 16;

    AudioFormat mFormat;
    AudioOutputCallback mCallback;
    void* mUser;
    AudioBackend mBackend;

    std::mutex mLock; // queued buffers, listeners, captured buffers
    std::condition_variable mRunningChanged;
    AudioOutputBuffer* mQueued[kMaxQueued] = {};
    int mQueuedHead = 0;
    int mQueuedCount = 0;
    AudioOutputBuffer* mPlaying = nullptr; // buffer the device is part-way through
    uint32_t mPlayedBytes = 0;
    uint64_t mPendingBytes = 0; // queued buffers and the rest of the playing one
    std::chrono::steady_clock::time_point mPullTime{}; // when the device last asked
    uint32_t mPullBytes = 0;                           // what it was given then
    uint64_t mConsumedFrames = 0; // every frame the device (or the capture) has taken
    uint64_t mHeardFrames = 0;    // the last estimate of the frames played; never goes back
    std::vector<AudioOutputBuffer*> mBuffers; // owned
    AudioPropertyListener mListener = nullptr;
    void* mListenerUser = nullptr;
    std::vector<CapturedBuffer> mCaptured;

    std::atomic<bool> mRunning{false};
    std::atomic<float> mVolume{1.0f};

    uint32_t mDevice = 0; // SDL device id, 0 when the sink runs instead
    std::thread mSink;
    std::mutex mSinkLock;
    std::condition_variable mSinkWake;
    bool mSinkQuit = false;
};

AudioStatus AudioOutputNewOutput(AudioFormat const& format, AudioOutputCallback callback,
                                 void* user, AudioOutputQueue** out);
// Stops the queue, waits until no callback of it runs any more and frees it.
AudioStatus AudioOutputDispose(AudioOutputQueue* queue, bool immediate);

// Settings shared by all queues: the backend new queues use, and failure injection.
namespace AudioOutput {
void SetBackend(AudioBackend backend);
AudioBackend GetBackend();
// The next `count` calls of `call` fail with `status` (count -1: every call until cleared).
void SetFault(AudioCall call, AudioStatus status = kAudioErrInjected, int count = 1);
void ClearFaults();
// The capture queue created last and not yet disposed, or null.
AudioOutputQueue* GetCaptureQueue();
// Whether the last Device queue fell back to the real-rate sink.
bool LastDeviceFellBack();
} // namespace AudioOutput
