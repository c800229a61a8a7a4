#pragma once

#include "framework/String.h"
#include "songs/OpenJamSession.h"

// The session of an accepted private-party invitation: the inbox fills the party's id, its
// creator's name and the invitation message's id (and the song); the chosen instrument is
// validated by the game server before the song starts, and the submit choice answers the
// invitation with the track.
class InviteSession : public OpenJamSession {
public:
    InviteSession() = default;

    int32_t GetSessionType() const override { return TWTypes::kInvite; }
    bool MustValidateInstrument() const override { return true; }
    int32_t GetSubmitTrackSelectionCommand() const override;

    void SetPartyId(const String& id) { mPartyId.Assign(id); }
    const String& GetPartyId() const { return mPartyId; }
    void SetPartyCreatorName(const String& name) { mCreatorName.Assign(name); }
    const String& GetPartyCreatorName() const { return mCreatorName; }
    void SetInviteMessageId(const String& id) { mMessageId.Assign(id); }
    const String& GetInviteMessageId() const { return mMessageId; }

private:
    String mPartyId;
    String mCreatorName;
    String mMessageId;
};
