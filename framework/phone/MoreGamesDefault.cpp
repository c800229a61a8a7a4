// The cross-promotion entry points when the program is built without the cross-promotion
// library: the screen is never shown. A start reports an error event (so the game hears that
// nothing opens) and returns 0. Weak: the library's own definitions replace these.
#include "framework/phone/MoreGames.h"

#include <cstdio>

__attribute__((weak)) int MoreGames_Start(MoreGames_EventCallback callback, char*, MoreGamesRect,
                                          MoreGamesDeviceOrientation, unsigned short, short, char*,
                                          void* userData) {
    std::fprintf(stderr, "Cross-promotion is not available\n");
    if (callback != nullptr) {
        callback(MoreGames_Error, userData);
    }
    return 0;
}

__attribute__((weak)) bool MoreGames_IsActive() {
    return false;
}
