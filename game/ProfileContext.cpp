/*
 * Reads the current game session through the TWFacade instance. Without a facade or a current
 * session, each getter gives -1, false or null.
 */
#include "game/ProfileContext.h"

#include "songs/TWFacade.h"
#include "songs/TWSession.h"

namespace {

TWSession* CurrentSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

} // namespace

// Asks the facade itself rather than a session.
int32_t ProfileContext::GetSessionType() const {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSessionType() : -1;
}

int32_t ProfileContext::GetSessionInstrument() const {
    const TWSession* session = CurrentSession();
    return session != nullptr ? session->GetInstrumentLocal() : -1;
}

int32_t ProfileContext::GetSessionDifficulty() const {
    const TWSession* session = CurrentSession();
    return session != nullptr ? session->GetDifficultyLocal() : -1;
}

bool ProfileContext::IsSessionSuccess() const {
    TWSession* session = CurrentSession();
    return session != nullptr && session->GetScore().IsSongSucceeded();
}

const TWScore* ProfileContext::GetSessionScore() const {
    TWSession* session = CurrentSession();
    // The address of the score the session hands out by reference, not a copy.
    return session != nullptr ? &session->GetScore() : nullptr;
}
