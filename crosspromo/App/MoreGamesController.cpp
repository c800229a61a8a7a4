/*
 * Runs the screen's view controller. InitWithFrame builds the full-screen window and its touch
 * view and hooks them to the platform's touch and became-active callbacks. Enter shows the window
 * and starts the repeating timer, and each tick of that timer runs MoreGames_Simulate. Release
 * undoes all of it. The window and view pointers serve as the initialised state: Enter, Show,
 * SwapBuffers and SetMoreGamesContext end in a fatal alert when they are null, and InitWithFrame
 * ends in one when they are not.
 */
#include "crosspromo/App/MoreGamesController.h"

#include <cmath>

#include "crosspromo/App/MoreGamesSession.h"
#include "crosspromo/Core/CoreFatal.h"

namespace moregames {

// Release checks each pointer, so destroying a controller that was never initialised, or was
// already released, only clears the platform hooks and the timer flag.
MoreGames_Controller::~MoreGames_Controller() {
    Release();
}

void MoreGames_Controller::InitWithFrame(const ViewRect& frame) {
    if (opAppEvents != nullptr || oWindow != nullptr) {
        Core_FatalAlert("MoreGames_Controller:initWithFrame: expected uninitialized state");
    }
    Platform& platform = GetPlatform();
    fRotation = 0.0f;
    fRotationDelta = 0.0f;
    // The host's context is kept in oldContext, and the background is captured only when some
    // context was current at this point.
    oldContext = platform.GetCurrentContext();
    const ViewRect screen{0.0f, 0.0f, platform.GetScreenWidth(), platform.GetScreenHeight()};
    // The window is made first so that it sees what lies beneath it in the host's context.
    oWindow = new MoreGames_Window(screen);
    if (!oldContext.IsNull()) {
        oWindow->CaptureBackground();
    }
    opAppEvents = MoreGames_AppEvents::Create(screen);
    if (opAppEvents == nullptr) {
        Core_FatalAlert("MoreGames_Controller:initWithFrame: alloc failed");
    }
    opAppEvents->SetUserInteractionEnabled(true);
    // The controller itself is the observer's data, so the hook must be cleared before the
    // controller goes away, which Release does.
    platform.SetBecameActiveObserver(&MoreGames_Controller::BecameActive, this);
    oWindow->AddView(opAppEvents);
    platform.SetTouchReceiver(opAppEvents);
    // SetOrientation does nothing without opAppEvents, so it has to come after the view is made.
    SetOrientation(oOrientation);
    opAppEvents->SetFrame(frame);
}

void MoreGames_Controller::BecameActive(void* controller) {
    static_cast<MoreGames_Controller*>(controller)->SetMoreGamesContext();
}

void MoreGames_Controller::SetMoreGamesContext() {
    if (oWindow == nullptr) {
        Core_FatalAlert("setMoreGamesContext: expected initialized state");
    }
    oWindow->MakeKeyAndVisible();
    if (opAppEvents != nullptr) {
        opAppEvents->SetCurrentContext();
    }
}

void MoreGames_Controller::Release() {
    // The timer is stopped first so that no tick reaches the view while it is torn down; the view
    // is deleted before the window that holds it.
    StopTimer();
    Platform& platform = GetPlatform();
    platform.SetTouchReceiver(nullptr);
    platform.SetBecameActiveObserver(nullptr, nullptr);
    if (opAppEvents != nullptr) {
        delete opAppEvents;
        opAppEvents = nullptr;
    }
    if (oWindow != nullptr) {
        delete oWindow;
        oWindow = nullptr;
    }
}

void MoreGames_Controller::SwapBuffers() {
    if (opAppEvents == nullptr) {
        Core_FatalAlert("MoreGames_Controller:SwapBuffers: expected initialized state");
    }
    Core_PrintGLError("-[MoreGames_Controller SwapBuffers]");
    if (MoreGames_Window* window = opAppEvents->GetSuperview()) {
        window->Compose(*opAppEvents);
    }
}

void MoreGames_Controller::Enter() {
    if (oWindow == nullptr) {
        Core_FatalAlert("MoreGames_Controller:Enter: expected initialized state");
    }
    oWindow->MakeKeyAndVisible();
    if (opAppEvents != nullptr) {
        opAppEvents->SetAlpha(0.02f);
        opAppEvents->SetClipsToBounds(true);
    }
    // Clearing the flags keeps an exit or finish request from a previous showing from ending this
    // one at once.
    uiStateFlags = 0;
    GetPlatform().StartTimer(kMoreGamesTickSeconds, &MoreGames_Controller::TimerFired, this);
    mTimerRunning = true;
}

void MoreGames_Controller::Show() {
    if (oWindow == nullptr) {
        Core_FatalAlert("MoreGames_Controller:Show: expected initialized state");
    }
    oWindow->MakeKeyAndVisible();
}

void MoreGames_Controller::StopTimer() {
    if (mTimerRunning) {
        GetPlatform().StopTimer();
        mTimerRunning = false;
    }
}

void MoreGames_Controller::TimerFired(void* controller) {
    // The step is always the nominal 1/36 s, not the measured time, so a late tick slows the
    // screen down instead of making it jump.
    MoreGames_Simulate(static_cast<MoreGames_Controller*>(controller),
                       static_cast<float>(kMoreGamesTickSeconds));
}

void MoreGames_Controller::SetOrientation(int orientation) {
    if (opAppEvents == nullptr) {
        return;
    }
    // Orientations 0 and 1 share a rotation of minus a quarter turn. Any value other than 0, 1, 2
    // or 4 leaves the view's current rotation as it is.
    switch (orientation) {
    case 0:
    case 1:
        opAppEvents->SetRotation(-1.5707965f);
        break;
    case 2:
        opAppEvents->SetRotation(static_cast<float>(M_PI) / 2.0f);
        break;
    case 4:
        opAppEvents->SetRotation(-static_cast<float>(M_PI));
        break;
    default:
        break;
    }
}

} // namespace moregames
