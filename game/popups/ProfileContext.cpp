/*
 * Answers the profile records' questions from game singletons fetched afresh on every call: the
 * game facade and its current session, the online profile and the song manager. Each answer has a
 * fallback when its singleton or the session is absent: -1 for the session numbers, null for the
 * score, false for the flags and 0 for counts and fans, so callers need no null checks.
 */
#include "game/popups/ProfileContext.h"

#include "game/NetworkProfile.h"
#include "songs/CircuitCity.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"

namespace {

// Null when there is no facade or it has no current session; the instrument, difficulty and score
// getters go through it.
TWSession* CurrentSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

} // namespace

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

// Reads the score through the virtual GetSessionScore, so a subclass overriding that getter
// changes this result too.
bool ProfileContext::IsSessionSuccess() const {
    const TWScore* score = GetSessionScore();
    return score != nullptr && score->IsSongSucceeded();
}

const TWScore* ProfileContext::GetSessionScore() const {
    const TWSession* session = CurrentSession();
    return session != nullptr ? session->GetScore() : nullptr;
}

int32_t ProfileContext::GetCompletedEventCount() const {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetTotalCompletedEventCount() : 0;
}

int32_t ProfileContext::GetEventCount() const {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetTotalEventCount() : 0;
}

bool ProfileContext::IsCityUnlocked(int32_t city) const {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr && facade->IsCityAvailable(city);
}

bool ProfileContext::IsCityCompleted(int32_t city) const {
    const TWFacade* facade = TWFacade::Get();
    const CircuitCity* c = facade != nullptr ? facade->GetCity(city) : nullptr;
    // The event count check matters because a city with 0 events has no incomplete event and would
    // otherwise count as completed.
    return c != nullptr && c->GetEventCount() > 0 && !c->HasIncompleteEvent();
}

int32_t ProfileContext::GetOfflineFans() const {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetOfflineFansCount() : 0;
}

int32_t ProfileContext::GetOnlineFans() const {
    const NetworkProfile* profile = NetworkProfile::Get();
    return profile != nullptr ? profile->GetTotalFans() : 0;
}

// On false, title and band are left untouched.
bool ProfileContext::GetSongTitle(int32_t song, String& title, String& band) const {
    SongManager* songs = SongManager::Get();
    const Song* s = songs != nullptr ? songs->GetCatalogueSong(song) : nullptr;
    if (s == nullptr) {
        return false;
    }
    title = s->GetTitle();
    band = s->GetBandName();
    return true;
}
