/*
 * Simulates movie playback with no decoder. One static Movie runs a waiter thread that sleeps for
 * the set duration, or until a stop, and then posts the video-ended event. The MoviePlayer and
 * IPhoneApp_ video functions forward to that Movie. VnVideoPlayerIPhoneImp reaches it through
 * IPhoneApp_PlayVideo and IPhoneApp_StopVideo, saving and restoring the music mode around a movie.
 * InstallMoviePlayer registers the host and the sound manager's hooks, and UninstallMoviePlayer
 * clears them in the opposite order.
 */
#include "host/MoviePlayer.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "application/Application.h"
#include "audio/PhoneSoundManager.h"
#include "framework/EventQueue.h"
#include "framework/StringUtils.h"

namespace {

// One movie at a time: a waiter thread that posts the end after the duration or when told
// to stop.
class Movie {
public:
    // Marks shutdown before joining, so a waiter still running when statics are destroyed ends
    // without posting the video-ended event.
    ~Movie() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mShuttingDown = true;
        }
        Stop();
    }

    // Negative values become 0: SetDuration(-5) stores 0, and Play then ends the movie at once
    // without starting a thread.
    void SetDuration(int32_t ms) { mDuration = ms < 0 ? 0 : ms; }
    int32_t GetDuration() const { return mDuration; }

    void Play(const char* path) {
        // Joins any earlier waiter, which still posts its own end event, so mThread can be
        // reassigned. This must run before taking the lock, because that waiter needs mMutex to
        // finish.
        Stop();
        struct stat info {};
        const bool openable = path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
        if (!openable || mDuration <= 0) {
            AddEvent(kEventVideoEnded, 0, 0);
            return;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        // Stop leaves mStopRequested true, so without clearing it the new waiter's wait would
        // return at once.
        mStopRequested = false;
        mPlaying = true;
        // The waiter copies the duration, so a later SetDuration does not change a running movie.
        // Run blocks on mMutex until this lock is released.
        mThread = std::thread([this, duration = mDuration] { Run(duration); });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopRequested = true;
        }
        mWake.notify_all();
        // When no waiter was started, Stop only sets the flag.
        if (mThread.joinable()) {
            mThread.join();
        }
    }

    bool IsPlaying() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPlaying;
    }

private:
    void Run(int32_t duration) {
        std::unique_lock<std::mutex> lock(mMutex);
        // Returns after the duration or as soon as Stop sets mStopRequested. The predicate also
        // absorbs spurious wake-ups.
        mWake.wait_for(lock, std::chrono::milliseconds(duration),
                       [this] { return mStopRequested; });
        const bool post = !mShuttingDown;
        lock.unlock();
        // The end is posted before the movie stops counting as playing, so whoever sees
        // it stopped also finds its end event queued.
        if (post) {
            AddEvent(kEventVideoEnded, 0, 0);
        }
        lock.lock();
        mPlaying = false;
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::thread mThread;
    int32_t mDuration = 0;
    bool mStopRequested = false;
    bool mPlaying = false;
    bool mShuttingDown = false;
};

Movie& TheMovie() {
    static Movie movie;
    return movie;
}

class PhoneVideoHost : public VideoPlayerHost {
public:
    VnVideoPlayerImp* CreatePlayerImplementor() override { return new VnVideoPlayerIPhoneImp; }
    String GetBundleDir() override { return Application::GetDir(); }
    void SendToFocus(int32_t id, int32_t param) override {
        Application* app = Application::GetInstance();
        if (app != nullptr && app->GetCurrentFocus() != nullptr) {
            app->GetCurrentFocus()->SendMsg(nullptr, id, param);
        }
    }
};

PhoneVideoHost gHost;

bool VideoIsPlaying() {
    VnVideoPlayer* player = VnVideoPlayer::Peek();
    return player != nullptr && player->IsPlaying();
}

void StopVideo() {
    if (VnVideoPlayer* player = VnVideoPlayer::Peek()) {
        player->Stop();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The movie layer

void MoviePlayer::SetDuration(int32_t ms) {
    TheMovie().SetDuration(ms);
}

int32_t MoviePlayer::GetDuration() {
    return TheMovie().GetDuration();
}

void MoviePlayer::Play(const char* path) {
    TheMovie().Play(path);
}

void MoviePlayer::Stop() {
    TheMovie().Stop();
}

bool MoviePlayer::IsPlaying() {
    return TheMovie().IsPlaying();
}

void IPhoneApp_PlayVideo(const char* path) {
    MoviePlayer::Play(path);
}

void IPhoneApp_StopVideo() {
    MoviePlayer::Stop();
}

// ---------------------------------------------------------------------------------------------
// VnVideoPlayerIPhoneImp

void VnVideoPlayerIPhoneImp::ConcreteSetVideo(VnVideo*) {}

void VnVideoPlayerIPhoneImp::ConcretePlay() {
    if (SoundManager* sound = SoundManager::Peek()) {
        if (!mMusicModeSaved) {
            mSavedMusicMode = sound->GetMusicMode();
            mMusicModeSaved = true;
        }
        sound->SetMusicMode(SoundManager::kMusicModeOthers);
    }
    const String& path = mVideo->GetFilePath();
    const int32_t length = path.GetLength();
    // One byte per wide character plus the terminator. The conversion limit below matches this
    // size, so it cannot write past the buffer.
    auto* narrow = static_cast<char*>(Memory::Alloc(length + 1));
    if (narrow == nullptr) {
        return;
    }
    StringUtils::wcstombs(narrow, path.GetData(), static_cast<unsigned int>(length + 1));
    // Movie::Play reads the path only for stat before returning, so the buffer can be freed right
    // after.
    IPhoneApp_PlayVideo(narrow);
    Memory::Free(narrow);
}

void VnVideoPlayerIPhoneImp::ConcreteStop() {
    IPhoneApp_StopVideo();
}

void VnVideoPlayerIPhoneImp::ConcreteOnVideoEnd() {
    SoundManager* sound = SoundManager::Peek();
    if (sound != nullptr && mMusicModeSaved) {
        sound->SetMusicMode(mSavedMusicMode);
    }
    // Cleared even without a sound manager, so the next movie saves the current mode afresh.
    mMusicModeSaved = false;
}

// ---------------------------------------------------------------------------------------------

void InstallMoviePlayer() {
    VnVideoPlayer::SetHost(&gHost);
    IPhoneSoundManagerImp::SetVideoHooks({&VideoIsPlaying, &StopVideo});
}

void UninstallMoviePlayer() {
    IPhoneSoundManagerImp::SetVideoHooks({nullptr, nullptr});
    VnVideoPlayer::SetHost(nullptr);
}
