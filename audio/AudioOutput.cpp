/*
 * Plays 16-bit PCM through a queue of caller-allocated buffers, following a callback-driven
 * output-queue model. The caller allocates buffers, fills them and enqueues them into a fixed
 * ring. Pull drains the ring into the output stream, scaling by the volume, and hands each emptied
 * buffer back through the callback so it can be refilled. Pull is driven by the SDL device thread,
 * or, when no device opens or the backend is not Device, by a sink thread paced at the sample
 * rate; a Capture queue has neither and moves only through Pump. Every public call first consults
 * a per-call injected fault set through SetFault.
 */
#include "audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// count 0 means no fault. A positive count fails that many more calls, and -1 fails every call.
struct Fault {
    AudioStatus status = kAudioOk;
    int count = 0; // -1: until cleared
};

// Guards gBackend, gFaults, gCaptureQueue and gLastDeviceFellBack, which any thread may touch.
std::mutex gSettingsLock;
AudioBackend gBackend = AudioBackend::Device;
Fault gFaults[static_cast<int>(AudioCall::Count)];
AudioOutputQueue* gCaptureQueue = nullptr;
bool gLastDeviceFellBack = false;

// The status an injected failure gives this call, or kAudioOk.
AudioStatus TakeFault(AudioCall call) {
    // With count 2 the next two calls fail and the third succeeds; a negative count is never
    // decremented, so it keeps failing.
    std::lock_guard<std::mutex> guard(gSettingsLock);
    Fault& f = gFaults[static_cast<int>(call)];
    if (f.count == 0) {
        return kAudioOk;
    }
    if (f.count > 0) {
        --f.count;
    }
    return f.status;
}

// Runs on SDL's audio thread, with the queue as userdata; the whole request is filled from the
// queue.
void SdlCallback(void* user, Uint8* stream, int len) {
    static_cast<AudioOutputQueue*>(user)->Pull(stream, len);
}

// Bytes the sink consumes per step: one buffer's worth at the standard size.
constexpr int kSinkFrames = 576;

} // namespace

namespace AudioOutput {

// Read once in AudioOutputNewOutput, so it affects only queues created afterwards.
void SetBackend(AudioBackend backend) {
    std::lock_guard<std::mutex> guard(gSettingsLock);
    gBackend = backend;
}

AudioBackend GetBackend() {
    std::lock_guard<std::mutex> guard(gSettingsLock);
    return gBackend;
}

void SetFault(AudioCall call, AudioStatus status, int count) {
    std::lock_guard<std::mutex> guard(gSettingsLock);
    gFaults[static_cast<int>(call)] = Fault{status, count};
}

void ClearFaults() {
    std::lock_guard<std::mutex> guard(gSettingsLock);
    for (Fault& f : gFaults) {
        f = Fault{};
    }
}

AudioOutputQueue* GetCaptureQueue() {
    std::lock_guard<std::mutex> guard(gSettingsLock);
    return gCaptureQueue;
}

bool LastDeviceFellBack() {
    std::lock_guard<std::mutex> guard(gSettingsLock);
    return gLastDeviceFellBack;
}

} // namespace AudioOutput

AudioOutputQueue::AudioOutputQueue(AudioFormat const& format, AudioOutputCallback callback,
                                   void* user, AudioBackend backend)
    : mFormat(format), mCallback(callback), mUser(user), mBackend(backend) {}

// Frees every buffer AllocateBuffer gave out, queued or not; audioData was allocated with new
// uint8_t[].
AudioOutputQueue::~AudioOutputQueue() {
    for (AudioOutputBuffer* b : mBuffers) {
        delete[] static_cast<uint8_t*>(b->audioData);
        delete b;
    }
}

AudioStatus AudioOutputNewOutput(AudioFormat const& format, AudioOutputCallback callback,
                                 void* user, AudioOutputQueue** out) {
    if (out == nullptr || callback == nullptr) {
        return kAudioErrParam;
    }
    *out = nullptr;
    // An injected fault leaves *out null and creates nothing.
    if (AudioStatus s = TakeFault(AudioCall::NewOutput)) {
        return s;
    }
    // Only packed 16-bit mono or stereo is accepted. Stereo therefore needs bytesPerFrame 4, and
    // mono needs 2.
    if (format.bitsPerChannel != 16 || format.channelsPerFrame < 1 || format.channelsPerFrame > 2 ||
        format.sampleRate < 1000.0 || format.bytesPerFrame != format.channelsPerFrame * 2) {
        return kAudioErrParam;
    }
    AudioBackend backend = AudioOutput::GetBackend();
    auto* queue = new AudioOutputQueue(format, callback, user, backend);
    // A capture queue opens neither a device nor a sink thread; only Pump moves its buffers.
    if (backend == AudioBackend::Capture) {
        std::lock_guard<std::mutex> guard(gSettingsLock);
        gCaptureQueue = queue;
    } else {
        AudioStatus s = queue->OpenDevice();
        if (s != kAudioOk) {
            delete queue;
            return s;
        }
    }
    *out = queue;
    return kAudioOk;
}

AudioStatus AudioOutputDispose(AudioOutputQueue* queue, bool /*immediate*/) {
    if (queue == nullptr) {
        return kAudioErrInvalidQueue;
    }
    if (AudioStatus s = TakeFault(AudioCall::Dispose)) {
        return s;
    }
    // Stops Pull from starting another buffer. CloseDevice then waits for the SDL callback or
    // joins the sink before the queue is deleted. The immediate flag is ignored.
    queue->mRunning = false;
    queue->CloseDevice();
    {
        std::lock_guard<std::mutex> guard(gSettingsLock);
        if (gCaptureQueue == queue) {
            gCaptureQueue = nullptr;
        }
    }
    delete queue;
    return kAudioOk;
}

// Never fails: if SDL cannot open a device, the sink thread stands in, and LastDeviceFellBack
// reports it.
AudioStatus AudioOutputQueue::OpenDevice() {
    bool fellBack = true;
    if (mBackend == AudioBackend::Device) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = static_cast<int>(mFormat.sampleRate);
            want.format = AUDIO_S16SYS;
            want.channels = static_cast<Uint8>(mFormat.channelsPerFrame);
            // Requests 576 frames per callback, which is about 26 ms at 22050 Hz.
            want.samples = kSinkFrames;
            want.callback = SdlCallback;
            want.userdata = this;
            SDL_AudioSpec have{};
            mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (mDevice != 0) {
                fellBack = false;
            } else {
                // Balances the successful SDL_InitSubSystem, since no device holds the subsystem.
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
        // SDL keeps per-thread state (its error text) that is freed only for its
        // own threads; the calling thread may be any.
        SDL_TLSCleanup();
        std::lock_guard<std::mutex> guard(gSettingsLock);
        gLastDeviceFellBack = fellBack;
    }
    if (fellBack) {
        mSinkQuit = false;
        mSink = std::thread(&AudioOutputQueue::SinkThread, this);
    }
    return kAudioOk;
}

void AudioOutputQueue::CloseDevice() {
    if (mDevice != 0) {
        // Waits for a callback in progress to return.
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_TLSCleanup();
    }
    if (mSink.joinable()) {
        {
            // mSinkQuit is set under mSinkLock so the sink's wait predicates cannot miss it
            // between checking and sleeping.
            std::lock_guard<std::mutex> guard(mSinkLock);
            mSinkQuit = true;
        }
        mSinkWake.notify_all();
        mSink.join();
    }
}

// Without a device, the sink thread is woken so it rechecks mRunning at once.
void AudioOutputQueue::PauseDevice(bool pause) {
    if (mDevice != 0) {
        SDL_PauseAudioDevice(mDevice, pause ? 1 : 0);
    } else {
        mSinkWake.notify_all();
    }
}

// Consumes the queue at the real rate, as a sound card would, so that everything
// timed by the audio (the song clock) keeps time without one.
void AudioOutputQueue::SinkThread() {
    using Clock = std::chrono::steady_clock;
    // For stereo this is 576 frames × 4 = 2304 bytes per step, with a step of 576 / 22050 ≈ 26.1
    // ms.
    int const bytes = kSinkFrames * static_cast<int>(mFormat.bytesPerFrame);
    std::vector<uint8_t> scratch(static_cast<size_t>(bytes));
    auto const step = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kSinkFrames / mFormat.sampleRate));
    auto next = Clock::now();
    std::unique_lock<std::mutex> lock(mSinkLock);
    while (!mSinkQuit) {
        if (!mRunning) {
            mSinkWake.wait(lock, [this] { return mSinkQuit || mRunning.load(); });
            // The schedule restarts from now after a stop, so resuming does not pull a burst to
            // catch up on the paused time.
            next = Clock::now();
            continue;
        }
        // The lock is dropped during Pull so that CloseDevice can set mSinkQuit meanwhile.
        lock.unlock();
        Pull(scratch.data(), bytes);
        lock.lock();
        // An absolute schedule keeps long-run timing free of drift. If a pull ran late, wait_until
        // returns at once.
        next += step;
        mSinkWake.wait_until(lock, next, [this] { return mSinkQuit; });
    }
}

// Only one listener is kept; a second call replaces it.
AudioStatus AudioOutputQueue::AddPropertyListener(uint32_t property, AudioPropertyListener listener,
                                                  void* user) {
    if (AudioStatus s = TakeFault(AudioCall::AddPropertyListener)) {
        return s;
    }
    if (property != kAudioPropertyIsRunning || listener == nullptr) {
        return kAudioErrParam;
    }
    std::lock_guard<std::mutex> guard(mLock);
    mListener = listener;
    mListenerUser = user;
    return kAudioOk;
}

AudioStatus AudioOutputQueue::AllocateBuffer(uint32_t bytes, AudioOutputBuffer** out) {
    if (out == nullptr) {
        return kAudioErrParam;
    }
    *out = nullptr;
    if (AudioStatus s = TakeFault(AudioCall::AllocateBuffer)) {
        return s;
    }
    // Capacity must be whole frames. For stereo, 4096 bytes is accepted and 4094 is rejected.
    if (bytes == 0 || bytes % mFormat.bytesPerFrame != 0) {
        return kAudioErrParam;
    }
    auto* b = new AudioOutputBuffer;
    b->audioData = new uint8_t[bytes]();
    b->capacity = bytes;
    b->byteSize = 0;
    std::lock_guard<std::mutex> guard(mLock);
    mBuffers.push_back(b);
    *out = b;
    return kAudioOk;
}

AudioStatus AudioOutputQueue::EnqueueBuffer(AudioOutputBuffer* buffer) {
    if (AudioStatus s = TakeFault(AudioCall::EnqueueBuffer)) {
        return s;
    }
    if (buffer == nullptr || buffer->byteSize > buffer->capacity ||
        buffer->byteSize % mFormat.bytesPerFrame != 0) {
        return kAudioErrParam;
    }
    std::lock_guard<std::mutex> guard(mLock);
    // Only buffers allocated by this queue are accepted.
    if (std::find(mBuffers.begin(), mBuffers.end(), buffer) == mBuffers.end()) {
        return kAudioErrParam;
    }
    if (mQueuedCount == kMaxQueued) {
        return kAudioErrBufferFull;
    }
    // Ring slot after the last queued one. For example, if kMaxQueued were 4 with head 3 and count
    // 2, the slot would be (3 + 2) % 4 = 1.
    mQueued[(mQueuedHead + mQueuedCount) % kMaxQueued] = buffer;
    ++mQueuedCount;
    mPendingBytes += buffer->byteSize;
    return kAudioOk;
}

// Returns queued frames plus frames handed to the device but not yet heard. Example at 22050 Hz
// stereo: the last pull gave 2304 bytes (576 frames) 10 ms ago. Played is 220.5, left is 355.5, so
// 356 frames still count as pending.
int64_t AudioOutputQueue::GetPendingFrames() {
    std::lock_guard<std::mutex> guard(mLock);
    int64_t const queued = static_cast<int64_t>(mPendingBytes / mFormat.bytesPerFrame);
    // What the device took and has not played yet is estimated from the wall clock since the
    // last pull. The estimate falls back when a pull arrives early or its refills took time;
    // the played count holds still then, so the heard position never goes back.
    uint64_t heard = mConsumedFrames;
    if (mPullBytes > 0) {
        double const played =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - mPullTime).count() *
            mFormat.sampleRate;
        double const left = mPullBytes / mFormat.bytesPerFrame - played;
        if (left > 0.0) {
            // The min keeps heard from wrapping below zero early on, when fewer frames have been
            // consumed than the estimate.
            heard -= std::min<uint64_t>(mConsumedFrames, static_cast<uint64_t>(left + 0.5));
        }
    }
    mHeardFrames = std::max(mHeardFrames, heard);
    return queued + static_cast<int64_t>(mConsumedFrames - mHeardFrames);
}

int AudioOutputQueue::GetQueuedCount() {
    std::lock_guard<std::mutex> guard(mLock);
    return mQueuedCount;
}

// The listener is copied under the lock and called outside it, so the listener can call back into
// the queue without deadlocking on mLock.
void AudioOutputQueue::NotifyRunning() {
    AudioPropertyListener listener;
    void* user;
    {
        std::lock_guard<std::mutex> guard(mLock);
        listener = mListener;
        user = mListenerUser;
    }
    mRunningChanged.notify_all();
    if (listener != nullptr) {
        listener(user, this, kAudioPropertyIsRunning);
    }
}

AudioStatus AudioOutputQueue::Start() {
    if (AudioStatus s = TakeFault(AudioCall::Start)) {
        return s;
    }
    // The listener hears only real transitions; a second Start does not notify.
    bool const was = mRunning.exchange(true);
    PauseDevice(false);
    if (!was) {
        NotifyRunning();
    }
    return kAudioOk;
}

AudioStatus AudioOutputQueue::Stop(bool /*immediate*/) {
    if (AudioStatus s = TakeFault(AudioCall::Stop)) {
        return s;
    }
    // Queued buffers and a partly played one are kept, and playback resumes where it stopped.
    bool const was = mRunning.exchange(false);
    PauseDevice(true);
    if (was) {
        NotifyRunning();
    }
    return kAudioOk;
}

AudioStatus AudioOutputQueue::SetParameter(uint32_t parameter, float value) {
    if (AudioStatus s = TakeFault(AudioCall::SetParameter)) {
        return s;
    }
    // The negated range test also rejects NaN.
    if (parameter != kAudioParamVolume || !(value >= 0.0f && value <= 1.0f)) {
        return kAudioErrParam;
    }
    mVolume = value;
    return kAudioOk;
}

AudioStatus AudioOutputQueue::GetProperty(uint32_t property, uint32_t* value) {
    if (AudioStatus s = TakeFault(AudioCall::GetProperty)) {
        return s;
    }
    if (property != kAudioPropertyIsRunning || value == nullptr) {
        return kAudioErrParam;
    }
    *value = mRunning ? 1 : 0;
    return kAudioOk;
}

void AudioOutputQueue::Pull(uint8_t* out, int bytes) {
    float const volume = mVolume.load();
    {
        // What this pull hands over is heard from now on; the last pull's rest is played.
        std::lock_guard<std::mutex> guard(mLock);
        mPullTime = std::chrono::steady_clock::now();
        mPullBytes = 0;
    }
    while (bytes > 0) {
        AudioOutputBuffer* finished = nullptr;
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (mPlaying == nullptr) {
                if (!mRunning || mQueuedCount == 0) {
                    break;
                }
                mPlaying = mQueued[mQueuedHead];
                mQueuedHead = (mQueuedHead + 1) % kMaxQueued;
                --mQueuedCount;
                mPlayedBytes = 0;
            }
            // n is bytes from the current buffer, bounded by the request; n / 2 is the number of
            // 16-bit samples to scale.
            uint32_t const n =
                std::min<uint32_t>(static_cast<uint32_t>(bytes), mPlaying->byteSize - mPlayedBytes);
            auto const* src = reinterpret_cast<int16_t const*>(
                static_cast<uint8_t const*>(mPlaying->audioData) + mPlayedBytes);
            auto* dst = reinterpret_cast<int16_t*>(out);
            for (uint32_t i = 0; i < n / 2; ++i) {
                // Truncates toward zero: sample 1001 at volume 0.5 becomes 500.
                dst[i] = static_cast<int16_t>(static_cast<float>(src[i]) * volume);
            }
            out += n;
            bytes -= static_cast<int>(n);
            mPlayedBytes += n;
            mPendingBytes -= n;
            mPullBytes += n;
            mConsumedFrames += n / mFormat.bytesPerFrame;
            if (mPlayedBytes >= mPlaying->byteSize) {
                finished = mPlaying;
                mPlaying = nullptr;
            }
        }
        // The callback runs without mLock, so it can refill and call EnqueueBuffer, which takes
        // mLock.
        if (finished != nullptr) {
            mCallback(mUser, this, finished);
        }
    }
    // Underrun, a stop or an empty queue fill the rest with silence.
    if (bytes > 0) {
        std::memset(out, 0, static_cast<size_t>(bytes));
    }
    // The device plays what it was given once this returns (the refills above took time).
    std::lock_guard<std::mutex> guard(mLock);
    mPullTime = std::chrono::steady_clock::now();
}

// Hands over one whole buffer at once, with no timing. Its raw samples and the current volume are
// recorded for TakeCaptured rather than mixed. Returns false when stopped or empty.
bool AudioOutputQueue::Pump() {
    AudioOutputBuffer* b;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mRunning || mQueuedCount == 0) {
            return false;
        }
        b = mQueued[mQueuedHead];
        mQueuedHead = (mQueuedHead + 1) % kMaxQueued;
        --mQueuedCount;
        mPendingBytes -= b->byteSize;
        mConsumedFrames += b->byteSize / mFormat.bytesPerFrame;
        CapturedBuffer c;
        auto const* s = static_cast<int16_t const*>(b->audioData);
        c.samples.assign(s, s + b->byteSize / 2);
        c.volume = mVolume.load();
        mCaptured.push_back(std::move(c));
    }
    mCallback(mUser, this, b);
    return true;
}

// Returns true at once if already running. Otherwise it waits up to timeoutMs for Start to notify.
bool AudioOutputQueue::WaitRunning(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mLock);
    return mRunningChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [this] { return mRunning.load(); });
}

std::vector<CapturedBuffer> AudioOutputQueue::TakeCaptured() {
    std::lock_guard<std::mutex> guard(mLock);
    std::vector<CapturedBuffer> out;
    // The swap leaves the queue's record empty, so each captured buffer is returned once.
    out.swap(mCaptured);
    return out;
}

size_t AudioOutputQueue::GetCapturedCount() {
    std::lock_guard<std::mutex> guard(mLock);
    return mCaptured.size();
}
