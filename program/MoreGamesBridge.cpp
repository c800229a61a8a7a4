/*
 * Wraps the cross-promotion library's calls for the framework. Start opens the library's screen
 * with the bridge's handler as callback, then makes the game's graphics context current again. The
 * handler maps library events to bridge codes and posts them to the frame's event queue. Touch
 * forwards the window's touches to the host's touch receiver.
 */
#include "program/MoreGamesBridge.h"

#include "application/Application.h"
#include "framework/EventQueue.h"
#include "program/MoreGamesHost.h"

int32_t MoreGamesBridgeCode(MoreGames_EventID event) {
    switch (event) {
    case MoreGames_Event_MovieStart:
        return 4;
    case MoreGames_Event_MovieEnd:
        return 5;
    case MoreGames_Event_Stopping:
        return 2;
    case MoreGames_Event_Exited:
        return 3;
    case MoreGames_Event_StoreLink:
        return 1;
    case MoreGames_Event_Error:
        return 0;
    default:
        return -1;
    }
}

void IPhoneMoreGamesEventHandler(MoreGames_EventID event, void*) {
    const int32_t code = MoreGamesBridgeCode(event);
    // Unmapped events post nothing. Exited both posts code 3 and invalidates the application.
    if (code >= 0) {
        AddEvent(kEventCrossPromo, code, 0);
    }
    if (event == MoreGames_Event_Exited) {
        // The screen covered the game, which draws itself again.
        if (Application* app = Application::GetInstance()) {
            app->Invalidate();
        }
    }
}

void IPhoneMoreGames_Start(int x, int y, int width, int height, IPhoneOrientation orientation,
                           short context, char* language) {
    MoreGamesHost& host = InstallMoreGamesHost();
    // Saved before the start so it can be made current again afterwards; a null context is not
    // restored.
    const moregames::PlatformContext game = host.GetCurrentContext();
    const MoreGamesRect frame{static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(width), static_cast<float>(height)};
    MoreGames_Start(&IPhoneMoreGamesEventHandler, "", frame,
                    static_cast<MoreGamesDeviceOrientation>(orientation), kMoreGamesOptions,
                    context, language, nullptr);
    // The game's frame goes on in its own context.
    if (!game.IsNull()) {
        host.MakeCurrent(game);
    }
}

bool IPhoneMoreGames_IsActive() {
    return MoreGames_IsActive() != 0;
}

bool IPhoneMoreGames_Touch(int64_t touchId, int phase, float x, float y) {
    moregames::TouchReceiver* receiver = InstallMoreGamesHost().GetTouchReceiver();
    if (receiver == nullptr) {
        return false;
    }
    moregames::PlatformTouch touch;
    touch.id = static_cast<intptr_t>(touchId);
    touch.x = x;
    touch.y = y;
    touch.tapCount = 1;
    // Each call carries one touch. Phases other than 1 and 2, including 3, end it.
    if (phase == 1) {
        receiver->TouchesBegan(&touch, 1);
    } else if (phase == 2) {
        receiver->TouchesMoved(&touch, 1);
    } else {
        receiver->TouchesEnded(&touch, 1);
    }
    return true;
}
