#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

class TWSession;

// The game-server client as the game sees it: the requests the command handler sends. The
// game's registry creates it through the manager factory (the online services supply the
// working one, whose requests go through the HTTP engine); reached through Get(). This base
// sends nothing.
class TWDRXClient : public SingleInstance<TWDRXClient> {
public:
    TWDRXClient() = default;
    virtual ~TWDRXClient() = default;

    virtual void SendCancelRequest() {}
    virtual void SendRetryRequest() {}
    virtual void SendLeaderboardPostScore(TWSession&) {}
    virtual void SendOpenJamPostScore(TWSession&) {}
    virtual void SendCreatePrivateParty(TWSession&) {}
    virtual void SendInviteSubmitTrack(TWSession&) {}
    virtual void SendLeaderboardScoreBySong(int32_t /*songId*/, int32_t /*instrument*/) {}
    // Asks the server to validate the instrument chosen in an invitation session.
    virtual void SendInviteInstrumentSelect(TWSession&) {}
};
