/*
 * Maps the cross-promotion library's event ids to small integer codes and posts them on the
 * framework's event queue. IPhoneMoreGames_Start registers IPhoneMoreGamesEventHandler with the
 * library, so each library event passes through MoreGamesBridgeCode, and an id with no code is
 * dropped.
 */
#include "framework/phone/MoreGamesBridge.h"

#include "framework/EventQueue.h"

int32_t MoreGamesBridgeCode(MoreGames_EventID event) {
    switch (event) {
    case MoreGames_MovieStarts:
        return 4;
    case MoreGames_MovieEnded:
        return 5;
    case MoreGames_Stopping:
        return 2;
    case MoreGames_Exited:
        return 3;
    case MoreGames_StoreLinkChosen:
        return 1;
    case MoreGames_Error:
        return 0;
    default:
        return -1;
    }
}

void IPhoneMoreGamesEventHandler(MoreGames_EventID event, void*) {
    const int32_t code = MoreGamesBridgeCode(event);
    // Any id outside the six mapped ones gives -1 and posts nothing.
    if (code >= 0) {
        AddEvent(kEventCrossPromo, code, 0);
    }
}

void IPhoneMoreGames_Start(int x, int y, int width, int height, IPhoneOrientation orientation,
                           short context, char* language) {
    char dataPath[] = "";
    const MoreGamesRect frame{static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(width), static_cast<float>(height)};
    // The orientation is cast straight across, so the two enums' numeric values must agree.
    MoreGames_Start(&IPhoneMoreGamesEventHandler, dataPath, frame,
                    static_cast<MoreGamesDeviceOrientation>(orientation), kMoreGamesOptions,
                    context, language, nullptr);
}

bool IPhoneMoreGames_IsActive() {
    return MoreGames_IsActive();
}
