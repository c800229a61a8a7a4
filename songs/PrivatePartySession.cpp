/*
 * Keeps each invited player's name and id in parallel arrays, filled in order up to the slot
 * limit.
 */
#include "songs/PrivatePartySession.h"

String PrivatePartySession::GetPlayerName(int32_t slot) const {
    // An index outside the slots gives an empty String.
    return slot >= 0 && slot < kPlayerSlots ? mNames[slot] : String();
}

String PrivatePartySession::GetPlayerId(int32_t slot) const {
    return slot >= 0 && slot < kPlayerSlots ? mIds[slot] : String();
}

bool PrivatePartySession::AddPlayerInfo(const String& name, const String& id) {
    // Refuses once every slot is used, or when the count is negative.
    if (mAddedCount < 0 || mAddedCount >= kPlayerSlots) {
        return false;
    }
    mNames[mAddedCount].Assign(name);
    mIds[mAddedCount].Assign(id);
    ++mAddedCount;
    ++mInvitedCount;
    return true;
}

void PrivatePartySession::Reset() {
    TWSession::Reset();
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        mNames[i] = String();
        mIds[i] = String();
    }
    // Only the added count goes back to 0; the invited count is left alone.
    mAddedCount = 0;
}
