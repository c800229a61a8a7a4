#pragma once

#include <cstdint>

// The session's internals shared by the controller, the carousel and the tests: the tick, the
// immediate termination, the store link, the movie of the play button and the session data.
namespace moregames {

class MoreGames_Controller;

// The controller's timer tick with the frame duration.
void MoreGames_Simulate(MoreGames_Controller* controller, float duration);
// Sends event 5 and ends the session at the next tick without fading.
void MoreGames_Terminate();
// The store link of the centred game (the info button).
void MoreGames_ChooseStoreLink(uint32_t gameIndex);
// The movie of the centred game (the play button).
void MoreGames_PlayMovieOf(uint32_t gameIndex);
bool MoreGames_IsOnline();
// The link that is opened at clean-up (null when none).
const char* MoreGames_GetPendingStoreLink();
void* MoreGames_GetKeptUserData();

} // namespace moregames
