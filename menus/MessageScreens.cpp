/*
 * Launches the inbox message screens by pushing a new scene through the game command handler; with
 * no handler, no scene is created.
 */
#include "menus/MessageScreens.h"

#include "game/GameCommandHandler.h"
#include "menus/MessageInvite.h"
#include "menus/MessageResults.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace MessageScreens {

void LaunchMessageInviteMenu(CircuitInboxInviteMessage& message) {
    // Only the invite screen marks the invite session current, and it does so before its scene is
    // built.
    if (TWFacade* facade = TWFacade::Get()) {
        facade->SetCurrentSession(TWTypes::kInvite);
    }
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->PushAndLaunchScene(new MessageInvite(
            kInviteSceneId, static_cast<PackageId>(kInvitePackage), message));
    }
}

void LaunchMessageResultsMenu(CircuitInboxResultCoopMessage& message) {
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->PushAndLaunchScene(new MessageResults(
            kResultsSceneId, static_cast<PackageId>(kResultsPackage), message));
    }
}

} // namespace MessageScreens
