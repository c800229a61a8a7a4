#pragma once

#include "framework/String.h"
#include "online/CircuitInboxMessage.h"

// An invitation to play a song in a friend's private party (message type 0): the party's id,
// its creator's name and the players invited so far, in slot order.
//
// After the shared values the element holds the creator's social-network user id (kept as
// the friend's name the social network gives it), the party id, the player count p (a byte)
// and p user ids, one per slot starting at 0. A count of 0 or less leaves the message without
// a valid song. Only four slots exist: ids beyond the fourth are read and skipped.
class CircuitInboxInviteMessage : public CircuitInboxMessage {
public:
    explicit CircuitInboxInviteMessage(DRXDecoder& decoder);

    int32_t GetType() const override { return kInvite; }
    String GetPartyCreatorName() const { return mCreatorName; }
    // The creator's social-network user id as the element gives it.
    String GetPartyCreatorId() const { return mCreatorId; }
    String GetPartyId() const { return mPartyId; }

private:
    String mCreatorName;
    String mCreatorId;
    String mPartyId;
};
