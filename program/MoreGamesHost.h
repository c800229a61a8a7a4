#pragma once

#include <cstdint>

#include "crosspromo/App/EglPlatform.h"

// The more-games screen's platform on this machine. Its GL contexts are the window's (an SDL
// context of the program's window, drawing into the window) or, headless, EGL contexts whose
// frames the window composes off screen; every frame is presented through the program's GL
// surface, which counts it and keeps it for the screenshot. Its repeating timer and the ends
// of its movies run from the application's time tree, on the main thread, once per frame at
// most; around every call into the screen the context that was current (the game's) is made
// current again. Touches reach it through the shell while the screen is up. Links go to the
// desktop's URL opener (never a shell); movies play like the program's other movies (no
// decoder: a movie lasts the set movie duration).
class MoreGamesHost : public moregames::EglPlatform {
public:
    moregames::PlatformContext GetCurrentContext() override;
    moregames::PlatformContext CreateContext() override;
    bool MakeCurrent(const moregames::PlatformContext& context) override;
    void DestroyContext(const moregames::PlatformContext& context) override;
    bool HasWindowFramebuffer() override;
    void Present() override;

    void StartTimer(double seconds, void (*fire)(void*), void* data) override;
    void StopTimer() override;
    bool OpenURL(const char* url) override;
    const char* GetBundleFolder() override;
    const char* GetDocumentsFolder() override;
    bool StartMovie(const char* location, void (*ended)(void*), void* data) override;

    // One frame of the application's time: fires the timer and ends the movie when due.
    void Tick(int32_t nowMs);
    // Forgets the time-tree ticker (it is being destroyed with its tree).
    void ForgetTicker(void* ticker);

private:
    void UpdateTicker();
    bool UsesWindow() const;

    void (*mFire)(void*) = nullptr;
    void* mFireData = nullptr;
    double mIntervalMs = 0.0;
    double mNextFireMs = 0.0;
    bool mTimerStarted = false;
    void (*mMovieEnded)(void*) = nullptr;
    void* mMovieData = nullptr;
    int32_t mMovieEndMs = 0;
    void* mTicker = nullptr;
};

// Installs the host as the screen's platform (once).
MoreGamesHost& InstallMoreGamesHost();
