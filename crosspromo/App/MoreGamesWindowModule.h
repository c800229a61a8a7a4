#pragma once

#include <cstdint>

#include "crosspromo/App/MoreGamesController.h"

// The window module of the screen: the one controller (made by Setup, released by Cleanup)
// and the full-screen flag, with the messages the rest of the library sends through it.
// Sending one without a controller (or Setup with one) is fatal.
namespace moregames {

void MoreGames_Window_Setup(const ViewRect& frame, int32_t orientation);
void MoreGames_Window_Cleanup();
void MoreGames_Window_Activate();
void MoreGames_Window_Deactivate(bool terminate);
void MoreGames_Window_SwapBuffers();
void MoreGames_Window_MakeCurrent();
bool MoreGames_Window_IsFullScreen();
ViewRect MoreGames_Window_GetBounds();
// A screen point (landscape 480 by 320) in the view's coordinates, by the orientation.
ViewPoint MoreGames_Window_PointToView(ViewPoint screenPoint);
MoreGames_Controller* MoreGames_Window_GetController();
// The controller's view, or null.
MoreGames_AppEvents* MoreGames_Window_GetView();

} // namespace moregames
