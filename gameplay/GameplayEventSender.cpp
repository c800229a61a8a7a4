/*
 * Sends each gameplay message to the live band's game state first, if the session is live, and
 * then synchronously to the receiver with a null sender.
 */
#include "gameplay/GameplayEventSender.h"

#include "game/BaseController.h"
#include "game/TWNetworkGameState.h"
#include "gameplay/GameplayContext.h"

void GameplayEventSender::SendMessage(TWTypes::TWApplicationMessage id, int32_t parameter) {
    if (TWNetworkGameState* band = GameplayContext::GetLiveBand()) {
        band->OnLocalEvent(id, parameter);
    }
    if (mReceiver != nullptr) {
        mReceiver->OnMsg(nullptr, id, parameter);
    }
}
