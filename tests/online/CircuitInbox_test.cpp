// The online inbox: messages read from the elements of the inbox reply (co-op results and
// invitations, the slots of their players with the social network's names, the song id in
// either byte form, and the elements that fail), the lists and the trash, and the deletion of
// the trash sent to the fake game server as one request.
#include "online/CircuitInboxImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/DRXDecoder.h"
#include "online/CircuitInboxMessageExtractor.h"
#include "tests/support/GameClientRig.h"
#include "tests/support/OnlineRecords.h"

namespace {

using test::Bytes;
using test::Latin1;

// Decodes the Latin-1 element as one object and lets the extractor build the message. A null
// result, as for message type 5, becomes an empty pointer; otherwise the caller owns the message.
std::unique_ptr<CircuitInboxMessage> Make(const std::string& element) {
    DRXDecoder decoder;
    decoder.Decode(Latin1(element), DRXDecoder::kObject);
    return std::unique_ptr<CircuitInboxMessage>(CircuitInboxMessageExtractor::Extract(decoder));
}

// "coop m1 R song 12 pack -1 Hit/Band total 5000 fans 30 | 2:Bea/f1/F/5000": the kind, id,
// state, song, then every slot that holds a player (name/id/friend/score).
std::string Describe(const CircuitInboxMessage* m) {
    // A null message prints as "none" so a case can expect a rejected element.
    if (m == nullptr) {
        return "none";
    }
    // Any type other than a co-op result is read as an invitation.
    const bool coop = m->GetType() == CircuitInboxMessage::kResultCoop;
    const auto* result = coop ? static_cast<const CircuitInboxResultCoopMessage*>(m) : nullptr;
    const auto* invite = coop ? nullptr : static_cast<const CircuitInboxInviteMessage*>(m);
    std::string text = coop ? "coop " : "invite ";
    // State 0 prints as R and every other state as N.
    text += Bytes(m->GetMsgId()) + (m->GetMsgState() == 0 ? " R" : " N");
    text += " song " + std::to_string(m->GetSongId());
    text += " pack " + std::to_string(m->GetSongPackSellId());
    text += " " + Bytes(m->GetSongTitle()) + "/" + Bytes(m->GetSongBandName());
    if (coop) {
        text += " total " + std::to_string(result->GetTotalScore()) + " fans " +
                std::to_string(result->GetTotalFansGained());
    } else {
        text +=
            " by " + Bytes(invite->GetPartyCreatorName()) + " party " + Bytes(invite->GetPartyId());
    }
    text += " |";
    // All four slots are walked. A slot with no id, no name and, for a co-op result, a score of -1
    // counts as empty and is left out.
    for (int slot = 0; slot < 4; ++slot) {
        if (m->GetPlayerId(slot).IsEmpty() && m->GetPlayerName(slot).IsEmpty() &&
            (!coop || result->GetPlayerScore(slot) == -1)) {
            continue;
        }
        text += " " + std::to_string(slot) + ":" + Bytes(m->GetPlayerName(slot)) + "/" +
                Bytes(m->GetPlayerId(slot)) + (m->IsPlayerFriend(slot) ? "/F" : "/-");
        if (coop) {
            text += "/" + std::to_string(result->GetPlayerScore(slot));
        }
    }
    return text;
}

TEST(CircuitInboxMessage, ElementsOfTheInboxReply) {
    test::TestSocial social; // friends f1 Bea and f2 Cid; the player is "me", named Ann
    // Names come from the test social network for friends and the player, while an unknown id like
    // zz keeps an empty name and is not a friend. When a result's state, an instrument or its
    // players are rejected, the song id stays -1 and no slot is kept. Fields read before the
    // failure remain. An invitation listing more than four ids keeps the first four and stays
    // valid.
    const struct {
        const char* name;
        std::string element;
        std::string message;
    } cases[] = {
        {"a friend's co-op result on drums", "1~m1~R~d1~Hit#Band~-1~12~5000~30~1~x~f1~2~5000",
         "coop m1 R song 12 pack -1 Hit/Band total 5000 fans 30 | 2:Bea/f1/F/5000"},
        {"a state other than N and R", "1~m2~X~d1~Hit#Band~-1~12~5000~30~1~x~f1~2~5000",
         "coop m2 N song -1 pack -1 / total -1 fans -1 |"},
        {"instrument 4", "1~m3~N~d~Hit#Band~7~12~100~3~1~x~f1~4~10",
         "coop m3 N song -1 pack 7 Hit/Band total 100 fans 3 |"},
        {"two players on one instrument", "1~m4~N~d~Hit#Band~7~12~100~3~2~x~f1~2~10~x~f2~2~20",
         "coop m4 N song -1 pack 7 Hit/Band total 100 fans 3 | 2:Bea/f1/F/10"},
        {"the player and a stranger", "1~m5~N~d~Hit#Band~-1~12~900~9~2~x~me~0~500~x~zz~3~400",
         "coop m5 N song 12 pack -1 Hit/Band total 900 fans 9 | 0:Ann/me/F/500 3:/zz/-/400"},
        {"no players", "1~m6~N~d~Hit#Band~-1~12~900~9~0",
         "coop m6 N song -1 pack -1 Hit/Band total 900 fans 9 |"},
        {"cut before the player count", "1~m7~N~d~Hit#Band~-1~12",
         "coop m7 N song -1 pack -1 Hit/Band total 0 fans 0 |"},
        {"an invitation from a friend with three ids, the player's among them",
         "0~i1~N~d~Hit#Band~-1~5~f2~p9~3~f1~me~zz",
         "invite i1 N song 5 pack -1 Hit/Band by Cid party p9 | 0:Bea/f1/F 1:Ann/me/F 2:/zz/-"},
        {"an invitation listing six ids fills four slots",
         "0~i2~R~d~Hit#Band~3~5~f2~p9~6~a~b~c~d~e~f",
         "invite i2 R song 5 pack 3 Hit/Band by Cid party p9 | 0:/a/- 1:/b/- 2:/c/- 3:/d/-"},
        {"an invitation without players", "0~i3~N~d~Hit#Band~-1~5~zz~p9~0",
         "invite i3 N song -1 pack -1 Hit/Band by  party p9 |"},
        {"song 200 as sent", "0~i4~N~d~Hit#Band~-1~200~f1~p1~1~f1",
         "invite i4 N song 200 pack -1 Hit/Band by Bea party p1 | 0:Bea/f1/F"},
        {"song 200 as a signed byte", "0~i5~N~d~Hit#Band~-1~-56~f1~p1~1~f1",
         "invite i5 N song 200 pack -1 Hit/Band by Bea party p1 | 0:Bea/f1/F"},
        {"song 255", "0~i6~N~d~Hit#Band~-1~255~f1~p1~1~f1",
         "invite i6 N song 255 pack -1 Hit/Band by Bea party p1 | 0:Bea/f1/F"},
        {"song -1", "0~i7~N~d~Hit#Band~-1~-1~f1~p1~1~f1",
         "invite i7 N song -1 pack -1 Hit/Band by Bea party p1 | 0:Bea/f1/F"},
        {"song 256", "0~i8~N~d~Hit#Band~-1~256~f1~p1~1~f1",
         "invite i8 N song -1 pack -1 Hit/Band by Bea party p1 | 0:Bea/f1/F"},
        {"song -129", "0~i9~N~d~Hit#Band~-1~-129~f1~p1~1~f1",
         "invite i9 N song -1 pack -1 Hit/Band by Bea party p1 | 0:Bea/f1/F"},
        {"message type 5", "5~m9~N~d~Hit#Band~-1~12", "none"},
    };
    // The song id is taken as a byte in either form. So 200 and -56 name the same byte and both
    // give 200, and 255 passes. But 256 and -129 fit neither form and give -1.
    for (const auto& c : cases) {
        const auto message = Make(c.element);
        EXPECT_EQ(Describe(message.get()), c.message) << c.name;
    }
}

// State text must be an exact capital: lowercase r is refused and leaves the state unchanged.
// OnRead marks the message read. A slot outside 0 to 3 gives an empty name and no friend.
TEST(CircuitInboxMessage, StateTextsAndReading) {
    const auto message = Make("0~i1~N~d~Hit#Band~-1~5~f2~p9~1~f1");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetMsgState(), CircuitInboxMessage::kNew);
    EXPECT_FALSE(message->SetStateFromString(Latin1("r")));
    EXPECT_EQ(message->GetMsgState(), CircuitInboxMessage::kNew);
    EXPECT_TRUE(message->SetStateFromString(Latin1("R")));
    EXPECT_EQ(message->GetMsgState(), CircuitInboxMessage::kRead);
    EXPECT_TRUE(message->SetStateFromString(Latin1("N")));
    message->OnRead();
    EXPECT_EQ(message->GetMsgState(), CircuitInboxMessage::kRead);
    EXPECT_EQ(Bytes(message->GetPlayerName(-1)), "");
    EXPECT_FALSE(message->IsPlayerFriend(4));
}

// Three invitations and a co-op result, received in that order.
class InboxTest : public ::testing::Test {
protected:
    // Receives three invitations and one co-op result, so each test starts with both lists filled
    // in a known order.
    void SetUp() override {
        for (const char* id : {"i1", "i2", "i3"}) {
            Receive("0~" + std::string(id) + "~N~d~Hit#Band~-1~5~f2~p9~1~f1");
        }
        Receive("1~r1~N~d~Hit#Band~-1~12~900~9~1~x~f1~2~500");
    }
    // Releases the new message to the inbox and returns the raw pointer so a test can still refer
    // to it.
    CircuitInboxMessage* Receive(const std::string& element) {
        CircuitInboxMessage* message = Make(element).release();
        mRecords.inbox.Receive(message);
        return message;
    }
    // Joins the ids in list order, each followed by a space, so one expectation checks order as
    // well as content.
    std::string Invites() const {
        std::string ids;
        for (int i = 0; i < Inbox().GetInviteMsgCount(); ++i) {
            ids += Bytes(Inbox().GetInviteMessage(i)->GetMsgId()) + " ";
        }
        return ids;
    }
    std::string Trash() const {
        std::string ids;
        for (int i = 0; i < Inbox().GetTrashCount(); ++i) {
            ids += Bytes(Inbox().GetTrashMessage(i)->GetMsgId()) + " ";
        }
        return ids;
    }
    // The records own the inbox; these accessors are shorthand for it.
    CircuitInboxImpl& Inbox() { return mRecords.inbox; }
    const CircuitInboxImpl& Inbox() const { return mRecords.inbox; }

    test::OnlineRecords mRecords;
};

// Get returns the same inbox the records hold, and an index outside a list gives null rather than
// failing.
TEST_F(InboxTest, ListsAndTrash) {
    EXPECT_EQ(CircuitInboxImpl::Get(), &Inbox());
    EXPECT_EQ(Inbox().GetInviteMsgCount(), 3);
    EXPECT_EQ(Inbox().GetResultsMsgCount(), 1);
    EXPECT_EQ(Inbox().GetTotalMsgCount(), 4);
    EXPECT_TRUE(Inbox().IsAnyResultCoopSucess());
    EXPECT_TRUE(Inbox().IsTrashBinEmpty());
    EXPECT_EQ(Inbox().GetInviteMessage(3), nullptr);
    EXPECT_EQ(Inbox().GetResultsMessage(-1), nullptr);

    // The middle invitation to the trash: the others keep their order.
    CircuitInboxMessage* middle = Inbox().GetInviteMessage(1);
    // Trash takes the message out of its list and appends it to the trash.
    Inbox().Trash(middle);
    EXPECT_EQ(Invites(), "i1 i3 ");
    EXPECT_EQ(Trash(), "i2 ");
    // Trashed again: nothing more (it would be deleted twice).
    Inbox().Trash(middle);
    EXPECT_EQ(Trash(), "i2 ");
    EXPECT_EQ(Invites(), "i1 i3 ");

    // A message that is in no list only joins the trash.
    Inbox().Trash(Make("0~x1~N~d~Hit#Band~-1~5~f2~p9~1~f1").release());
    // A null pointer is ignored and adds nothing to the trash.
    Inbox().Trash(nullptr);
    EXPECT_EQ(Trash(), "i2 x1 ");
    Inbox().Trash(Inbox().GetResultsMessage(0));
    // With the only co-op result gone from its list, this check turns false.
    EXPECT_FALSE(Inbox().IsAnyResultCoopSucess());
    EXPECT_EQ(Trash(), "i2 x1 r1 ");

    // The next inbox reply empties the lists, never the trash.
    Inbox().DeleteAll();
    EXPECT_EQ(Inbox().GetTotalMsgCount(), 0);
    EXPECT_EQ(Trash(), "i2 x1 r1 ");
    // Receiving null is ignored as well.
    Inbox().Receive(nullptr);
    EXPECT_EQ(Inbox().GetTotalMsgCount(), 0);
}

// The trash order sets the ids: i3, r1, i1 follow the calls, and the repeated i3 is not sent
// twice.
TEST_F(InboxTest, EmptyTrashSendsOneDeleteWithTheIdsInTrashOrder) {
    test::FakeGameServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    test::GameClientRig rig(server);
    ASSERT_TRUE(rig.ReadThreadStarted());
    // This account id becomes the first parameter of the delete request.
    mRecords.profile.SetAccountId(Latin1("42"));

    // Nothing to delete: nothing is sent.
    Inbox().EmptyTrash();
    EXPECT_FALSE(rig.client->IsPending());

    Inbox().Trash(Inbox().GetInviteMessage(2));
    Inbox().Trash(Inbox().GetResultsMessage(0));
    Inbox().Trash(Inbox().GetInviteMessage(0));
    Inbox().Trash(Inbox().GetTrashMessage(0)); // i3 again
    Inbox().EmptyTrash();
    EXPECT_TRUE(Inbox().IsTrashBinEmpty()) << "deleted without waiting for the answer";
    EXPECT_EQ(Invites(), "i2 ");
    // The request is sent asynchronously, so the rig ticks until two commands have run before the
    // server's calls are inspected.
    ASSERT_TRUE(rig.TickUntilCommands(2));
    ASSERT_EQ(server.CallCount(), 1u);
    EXPECT_EQ(server.Calls()[0].method, "deleteMsg");
    // A single deleteMsg call carries the account id, then the string-typed id list in trash
    // order.
    EXPECT_EQ(server.Calls()[0].params, "42|STRING, i3, r1, i1");
    EXPECT_EQ(server.Calls()[0].problem, "");
    EXPECT_EQ(rig.Commands(), (std::vector<int32_t>{196, 197}));
}

} // namespace
