/*
 * Runs the audio output. An engine thread creates an output queue, primes its buffers with mixes,
 * then runs start and stop commands taken from a small guarded ring. Meanwhile the queue's output
 * callback mixes every registered player into each buffer the queue hands back, and enqueues it
 * again. MixingTask does one mix: it copies each sound's bytes for the block from its ring into
 * that sound's scratch buffer, then sums them frame by frame into clamped stereo. Construct waits
 * on the start-up lock until the thread reports whether setup worked. Release and Close end the
 * thread by setting mStopped under the command lock.
 */
#include "audio/SoundEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "audio/MixerSound.h"
#include "audio/PhoneSoundManager.h"
#include "audio/SoundManager.h"
#include "framework/CircularBuffer.h"

// ---------------------------------------------------------------------------------------------

template <class T>
bool MixingTask<T>::Add(VnCircularBuffer* ring, T* scratch, int start, bool looping,
                        uint16_t volume, int channels) {
    // A seventeenth sound is refused and so is not mixed in this block.
    if (mCount == kMaxEntries) {
        return false;
    }
    mEntries[mCount++] = Entry{ring, scratch, 0, 0, start, looping, volume, channels};
    // The sum only serves to tell MixTo that every entry is silent: with a sum of 0 it writes
    // zeros without reading any ring.
    mVolumeSum += volume;
    return true;
}

template <class T> void MixingTask<T>::MixTo(T* out, unsigned int frames, bool mixing) {
    if (mCount == 0 || mVolumeSum == 0) {
        std::memset(out, 0, frames * 2 * sizeof(T));
        mCount = 0;
        mVolumeSum = 0;
        return;
    }
    for (int e = 0; e < mCount; ++e) {
        Entry& entry = mEntries[e];
        // Bytes wanted from the ring are two per sample, so 4 per stereo frame and 2 per mono
        // frame; 576 stereo frames want 2304 bytes.
        int const want = static_cast<int>(frames) * (entry.channels == 2 ? 4 : 2);
        auto* dst = reinterpret_cast<signed char*>(entry.scratch);
        int n = std::min(entry.ring->GetAvailable(), want);
        entry.ring->Get(dst, 0, n);
        entry.filled = n;
        // A looping sound starts again from its beginning inside the buffer, as
        // often as it takes to fill it.
        while (entry.looping && entry.filled < want) {
            // Each pass rewinds the ring to the sound's start and takes what it now holds; a ring
            // that still yields nothing ends the loop, so a looping sound with no data cannot spin
            // forever.
            entry.ring->SetStartPosition(entry.start);
            n = std::min(entry.ring->GetAvailable(), want - entry.filled);
            if (n <= 0) {
                break;
            }
            entry.ring->Get(dst, entry.filled, n);
            entry.filled += n;
        }
        entry.readIndex = 0;
    }
    for (unsigned int f = 0; f < frames; ++f) {
        int32_t left = 0;
        int32_t right = 0;
        for (int e = 0; e < mCount; ++e) {
            Entry& entry = mEntries[e];
            // readIndex counts samples of T, so doubling it gives the bytes consumed for 16-bit
            // samples; an entry that ran out adds nothing for the rest of the block, which is how
            // a shorter sound ends inside it.
            int const used = entry.readIndex * 2;
            if (used >= entry.filled) {
                continue;
            }
            // A mono sample feeds both sides; a stereo entry whose second sample is missing gets 0
            // on the right.
            int32_t l = entry.scratch[entry.readIndex++];
            int32_t r = l;
            if (entry.channels == 2) {
                r = entry.readIndex * 2 < entry.filled ? entry.scratch[entry.readIndex++] : 0;
            }
            uint16_t const v = entry.volume;
            // The samples are taken before the volume check, so an entry at volume 0 still moves
            // in step with the frames.
            if (v == 0) {
                continue;
            }
            // With the mixing flag, a volume up to 254 scales by v/256 (sample 1000 at volume 128
            // gives 500); 255 and above, or no flag, pass the sample unchanged.
            if (mixing && v <= 254) {
                l = (l * v) >> 8;
                r = (r * v) >> 8;
            }
            left += l;
            right += r;
        }
        // The sum of several sounds can exceed 16 bits, so each side is clamped to the int16 range
        // rather than wrapping.
        out[2 * f] = static_cast<T>(std::clamp<int32_t>(left, -32768, 32767));
        out[2 * f + 1] = static_cast<T>(std::clamp<int32_t>(right, -32768, 32767));
    }
    // A looping sound that emptied its ring exactly at the block's end is rewound now, so the next
    // mix starts it from its beginning.
    for (int e = 0; e < mCount; ++e) {
        Entry& entry = mEntries[e];
        if (entry.looping && !entry.ring->HasAvailable()) {
            entry.ring->SetStartPosition(entry.start);
        }
    }
    mCount = 0;
    mVolumeSum = 0;
}

template class MixingTask<short>;

// ---------------------------------------------------------------------------------------------

SoundEngine::SoundEngine() = default;

// Release wakes the thread and makes it leave its loop; only then can the join return.
SoundEngine::~SoundEngine() {
    Release();
    JoinThread();
}

void SoundEngine::Report(char const* text, AudioStatus status) {
    std::fprintf(stderr, "%s: %d\n", text, static_cast<int>(status));
}

void SoundEngine::JoinThread() {
    if (mThread.joinable()) {
        mThread.join();
    }
}

bool SoundEngine::Construct(SoundManager* manager) {
    if (mConstructed) {
        return true;
    }
    // A previous engine thread (after a release or a close) ends first.
    JoinThread();
    mManager = manager;
    // The frame size is read here, before the thread starts; the queue itself is set up on the
    // thread.
    mFrameSize = manager->GetPhoneManager()->GetFrameSize();
    {
        std::lock_guard<std::mutex> guard(mCommandLock);
        // Commands left from an earlier run are dropped, so the new thread starts with an empty
        // ring.
        mReadIndex = mWriteIndex = mCommandCount = 0;
    }
    std::unique_lock<std::mutex> lock(mStartupLock);
    mSetupDone = false;
    mSetupFailed = false;
    mThreadEnded = false;
    // If the thread cannot be started (std::thread throws), no setup will ever report, so the wait
    // is skipped and the engine stays unconstructed.
    try {
        mThread = std::thread(&SoundEngine::SoundThread, this);
    } catch (...) {
        mThreadEnded = true;
        return false;
    }
    // The wait releases mStartupLock, which the thread needs for its setup; mSetupDone is set
    // under that lock, so the signal cannot be missed.
    mStartupCondition.wait(lock, [this] { return mSetupDone; });
    // On failure the thread has already returned, so once the lock is dropped the join ends at
    // once.
    if (mSetupFailed) {
        lock.unlock();
        JoinThread();
        return false;
    }
    mConstructed = true;
    return true;
}

void SoundEngine::PostCommand(uint32_t command) {
    {
        std::lock_guard<std::mutex> guard(mCommandLock);
        // An empty ring takes the command; a start behind a lone pending stop removes that stop
        // and is itself dropped; a full ring drops its oldest command; otherwise the command is
        // appended.
        if (mCommandCount == 0) {
            mCommands[mWriteIndex] = command;
            mWriteIndex = (mWriteIndex + 1) % kCommandSlots;
            mCommandCount = 1;
        } else if (command == kStart && mCommandCount == 1 && mCommands[mReadIndex] == kStop) {
            // A start right behind a stop cancels it: the queue keeps running.
            mCommandCount = 0;
            mReadIndex = mWriteIndex;
        } else if (mCommandCount == kCommandSlots) {
            mReadIndex = (mReadIndex + 1) % kCommandSlots;
            mCommands[mWriteIndex] = command;
            mWriteIndex = (mWriteIndex + 1) % kCommandSlots;
        } else {
            mCommands[mWriteIndex] = command;
            mWriteIndex = (mWriteIndex + 1) % kCommandSlots;
            ++mCommandCount;
        }
    }
    mCommandWake.notify_all();
}

void SoundEngine::Start() {
    PostCommand(kStart);
}

// out must hold up to kCommandSlots values.
int SoundEngine::GetCommands(uint32_t* out) const {
    std::lock_guard<std::mutex> guard(mCommandLock);
    for (int i = 0; i < mCommandCount; ++i) {
        out[i] = mCommands[(mReadIndex + i) % kCommandSlots];
    }
    return mCommandCount;
}

// True once the thread has taken every command, false on timeout with commands still waiting; the
// thread signals after each command it takes.
bool SoundEngine::WaitCommandsTaken(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mCommandLock);
    return mCommandsTaken.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return mCommandCount == 0; });
}

void SoundEngine::Release() {
    std::lock_guard<std::mutex> guard(mStartupLock);
    if (!mConstructed) {
        return;
    }
    // The queue is only stopped here; the engine thread disposes of it when it leaves its loop.
    if (AudioOutputQueue* q = mQueue.load()) {
        if (AudioStatus s = q->Stop(true)) {
            Report("Error AudioQueueStop", s);
        }
    }
    {
        // mStopped changes under the command lock, so the thread's wait cannot test it just before
        // the change and then sleep through the notify.
        std::lock_guard<std::mutex> command(mCommandLock);
        mStopped = true;
    }
    // Zeroing the remembered volume makes the next mix that produces sound set the queue's volume
    // again.
    mLastOutputVolume = 0.0f;
    mConstructed = false;
    mCommandWake.notify_all();
}

// Unlike Release, Close stops and disposes of the queue itself; the thread, once woken, finds no
// queue and only records that it ended.
void SoundEngine::Close() {
    {
        std::lock_guard<std::mutex> guard(mStartupLock);
        AudioOutputQueue* q = mQueue.load();
        if (q == nullptr) {
            return;
        }
        {
            std::lock_guard<std::mutex> command(mCommandLock);
            mStopped = true;
        }
        mCommandWake.notify_all();
        // On a failed stop or disposal Close returns with the queue still set and the engine still
        // constructed.
        if (AudioStatus s = q->Stop(false)) {
            Report("Error AudioQueueStop", s);
            return;
        }
        ForgetPositionQueue();
        if (AudioStatus s = AudioOutputDispose(q, false)) {
            Report("Error AudioQueueDispose", s);
            return;
        }
        mConstructed = false;
        mQueue = nullptr;
    }
}

// Taken under the mix lock, so a position read in progress finishes before the queue it reads is
// dropped.
void SoundEngine::ForgetPositionQueue() {
    std::lock_guard<std::mutex> guard(mMixLock);
    mPositionQueue = nullptr;
}

int SoundEngine::OutputDelayMsLocked() {
    if (mPositionQueue == nullptr) {
        return 0;
    }
    int64_t const frames = mPositionQueue->GetPendingFrames();
    // Pending frames to milliseconds, rounded to nearest: 576 frames at 22050 Hz give 26.12 + 0.5,
    // hence 26.
    return static_cast<int>(static_cast<double>(frames) * 1000.0 / mSampleRate + 0.5);
}

bool SoundEngine::SetupQueue() {
    AudioFormat format;
    format.sampleRate = mManager->GetPhoneManager()->GetSampleRate();
    mSampleRate = format.sampleRate;
    AudioOutputQueue* q = nullptr;
    if (AudioStatus s = AudioOutputNewOutput(format, AudioQueueOutputCallback, this, &q)) {
        Report("Error AudioQueueNewOutpute", s);
        return false;
    }
    if (AudioStatus s =
            q->AddPropertyListener(kAudioPropertyIsRunning, AudioQueueIsRunningCallback, this)) {
        Report("Error AudioQueueAddPropertyListener", s);
        AudioOutputDispose(q, true);
        return false;
    }
    // mQueue is published only once both steps succeed; when the listener fails, the new queue is
    // disposed of here.
    mQueue = q;
    return true;
}

// Runs before the queue is started: each buffer is allocated, filled by a real mix and enqueued,
// and only then does the queue become the position queue.
bool SoundEngine::SetupBuffers() {
    AudioOutputQueue* q = mQueue.load();
    std::lock_guard<std::mutex> guard(mMixLock);
    for (auto& b : mBuffers) {
        if (AudioStatus s = q->AllocateBuffer(kBufferBytes, &b)) {
            Report("Error AudioQueueAllocateBuffer", s);
            return false;
        }
        FillBuffer(q, b);
        if (AudioStatus s = q->EnqueueBuffer(b)) {
            Report("Error AudioQueueEnqueueBuffer", s);
            return false;
        }
    }
    mPositionQueue = q;
    return true;
}

void SoundEngine::SoundThread() {
    {
        std::unique_lock<std::mutex> lock(mStartupLock);
        bool ok = SetupQueue();
        if (ok && !SetupBuffers()) {
            ForgetPositionQueue();
            AudioOutputDispose(mQueue.load(), true);
            mQueue = nullptr;
            ok = false;
        }
        // mStopped is cleared only after a good setup; until then the callbacks do nothing.
        if (ok) {
            mStopped = false;
        } else {
            // Both flags are set before mSetupDone, so Construct reads a settled result when it
            // wakes.
            mSetupFailed = true;
            mThreadEnded = true;
        }
        mSetupDone = true;
        lock.unlock();
        mStartupCondition.notify_all();
        if (!ok) {
            return;
        }
    }
    for (;;) {
        uint32_t command;
        {
            std::unique_lock<std::mutex> lock(mCommandLock);
            // Wakes for a command or for a stop; a stop with nothing queued ends the loop, but a
            // command already queued is still run first.
            mCommandWake.wait(lock, [this] { return mCommandCount > 0 || mStopped.load(); });
            if (mCommandCount == 0) {
                break;
            }
            command = mCommands[mReadIndex];
            mReadIndex = (mReadIndex + 1) % kCommandSlots;
            --mCommandCount;
        }
        mCommandsTaken.notify_all();
        RunCommand(command);
        // At most one command runs after a stop is seen.
        if (mStopped) {
            break;
        }
    }
    {
        // Reached with the queue still set after Release; after a successful Close the queue is
        // already gone and only the end is recorded.
        std::lock_guard<std::mutex> guard(mStartupLock);
        if (AudioOutputQueue* q = mQueue.load()) {
            mStopped = true;
            if (AudioStatus s = q->Stop(false)) {
                Report("Error AudioQueueStop", s);
            }
            ForgetPositionQueue();
            if (AudioStatus s = AudioOutputDispose(q, false)) {
                Report("Error AudioQueueDispose", s);
            } else {
                mQueue = nullptr;
                // If disposal fails the queue stays set and the engine still counts as
                // constructed.
                mConstructed = false;
            }
        }
        mThreadEnded = true;
    }
    // Both waiters are woken, so neither Construct nor WaitCommandsTaken keeps waiting on an ended
    // thread.
    mStartupCondition.notify_all();
    mCommandsTaken.notify_all();
}

// Commands run under the start-up lock, which Close and Release take too: the queue a
// command works on cannot be disposed of while the command runs.
void SoundEngine::RunCommand(uint32_t command) {
    std::lock_guard<std::mutex> guard(mStartupLock);
    AudioOutputQueue* q = mQueue.load();
    if (q == nullptr) {
        return;
    }
    if (command == kStart) {
        if (AudioStatus s = q->Start()) {
            Report("Error AudioQueueStart", s);
        }
    } else if (command == kStop) {
        if (AudioStatus s = q->Stop(false)) {
            Report("Error AudioQueueStop", s);
        }
    }
}

void SoundEngine::AudioQueueOutputCallback(void* user, AudioOutputQueue* queue,
                                           AudioOutputBuffer* buffer) {
    auto* self = static_cast<SoundEngine*>(user);
    // While stopped, the returned buffer is not enqueued again, so the queue drains.
    if (self->mStopped) {
        return;
    }
    // Mixing and enqueueing share the mix lock, so a position read sees them as one step.
    std::lock_guard<std::mutex> guard(self->mMixLock);
    self->FillBuffer(queue, buffer);
    if (AudioStatus s = queue->EnqueueBuffer(buffer)) {
        self->Report("Error AudioQueueEnqueueBuffer", s);
    }
}

void SoundEngine::AudioQueueIsRunningCallback(void* user, AudioOutputQueue* queue, uint32_t) {
    auto* self = static_cast<SoundEngine*>(user);
    if (self->mStopped) {
        return;
    }
    uint32_t running = 0;
    if (AudioStatus s = queue->GetProperty(kAudioPropertyIsRunning, &running)) {
        self->Report("Error AudioQueueGetProperty", s);
    }
}

// Mixes the next block into the buffer and sets its size; a block that produced
// nothing goes out as a full buffer of silence.
void SoundEngine::FillBuffer(AudioOutputQueue* queue, AudioOutputBuffer* buffer) {
    mCurrentBuffer = static_cast<int16_t*>(buffer->audioData);
    MixAndFillBuffer(queue);
    // mProduced counts 16-bit samples, two per stereo frame: 576 frames make 1152 samples and 2304
    // bytes.
    buffer->byteSize = static_cast<uint32_t>(mProduced * 2);
    // Zero arises when a stream held less than one frame while another sound raised longest,
    // making the block 0 frames.
    if (mProduced == 0) {
        std::memset(buffer->audioData, 0, kBufferBytes);
        buffer->byteSize = kBufferBytes;
    }
}

// The queue is the one whose buffer is being filled (the callback's own), never read
// back from the engine, which may be replacing it.
void SoundEngine::MixAndFillBuffer(AudioOutputQueue* queue) {
    // The phone manager's critical section guards the player list through both passes and the
    // pending-decode check.
    IPhoneSoundManagerImp* phone = mManager->GetPhoneManager();
    phone->EnterCriticalSection();
    int const count = phone->GetCount();
    if (count == 0) {
        phone->LeaveCriticalSection();
        std::memset(mCurrentBuffer, 0, kBufferBytes);
        mProduced = kBufferFrames * 2;
        uint8_t const before = mSilentBuffers;
        if (mSilentBuffers < 255) {
            ++mSilentBuffers;
        }
        // The count saturates at 255; before is the count ahead of this buffer, so the fourth
        // silent buffer in a row (before 3) sets the queue's volume to 0, and only once, since the
        // remembered volume is then 0.
        if (before > 2 && mLastOutputVolume.load() != 0.0f && queue != nullptr) {
            if (AudioStatus s = queue->SetParameter(kAudioParamVolume, 0.0f)) {
                Report("Error AudioQueueSetParameter", s);
            }
            mLastOutputVolume = 0.0f;
        }
        return;
    }

    MixingTask<short> task;
    bool const muted = phone->IsMuted();
    int shortest = kBufferFrames;
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        MixerSoundPlayerImp* player = phone->GetChannel(i);
        MixerSoundImp* imp = player->mImplementation;
        if (imp == nullptr || imp->GetRing() == nullptr) {
            continue;
        }
        VnCircularBuffer* ring = imp->GetRing();
        int const bpf = imp->GetBytesPerFrame();
        // Muting gives every entry volume 0; with all volumes 0 the mix writes silence without
        // reading the rings.
        uint16_t const volume = muted ? 0 : static_cast<uint16_t>(player->mVolume.load());
        if (imp->GetIsStreamed()) {
            int const available = ring->GetAvailable();
            if (available == 0) {
                continue;
            }
            // Streams bound the block: shortest is the fewest frames any stream holds, so no
            // stream is asked for more than it has.
            int const frames = available / bpf;
            shortest = std::min(shortest, frames);
            longest = std::max(longest, frames);
            player->mRing = ring;
            // A player muted on its own is left out of the mix; its ring is advanced in the second
            // pass.
            if (!player->mMuted) {
                task.Add(ring, imp->GetScratch(), ring->GetStartPosition(), false, volume,
                         imp->GetChannelCount());
            }
        } else {
            VnCircularBuffer* own = player->mRing.load();
            if (own == nullptr) {
                continue;
            }
            if (imp->IsPartlyDecoded()) {
                // Only its beginning is decoded yet: it is taken as far as it goes, like a
                // stream, and does not loop before its end is there.
                int const frames = own->GetAvailable() / bpf;
                if (frames == 0) {
                    continue;
                }
                shortest = std::min(shortest, frames);
                longest = std::max(longest, frames);
                if (!player->mMuted) {
                    task.Add(own, imp->GetScratch(), 0, false, volume, imp->GetChannelCount());
                }
                continue;
            }
            // A fully decoded sound only raises longest: its remaining frames never shorten the
            // block, since MixTo just stops adding it when it runs out.
            int const remaining = static_cast<int>(imp->GetSize()) - own->GetStartPosition();
            longest = std::max(longest, remaining / bpf);
            if (!player->mMuted) {
                task.Add(own, imp->GetScratch(), 0, player->mLooping.load(), volume,
                         imp->GetChannelCount());
            }
        }
    }
    // A stream holding 300 frames beside a sound with 1000 left gives 300 frames; that sound alone
    // gives min(576, 1000) = 576, or 100 with 100 left; with nothing counted a full 576-frame
    // buffer is produced.
    int const frames = longest == 0 ? kBufferFrames : std::min(shortest, longest);
    task.MixTo(mCurrentBuffer, static_cast<unsigned int>(frames), mManager->GetMixingFlag());

    // Every registered player is visited once, even when one is removed on the way.
    MixerSoundPlayerImp* players[MixerSoundManagerImp::kMaxPlayers];
    for (int i = 0; i < count; ++i) {
        players[i] = phone->GetChannel(i);
    }
    for (int i = 0; i < count; ++i) {
        MixerSoundPlayerImp* player = players[i];
        MixerSoundImp* imp = player->mImplementation;
        if (imp == nullptr || imp->GetRing() == nullptr) {
            continue;
        }
        VnCircularBuffer* ring = imp->GetRing();
        int const bpf = imp->GetBytesPerFrame();
        // Players left out of the mix move their ring forward by the block, capped at what it
        // holds, so they keep time with the others.
        if (player->mMuted) {
            int const step = std::min(frames * bpf, ring->GetAvailable());
            ring->SetStartPosition(ring->GetStartPosition() + step);
        }
        if (imp->GetIsStreamed()) {
            // A stream that has ended plays out what its ring still holds and
            // stops once the ring is empty; a looping one is rewound by its refill.
            if (imp->IsEndReached() && ring->GetAvailable() == 0 && !player->mLooping) {
                phone->UnregisterSoundPlayerUnlocked(*player);
                player->mPlaying = false;
                player->mRing = nullptr;
            }
            phone->RegisterPlayer(player);
        } else if (imp->IsPartlyDecoded()) {
            phone->RegisterPlayer(player); // the next part is decoded after this mix
        } else if (!ring->HasAvailable() && !player->mLooping) {
            phone->UnregisterSoundPlayerUnlocked(*player);
            player->mPlaying = false;
            ring->SetStartPosition(0);
            player->mRing = nullptr;
        }
    }
    // The refills this mix asked for, read while the list is still guarded.
    bool const pending = phone->HasPendingDecodesUnlocked();
    phone->LeaveCriticalSection();

    // The scaled master volume divided by 255 becomes the queue's gain; it is set only when it
    // changed, and mLastOutputVolume remembers it.
    short const master = mManager->GetScaledMasterVolume();
    if (static_cast<float>(master) != mLastOutputVolume.load()) {
        mLastOutputVolume = static_cast<float>(master);
        if (queue != nullptr) {
            if (AudioStatus s = queue->SetParameter(kAudioParamVolume, master / 255.0f)) {
                Report("Error AudioQueueSetParameter", s);
            }
        }
    }
    // A block with sound ends the run of silent buffers.
    mSilentBuffers = 0;
    mProduced = frames * 2;
    if (pending) {
        // Refills are decoded after the list's lock is left, on the callback's thread, before
        // FillBuffer's caller enqueues the buffer.
        phone->DecodeOggSounds();
    }
}
