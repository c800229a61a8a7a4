#pragma once

#include <cstdint>

#include "crosspromo/App/MoreGames.h"

// The bridge to the cross-promotion library: the only code through which the framework and
// the game reach it. It starts the screen, answers whether the screen is up (the frame draws
// nothing while it is), hands the window's touches to the screen while it is up, and turns the
// library's events into events of the frame queue, which reach the focused component on the
// main thread as message -98. When the screen has exited the game is drawn again.

// The OS screen orientation (1 portrait, 2 upside down, 3 and 4 the two landscapes).
enum IPhoneOrientation : int32_t {
    kIPhoneOrientationPortrait = 1,
    kIPhoneOrientationUpsideDown = 2,
    kIPhoneOrientationLandscapeLeft = 3,
    kIPhoneOrientationLandscapeRight = 4,
};

// The option flags every start passes to the library.
constexpr uint16_t kMoreGamesOptions = 28;

// Opens the cross-promotion screen over the rectangle, in the orientation and language
// given (the bundle's top folder holds its data files). The library keeps the state; the
// bridge keeps none.
void IPhoneMoreGames_Start(int x, int y, int width, int height, IPhoneOrientation orientation,
                           short context, char* language);
bool IPhoneMoreGames_IsActive();

// A touch of the window (phase 1 began, 2 moved, 3 ended; portrait points). True when the
// screen is up and took it: the game must not see it.
bool IPhoneMoreGames_Touch(int64_t touchId, int phase, float x, float y);

// The library's callback: posts the cross-promotion event (type 12) with the bridge code of
// the library's event (b = 0); other events are ignored. The data pointer is not used.
void IPhoneMoreGamesEventHandler(MoreGames_EventID event, void* data);

// The bridge code of a library event, or -1 for an event the game does not hear of:
// error 0, store link chosen 1, stopping 2, exited 3, movie starts 4, movie ended 5.
int32_t MoreGamesBridgeCode(MoreGames_EventID event);
