#pragma once

#include <cstdint>

#include "game/CircuitInbox.h"
#include "online/CircuitInboxInviteMessage.h"
#include "online/CircuitInboxResultCoopMessage.h"
#include "songs/TWArray.h"

// The online inbox: the co-op results and invitations of the last inbox reply, in reply
// order, and the trash of messages the player deleted. The working form of the game's
// CircuitInbox, made by the online services' manager factory; it owns every message it
// holds. Nothing is saved: the inbox starts empty and each inbox reply refills it.
//
// Receive files a message in the list of its type. Trash moves a message from its list to
// the end of the trash (a message not in its list just joins the trash; one already in the
// trash stays where it is, so no id is ever deleted twice). EmptyTrash asks the game server
// to delete the trashed messages in one "deleteMsg" request, their ids in trash order
// (request command 196), and deletes them at once without waiting for the answer: a
// deletion the server never received brings the message back with the next inbox reply.
// DeleteAll empties both lists and leaves the trash.
//
// Index reads outside the count answer null. Main thread only.
class CircuitInboxImpl : public CircuitInbox {
public:
    CircuitInboxImpl() = default;
    // DeleteAll, then the trash.
    ~CircuitInboxImpl() override;

    // The live inbox when it is this working form, else null.
    static CircuitInboxImpl* Get();

    int32_t GetResultsMsgCount() const { return mResults.GetCount(); }
    int32_t GetInviteMsgCount() const { return mInvites.GetCount(); }
    int32_t GetTotalMsgCount() const { return GetResultsMsgCount() + GetInviteMsgCount(); }
    CircuitInboxResultCoopMessage* GetResultsMessage(int32_t index) const;
    CircuitInboxInviteMessage* GetInviteMessage(int32_t index) const;
    int32_t GetTrashCount() const { return mTrash.GetCount(); }
    CircuitInboxMessage* GetTrashMessage(int32_t index) const;

    bool IsAnyResultCoopSucess() const override { return !mResults.IsEmpty(); }
    bool IsTrashBinEmpty() const { return mTrash.IsEmpty(); }

    // Takes the message (null: nothing).
    void Receive(CircuitInboxMessage* message);
    void Trash(CircuitInboxMessage* message);
    void EmptyTrash();
    void DeleteAll();

private:
    bool IsInTrash(const CircuitInboxMessage* message) const;
    // Takes a message out of the list of its type (the last place holding it); false when it
    // is not there.
    bool Detach(const CircuitInboxMessage* message);

    TWArray<CircuitInboxResultCoopMessage> mResults;
    TWArray<CircuitInboxInviteMessage> mInvites;
    TWArray<CircuitInboxMessage> mTrash;
};
