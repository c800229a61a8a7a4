/*
 * Keeps the installed link in a function-local static and gives Get's callers either it or a
 * default link made on first use; the default answers the mystery question from the facade's
 * current session.
 */
#include "songs/SongGameLink.h"

#include "songs/TWFacade.h"
#include "songs/TWSession.h"

namespace {

SongGameLink*& Installed() {
    static SongGameLink* link = nullptr;
    return link;
}

} // namespace

SongGameLink* SongGameLink::Install(SongGameLink* link) {
    SongGameLink* previous = Installed();
    Installed() = link;
    return previous;
}

SongGameLink& SongGameLink::Get() {
    static SongGameLink fallback;
    SongGameLink* link = Installed();
    return link != nullptr ? *link : fallback;
}

bool SongGameLink::IsCurrentSongAMystery() const {
    const TWFacade* facade = TWFacade::Get();
    const TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    return session != nullptr && session->IsSongAMystery();
}
