/*
 * Asks the play-road screens for a scene first and falls back to the online factory's scene when
 * they return null.
 */
#include "framework/phone/ProgramScreens.h"

#include "menus/PlayRoadScreens.h"

BaseScene* ProgramScreens::NewScene(const SceneOrder& order) {
    if (BaseScene* screen = NewPlayRoadScreen(order)) {
        return screen;
    }
    return OnlineManagerFactory::NewScene(order);
}
