/*
 * Opens the inbox message screens and works out which name an invitation shows for its party's
 * creator. The invitation launcher first makes the invitation session current on the facade, then
 * pushes a new MessageInvite scene built from the message. The results launcher pushes only a
 * MessageResults scene. Each step is skipped when its singleton is missing.
 */
#include "menus/online/MessageScreens.h"

#include "game/FacebookManager.h"
#include "game/GameCommandHandler.h"
#include "game/Utilities.h"
#include "menus/online/MessageInvite.h"
#include "menus/online/MessageResults.h"
#include "online/CircuitInboxInviteMessage.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace MessageScreens {

void LaunchMessageInviteMenu(CircuitInboxInviteMessage& message) {
    if (TWFacade* facade = TWFacade::Get()) {
        // The session changes before the scene is built and pushed, so the new scene already runs
        // under the invitation session.
        facade->SetCurrentSession(TWTypes::kInvite);
    }
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->PushAndLaunchScene(
            new MessageInvite(kInviteSceneId, PackageIds::kMessageInvite, message));
    }
}

void LaunchMessageResultsMenu(CircuitInboxResultCoopMessage& message) {
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->PushAndLaunchScene(
            new MessageResults(kResultsSceneId, PackageIds::kMessageResults, message));
    }
}

String PartyCreatorName(const CircuitInboxInviteMessage& message) {
    constexpr int kUnknownNameText = 3;
    String name = message.GetPartyCreatorName();
    const String id = message.GetPartyCreatorId();
    const FacebookManager* social = FacebookManager::Get();
    // A creator counts as known only with the social manager present, a non-empty id, and that id
    // being a friend's or the player's own.
    const bool known = social != nullptr && !id.IsEmpty() &&
                       (social->IsFriend(id) || id.Equals(social->GetMyUserId()));
    // For an unknown creator, the first slot whose id matches and whose name is non-empty replaces
    // the message's name. For example, creator id X filling slot 2 as "P2" shows "P2".
    if (!known && !id.IsEmpty()) {
        for (int32_t slot = 0; slot < CircuitInboxMessage::kSlots; ++slot) {
            const String player = message.GetPlayerName(slot);
            if (message.GetPlayerId(slot).Equals(id) && !player.IsEmpty()) {
                name = player;
                break;
            }
        }
    }
    // If the menu text lookup returns null, the empty name is returned unchanged.
    if (name.IsEmpty()) {
        if (const String* unknown = Utilities::GetMenuString(kUnknownNameText)) {
            name = *unknown;
        }
    }
    return name;
}

} // namespace MessageScreens
