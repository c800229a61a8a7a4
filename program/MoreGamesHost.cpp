#include "program/MoreGamesHost.h"

#include <SDL2/SDL.h>

#include "framework/Device.h"
#include "framework/TimeControlled.h"
#include "graphics/DisplayManager.h"
#include "graphics/GLDisplayContext.h"
#include "host/DisplayLoss.h"
#include "host/GLSurface.h"
#include "host/MoviePlayer.h"
#include "host/PhoneApp.h"

namespace {

GLSurface* ProgramSurface() {
    auto* context = dynamic_cast<GLESDisplayContext*>(DisplayManager::GetMainDisplayContext());
    return context != nullptr ? dynamic_cast<GLSurface*>(context->GetPresenter()) : nullptr;
}

// The host's tick in the application's time tree. The tree owns it once registered and
// deletes it with itself; the host then forgets it.
class Ticker : public TimeControlled {
public:
    explicit Ticker(MoreGamesHost& host) : mHost(host) {}
    ~Ticker() override { mHost.ForgetTicker(this); }
    void OnTime(int32_t, int32_t) override { mHost.Tick(GetTimeMs()); }

private:
    MoreGamesHost& mHost;
};

// Keeps the game's context current around a call into the screen.
class KeepContext {
public:
    explicit KeepContext(MoreGamesHost& host) : mHost(host), mSaved(host.GetCurrentContext()) {}
    ~KeepContext() {
        if (!mSaved.IsNull()) {
            mHost.MakeCurrent(mSaved);
        }
    }

private:
    MoreGamesHost& mHost;
    moregames::PlatformContext mSaved;
};

MoreGamesHost gHost;

} // namespace

MoreGamesHost& InstallMoreGamesHost() {
    moregames::SetPlatform(&gHost);
    return gHost;
}

bool MoreGamesHost::UsesWindow() const {
    GLSurface* surface = ProgramSurface();
    return surface != nullptr && surface->GetWindow() != nullptr;
}

moregames::PlatformContext MoreGamesHost::GetCurrentContext() {
    if (!UsesWindow()) {
        return EglPlatform::GetCurrentContext();
    }
    // The window it is current with, or none (the game's frames' context draws into its
    // framebuffer alone, without the window).
    moregames::PlatformContext context;
    context.handle[0] = SDL_GL_GetCurrentWindow();
    context.handle[1] = SDL_GL_GetCurrentContext();
    return context;
}

moregames::PlatformContext MoreGamesHost::CreateContext() {
    if (!UsesWindow()) {
        return EglPlatform::CreateContext();
    }
    SDL_Window* window = ProgramSurface()->GetWindow();
    moregames::PlatformContext context;
    context.handle[0] = window;
    context.handle[1] = SDL_GL_CreateContext(window);
    if (context.handle[1] != nullptr) {
        SDL_GL_MakeCurrent(window, context.handle[1]);
    }
    return context;
}

bool MoreGamesHost::MakeCurrent(const moregames::PlatformContext& context) {
    if (!UsesWindow()) {
        return EglPlatform::MakeCurrent(context);
    }
    if (display_loss::IsLost()) {
        return false; // nothing more goes through the display's lost connection
    }
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(context.handle[0]), context.handle[1]) == 0;
}

void MoreGamesHost::DestroyContext(const moregames::PlatformContext& context) {
    if (!UsesWindow()) {
        EglPlatform::DestroyContext(context);
        return;
    }
    if (context.handle[1] != nullptr && !display_loss::IsLost()) {
        SDL_GL_DeleteContext(context.handle[1]);
    }
}

bool MoreGamesHost::HasWindowFramebuffer() {
    // The window shows what the surface presents from the framebuffer bound at the time,
    // scaled to the window: the screen composes into a framebuffer of its own as off screen.
    return false;
}

void MoreGamesHost::Present() {
    if (GLSurface* surface = ProgramSurface()) {
        surface->Present();
    }
}

void MoreGamesHost::StartTimer(double seconds, void (*fire)(void*), void* data) {
    EglPlatform::StartTimer(seconds, fire, data);
    mFire = fire;
    mFireData = data;
    mIntervalMs = seconds * 1000.0;
    mNextFireMs = static_cast<double>(GetTimeMs()) + mIntervalMs;
    mTimerStarted = true;
    UpdateTicker();
}

void MoreGamesHost::StopTimer() {
    EglPlatform::StopTimer();
    mFire = nullptr;
    mFireData = nullptr;
    mTimerStarted = false;
    UpdateTicker();
}

bool MoreGamesHost::OpenURL(const char* url) {
    return IPhoneApp_LaunchURI(url);
}

const char* MoreGamesHost::GetBundleFolder() {
    const char* folder = IPhoneApp_GetBundlePath();
    return folder != nullptr && folder[0] != 0 ? folder : ".";
}

const char* MoreGamesHost::GetDocumentsFolder() {
    const char* folder = IPhoneApp_GetDocumentsPath();
    return folder != nullptr && folder[0] != 0 ? folder : ".";
}

bool MoreGamesHost::StartMovie(const char* location, void (*ended)(void*), void* data) {
    if (location == nullptr || ended == nullptr || mMovieEnded != nullptr) {
        return false;
    }
    mMovieEnded = ended;
    mMovieData = data;
    mMovieEndMs = GetTimeMs() + MoviePlayer::GetDuration();
    UpdateTicker();
    return true;
}

void MoreGamesHost::Tick(int32_t nowMs) {
    if (mTimerStarted && static_cast<double>(nowMs) >= mNextFireMs) {
        // A run-loop timer: one firing per frame at most, missed firings are not replayed.
        mNextFireMs += mIntervalMs;
        if (mNextFireMs <= static_cast<double>(nowMs)) {
            mNextFireMs = static_cast<double>(nowMs) + mIntervalMs;
        }
        KeepContext keep(*this);
        mFire(mFireData);
    }
    if (mMovieEnded != nullptr && nowMs - mMovieEndMs >= 0) {
        void (*ended)(void*) = mMovieEnded;
        void* data = mMovieData;
        mMovieEnded = nullptr;
        mMovieData = nullptr;
        KeepContext keep(*this);
        ended(data);
    }
    UpdateTicker();
}

void MoreGamesHost::ForgetTicker(void* ticker) {
    if (mTicker == ticker) {
        mTicker = nullptr;
    }
}

void MoreGamesHost::UpdateTicker() {
    const bool needed = mTimerStarted || mMovieEnded != nullptr;
    auto* ticker = static_cast<Ticker*>(mTicker);
    if (needed) {
        if (ticker == nullptr) {
            ticker = new Ticker(*this);
            mTicker = ticker;
        }
        if (!ticker->IsRegisteredInGlobalTime()) {
            ticker->RegisterInGlobalTime();
        }
    } else if (ticker != nullptr) {
        ticker->UnRegisterInGlobalTime();
    }
}
