#pragma once

#include <cstdint>

// The entry points of the cross-promotion library (the screen of the maker's other games,
// with its own window, textures and movies) and the event codes it reports back.

enum MoreGames_EventID : int32_t {
    MoreGames_Started = 1,
    MoreGames_FullyShown = 2,
    MoreGames_MovieStarts = 3,
    MoreGames_MovieEnded = 4,
    MoreGames_Stopping = 5,
    MoreGames_Exited = 6,
    MoreGames_ButtonReleased = 7,
    MoreGames_ImageFlip = 8,
    MoreGames_CarouselTargetChanged = 9,
    MoreGames_StoreLinkChosen = 10,
    MoreGames_Error = 11,
};

// The screen rectangle, in points.
struct MoreGamesRect {
    float x;
    float y;
    float width;
    float height;
};

// The OS device orientation: 1 portrait, 2 upside down, 3 and 4 the two landscapes.
using MoreGamesDeviceOrientation = int32_t;

using MoreGames_EventCallback = void (*)(MoreGames_EventID event, void* data);

// Opens the cross-promotion screen in its own window; events go to the callback. 1 when
// started, 0 when a screen is already active or loading failed.
int MoreGames_Start(MoreGames_EventCallback callback, char* dataPath, MoreGamesRect frame,
                    MoreGamesDeviceOrientation orientation, unsigned short options, short context,
                    char* language, void* userData);
// True while a cross-promotion screen is running.
bool MoreGames_IsActive();
