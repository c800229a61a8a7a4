/*
 * Answers the rules' questions about the surrounding game by going through the facade's current
 * session. Each reader checks first for a missing facade or session and then falls back: null,
 * false, -1 or 0. A score record counts as filled once its points differ from -1, and
 * IsGameplayOver builds on that. The results command and the live band both depend only on the
 * current session type.
 */
#include "gameplay/GameplayContext.h"

#include "game/CommandIds.h"
#include "game/TWNetworkGameState.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"

TWSession* GameplayContext::GetSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

bool GameplayContext::IsLiveSession() {
    const TWFacade* facade = TWFacade::Get();
    // A missing facade counts as not live, so every band-only path is skipped.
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
    return session != nullptr ? session->GetScore() : nullptr;
}

TWScore* GameplayContext::GetBandScore(int32_t player) {
    TWSession* session = GetSession();
    // The cast below is only done once the session says it is a live multiplayer session.
    if (session == nullptr || !session->IsMultiplayerLiveSession()) {
        return nullptr;
    }
    return static_cast<MultiplayerLiveSession*>(session)->GetScore(player);
}

bool GameplayContext::IsGameplayOver() {
    const TWScore* score = GetLocalScore();
    // Points of -1 mean the local score has not been written yet, so the results must wait.
    if (score == nullptr || score->GetPoints() == -1) {
        return false;
    }
    // A band waits for every connected bandmate's score before its results.
    const TWSession* session = GetSession();
    // A score was found, so a session exists here; single-player sessions finish as soon as the
    // local score is written.
    return !session->IsMultiplayerLiveSession() || session->IsGameplayOver();
}

int32_t GameplayContext::GetResultScreenCommand() {
    const TWFacade* facade = TWFacade::Get();
    // Without a facade the type -1 matches no case and falls to 0.
    switch (facade != nullptr ? facade->GetCurrentSessionType() : -1) {
    case TWTypes::kCircuit:
        return CommandIds::cmdGotoCircuitResultScreen;
    case TWTypes::kQuickPlay:
    case TWTypes::kLeaderboard:
        return CommandIds::cmdGotoQuickPlayResultScreen;
    case TWTypes::kOpenJam:
    case TWTypes::kInvite:
    case TWTypes::kPrivateParty:
        return CommandIds::cmdGotoMultiPlayersResultScreen;
    case TWTypes::kMultiplayerLive:
        return CommandIds::cmdGotoMultiplayerLiveResultScreen;
    default:
        return 0;
    }
}

TWNetworkGameState* GameplayContext::GetLiveBand() {
    return IsLiveSession() ? TWNetworkGameState::Get() : nullptr;
}
