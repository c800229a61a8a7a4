#pragma once

#include "framework/String.h"
#include "songs/OpenJamSession.h"

// The session of a private party being created: the players invited (a name and an id each,
// up to four) and the song the creator plays first; the submit choice creates the party. The
// four entries exist for the session's whole life; the count says how many are in use, and
// Reset only sets it back to 0.
//
// The record puts the invited players in front of the session record: the count as one byte,
// then each player's name and id as padded strings of capacity 15. A fifth player is refused
// (from a server's check as from the friends list); a stored count above four reads the four
// first players and steps over the others, and a negative one reads none.
class PrivatePartySession : public OpenJamSession {
public:
    static constexpr int32_t kMaxPlayers = 4;
    static constexpr int32_t kTextCapacity = 15;

    PrivatePartySession() = default;

    int32_t GetSessionType() const override { return TWTypes::kPrivateParty; }
    int32_t GetSubmitTrackSelectionCommand() const override;
    void Reset() override;
    void Read(FileSegmentStream& segment) override;
    void Write(FileSegmentStream& segment) const override;

    // Copies the texts into the next free entry; false (nothing changed) when four are in use.
    bool AddPlayerInfo(const String& name, const String& id);
    int32_t GetPlayerCount() const { return mCount; }
    // The number of players the party is meant to have, as the creator chose it (kept by
    // Reset and not part of the record): the invitations are complete once that many less the
    // creator have been added.
    int32_t GetInvitedPlayerCount() const { return mInvitedCount; }
    void SetInvitedPlayerCount(int32_t count) { mInvitedCount = count; }
    // The texts of an entry; the empty text for an index outside the four.
    const String& GetPlayerName(int32_t index) const;
    const String& GetPlayerId(int32_t index) const;

private:
    int32_t mCount = 0;
    int32_t mNext = 0;
    int32_t mInvitedCount = 0;
    String mNames[kMaxPlayers];
    String mIds[kMaxPlayers];
};
