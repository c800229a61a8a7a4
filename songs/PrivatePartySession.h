#pragma once

#include <cstdint>

#include "framework/String.h"
#include "songs/TWSession.h"

// The session of a private party the player creates online: besides the score, up to four
// invited players, each a name and a game-server account id, filled in the order the game
// server confirms them. The invited count is the number of players the party is meant to
// have; the added count the number confirmed since the last Reset. AddPlayerInfo fills the
// next slot and raises both counts; with the four slots full it changes nothing and says so,
// so no reply can write past them. Slots outside 0 to 3 read as empty. Main thread only.
class PrivatePartySession : public TWSession {
public:
    static constexpr int32_t kPlayerSlots = 4;

    PrivatePartySession() : TWSession(TWTypes::kPrivateParty) {}

    int32_t GetInvitedPlayerCount() const { return mInvitedCount; }
    void SetInvitedPlayerCount(int32_t count) { mInvitedCount = count; }
    int32_t GetAddedPlayerCount() const { return mAddedCount; }
    String GetPlayerName(int32_t slot) const;
    String GetPlayerId(int32_t slot) const;
    // False (nothing changed) when the four slots are full.
    bool AddPlayerInfo(const String& name, const String& id);

    // The session's values and the slots emptied, the added count 0; the invited count stays.
    void Reset() override;

private:
    String mNames[kPlayerSlots];
    String mIds[kPlayerSlots];
    int32_t mInvitedCount = 0;
    int32_t mAddedCount = 0;
};
