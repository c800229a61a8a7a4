#include "gameplay/GameplayEventSender.h"

#include "game/BaseController.h"
#include "game/TWNetworkGameState.h"
#include "songs/TWFacade.h"

void GameplayEventSender::SendMessage(TWTypes::TWApplicationMessage id, int32_t parameter) {
    const TWFacade* facade = TWFacade::Get();
    if (facade != nullptr && facade->GetCurrentSessionType() == TWTypes::kMultiplayerLive) {
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->OnLocalEvent(id, parameter);
        }
    }
    if (mReceiver != nullptr) {
        mReceiver->OnMsg(nullptr, id, parameter);
    }
}
