#pragma once

#include <cstdint>

// The more-games screen: a self-contained screen of the maker's other games (a carousel of
// cards with pictures, titles and descriptions, a trailer movie and a store link) with its own
// window, GL context, timer, touches, memory budget, files and textures. The host starts it
// once and gets control back when the event "exited" (6) arrives; the library's own timer
// drives everything in between. One session at a time, main thread only.
//
// A bad or missing data file never ends the program: the screen opens with what could be read
// (event 11 for each file that failed), or, when it cannot show anything (no memory, no
// required textures), the start fails with the events 1, 11, 5, 6 and returns 0.

enum MoreGames_EventID : int32_t {
    MoreGames_Event_Started = 1,
    MoreGames_Event_Shown = 2,
    MoreGames_Event_MovieStart = 3,
    MoreGames_Event_MovieEnd = 4,
    MoreGames_Event_Stopping = 5,
    MoreGames_Event_Exited = 6,
    MoreGames_Event_ButtonReleased = 7,
    MoreGames_Event_ImageFlip = 8,
    MoreGames_Event_CarouselMoved = 9,
    MoreGames_Event_StoreLink = 10,
    MoreGames_Event_Error = 11,
};

// The view's frame in the platform's portrait points.
struct MoreGamesRect {
    float x;
    float y;
    float width;
    float height;
};

// The device orientation: 0 unknown, 1 portrait, 2 upside down, 3 landscape left, 4 landscape
// right.
using MoreGamesDeviceOrientation = int32_t;

using MoreGames_EventCallback = void (*)(MoreGames_EventID event, void* data);

// The record handed to the host with event 10.
struct MoreGames_ProductRecord {
    char16_t* title;   // the game's title, zero-terminated
    char* productText; // its product text, zero-terminated (empty when it has none)
};

// Opens the screen: 1 when it is opening, 0 when the callback is null, a session runs, or
// the start failed. dataPath is the folder of the data files in the bundle ("" the bundle
// itself); language "de", "fr", "es", "it", "ja" or anything else for English, null for the
// system's; options 0x1 default picture, 0x4 large buttons, 0x8 back outline, 0x10 restore
// the host's GL context at the end.
int MoreGames_Start(MoreGames_EventCallback callback, const char* dataPath, MoreGamesRect frame,
                    MoreGamesDeviceOrientation orientation, uint16_t options, int16_t context,
                    const char* language, void* userData);
// 1 from an accepted start until the end of the session, else 0.
int MoreGames_IsActive();
// One frame of the screen (the library's timer calls it); returns 0.
int MoreGames_Update(float duration);
// Fades the screen out and ends the session (nothing outside a session).
void MoreGames_Stop();
// Keeps non-null data as the user data and calls the callback with the event and the kept
// user data (nothing outside a session).
void MoreGames_Events_Send(MoreGames_EventID event, void* data);
