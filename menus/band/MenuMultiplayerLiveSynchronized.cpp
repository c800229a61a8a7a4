/*
 * During a live band session, back is handed to the local band as a synchronized command and
 * reported handled (1), so the screen does not leave by itself. Other commands, and back in other
 * sessions, go to BaseScene::OnCommand.
 */
#include "menus/band/MenuMultiplayerLiveSynchronized.h"

#include "game/CommandIds.h"
#include "game/TWNetworkGameState.h"
#include "songs/TWFacade.h"

int32_t MenuMultiplayerLiveSynchronized::OnCommand(int32_t command) {
    const TWFacade* facade = TWFacade::Get();
    if (command == CommandIds::cmdBack && facade != nullptr &&
        facade->GetCurrentSessionType() == TWTypes::kMultiplayerLive) {
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->OnMenuCommandSynchronizedLocal(CommandIds::cmdBack);
        }
        return 1;
    }
    return BaseScene::OnCommand(command);
}
