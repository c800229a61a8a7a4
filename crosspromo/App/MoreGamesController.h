#pragma once

#include <cstdint>

#include "crosspromo/App/MoreGamesPlatform.h"
#include "crosspromo/App/MoreGamesWindow.h"
#include "crosspromo/Core/MoreGamesAppEvents.h"

// The view controller of the screen: owns the window and the touch view, the repeating
// 1/36 s timer of the session and the fade flags. Its timer runs the session's tick
// (MoreGames.cpp). A message sent in the wrong state is a broken invariant and fatal, with
// the messages of the original controller.
namespace moregames {

enum : uint8_t {
    kMoreGamesShown = 0x01,
    kMoreGamesExitRequested = 0x02,
    kMoreGamesFinished = 0x04,
};

constexpr double kMoreGamesTickSeconds = 1.0 / 36.0;

class MoreGames_Controller {
public:
    MoreGames_Controller() = default;
    ~MoreGames_Controller();
    MoreGames_Controller(const MoreGames_Controller&) = delete;
    MoreGames_Controller& operator=(const MoreGames_Controller&) = delete;

    void InitWithFrame(const ViewRect& frame);
    void SetMoreGamesContext();
    void Release();
    void SwapBuffers();
    void Enter();
    void Show();
    void Exit() { uiStateFlags |= kMoreGamesExitRequested; }
    void Terminate() { uiStateFlags |= kMoreGamesFinished; }
    void StopTimer();
    bool ShouldAutorotateToInterfaceOrientation(int) const { return false; }
    void SetOrientation(int orientation);

    MoreGames_AppEvents* opAppEvents = nullptr;
    bool bExitRequested = false;
    uint8_t uiStateFlags = 0;
    float fRotation = 0.0f;
    float fRotationDelta = 0.0f;
    MoreGames_Window* oWindow = nullptr;
    int32_t oOrientation = 0;
    PlatformContext oldContext;

private:
    static void TimerFired(void* controller);
    static void BecameActive(void* controller);
    bool mTimerRunning = false;
};

} // namespace moregames
