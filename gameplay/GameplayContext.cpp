#include "gameplay/GameplayContext.h"

#include "game/TWNetworkGameState.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"

TWSession* GameplayContext::GetSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

bool GameplayContext::IsLiveSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr && facade->GetCurrentSessionType() == TWTypes::kMultiplayerLive;
}

int32_t GameplayContext::GetLocalInstrument() {
    const TWSession* session = GetSession();
    return session != nullptr ? session->GetInstrumentLocal() : -1;
}

int32_t GameplayContext::GetLocalDifficulty() {
    const TWSession* session = GetSession();
    return session != nullptr ? session->GetDifficultyLocal() : -1;
}

TWScore* GameplayContext::GetLocalScore() {
    TWSession* session = GetSession();
    return session != nullptr ? &session->GetScore() : nullptr;
}

TWNetworkGameState* GameplayContext::GetLiveBand() {
    return IsLiveSession() ? TWNetworkGameState::Get() : nullptr;
}
