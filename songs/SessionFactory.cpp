#include "songs/SessionFactory.h"

#include "songs/CircuitSession.h"
#include "songs/InviteSession.h"
#include "songs/LeaderboardSession.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/PrivatePartySession.h"

// Maps a session type id to a new session of the matching class; the caller owns the object it
// gets and must delete it.
TWSession* SessionFactory::Create(int32_t type) {
    switch (type) {
    case TWTypes::kQuickPlay:
        return new QuickPlaySession();
    case TWTypes::kCircuit:
        return new CircuitSession();
    case TWTypes::kOpenJam:
        return new OpenJamSession();
    case TWTypes::kInvite:
        return new InviteSession();
    case TWTypes::kPrivateParty:
        return new PrivatePartySession();
    case TWTypes::kLeaderboard:
        return new LeaderboardSession();
    case TWTypes::kMultiplayerLive:
        return new MultiplayerLiveSession();
    default:
        // Any unknown type gives null, so callers must check the result.
        return nullptr;
    }
}
