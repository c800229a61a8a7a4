#pragma once

#include "online/CircuitInboxMessage.h"

// The result of a co-op song played with friends (message type 1): the band's total score and
// fans gained, and each player's score in the slot of the instrument played.
//
// After the shared values the element holds the total score, the fans gained, the player
// count p (a byte) and p groups of four values: an id the game does not use, the player's
// social-network user id, the instrument (a byte) and the player's score. A count of 0 or
// less, an instrument outside 0 to 3 or a second player on one instrument leave the message
// without a valid song (the reading stops there).
class CircuitInboxResultCoopMessage : public CircuitInboxMessage {
public:
    explicit CircuitInboxResultCoopMessage(DRXDecoder& decoder);

    int32_t GetType() const override { return kResultCoop; }
    int32_t GetTotalScore() const { return mTotalScore; }
    int32_t GetTotalFansGained() const { return mTotalFans; }
    // -1 for an empty slot or an index outside 0 to 3.
    int32_t GetPlayerScore(int32_t instrument) const {
        return IsSlot(instrument) ? mScores[instrument] : -1;
    }

private:
    bool IsSlotTaken(int32_t slot) const;

    int32_t mTotalScore = -1;
    int32_t mTotalFans = -1;
    int32_t mScores[kSlots] = {-1, -1, -1, -1};
};
