/*
 * Keeps the screen's single controller in a file-level pointer together with the full-screen flag.
 * Setup creates and initialises the controller and Cleanup releases and deletes it. Every other
 * entry point forwards to it after reporting a missing controller through Core_FatalAlert.
 */
#include "crosspromo/App/MoreGamesWindowModule.h"

#include <cmath>

#include "crosspromo/Core/CoreFatal.h"

namespace moregames {

namespace {

MoreGames_Controller* goMoreGames_Window = nullptr;
bool gbMoreGamges_WindowFullScreen = false;

constexpr float kW = 480.0f;
constexpr float kH = 320.0f;

} // namespace

void MoreGames_Window_Setup(const ViewRect& frame, int32_t orientation) {
    if (goMoreGames_Window != nullptr) {
        Core_FatalAlert("MoreGames_Window_Setup: expected uninitialized state");
    }
    Platform& platform = GetPlatform();
    // Full screen means equal areas, so a 320 x 480 frame counts on a 480 x 320 screen, whatever
    // its position.
    gbMoreGamges_WindowFullScreen =
        std::fabs(frame.width * frame.height) ==
        std::fabs(platform.GetScreenWidth() * platform.GetScreenHeight());
    goMoreGames_Window = new MoreGames_Controller();
    // Stored before InitWithFrame so the orientation is already set during initialisation.
    goMoreGames_Window->oOrientation = orientation;
    goMoreGames_Window->InitWithFrame(frame);
}

void MoreGames_Window_Cleanup() {
    if (goMoreGames_Window != nullptr) {
        // Release runs before delete; the cleared pointer makes a second Cleanup do nothing and
        // lets Setup run again.
        goMoreGames_Window->Release();
        delete goMoreGames_Window;
        goMoreGames_Window = nullptr;
    }
}

void MoreGames_Window_Activate() {
    if (goMoreGames_Window == nullptr) {
        Core_FatalAlert("MoreGames_Window_Activate: expected initialized state");
    }
    goMoreGames_Window->Enter();
}

void MoreGames_Window_Deactivate(bool terminate) {
    if (goMoreGames_Window == nullptr) {
        Core_FatalAlert("MoreGames_Window_Deactivate: expected initialized state");
    }
    if (terminate) {
        goMoreGames_Window->Terminate();
    } else {
        goMoreGames_Window->Exit();
    }
}

void MoreGames_Window_SwapBuffers() {
    if (goMoreGames_Window == nullptr) {
        Core_FatalAlert("MoreGames_Window_SwapBuffers: expected initialized state");
    }
    goMoreGames_Window->SwapBuffers();
}

void MoreGames_Window_MakeCurrent() {
    // Without a controller or view this does nothing rather than report an error.
    if (MoreGames_AppEvents* view = MoreGames_Window_GetView()) {
        view->SetCurrentContext();
    }
}

bool MoreGames_Window_IsFullScreen() {
    return gbMoreGamges_WindowFullScreen;
}

ViewRect MoreGames_Window_GetBounds() {
    if (goMoreGames_Window == nullptr || goMoreGames_Window->opAppEvents == nullptr) {
        Core_FatalAlert("MoreGames_Window_GetBounds: expected initialized state");
    }
    return goMoreGames_Window->opAppEvents->GetBounds();
}

ViewPoint MoreGames_Window_PointToView(ViewPoint p) {
    if (goMoreGames_Window == nullptr || goMoreGames_Window->opAppEvents == nullptr) {
        Core_FatalAlert("MoreGames_Window_PointToView: expected initialized state");
    }
    const ViewRect bounds = goMoreGames_Window->opAppEvents->GetBounds();
    const float bw = bounds.width;
    const float bh = bounds.height;
    // Each case swaps axes and scales from 480 x 320 to the view bounds. With bounds 320 x 480 and
    // p = (100, 40), orientations 0 and 1 give (-40, 100), 2 gives (280, -380), 4 gives (-40,
    // -380), and any other value gives (280, 100).
    switch (goMoreGames_Window->oOrientation) {
    case 0:
    case 1:
        return {-bw * p.y / kH, bh * p.x / kW};
    case 2:
        return {bw * (kH - p.y) / kH, -bh * (kW - p.x) / kW};
    case 4:
        return {-bw * p.y / kH, -bh * (kW - p.x) / kW};
    default:
        return {bw * (kH - p.y) / kH, bh * p.x / kW};
    }
}

MoreGames_Controller* MoreGames_Window_GetController() {
    return goMoreGames_Window;
}

MoreGames_AppEvents* MoreGames_Window_GetView() {
    return goMoreGames_Window != nullptr ? goMoreGames_Window->opAppEvents : nullptr;
}

} // namespace moregames
