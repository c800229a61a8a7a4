// The inbox's message screens in the whole game against a fake game server: an invitation
// (accept, decline, a song the device does not have) and a co-op result (rows, fans line,
// options, replay). The inbox is filled by the real inbox request; screens kept as artefacts.

#include "OnlineWorld.h"

#include <string>

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PromptPopup.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/online/MessageInvite.h"
#include "menus/online/MessageResults.h"
#include "menus/online/MessageScreens.h"
#include "online/CircuitInboxImpl.h"
#include "online/DRXRequests.h"
#include "songs/InviteSession.h"
#include "songs/PrivatePartySession.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"

namespace {

using namespace onlineworld;

// Copies exactly GetLength code units from GetData; a null String gives an empty string, so a
// missing caption fails the comparison instead of crashing.
std::u16string Units(const String* s) {
    return s != nullptr ? std::u16string(s->GetData(), static_cast<size_t>(s->GetLength()))
                        : std::u16string();
}

class MessageScreensTest : public OnlineWorld {
protected:
    // The scene id the inbox list runs under after the inbox reply.
    static constexpr int32_t kMessageList = 33;

    // A song of the built-in catalogue.
    int32_t BuiltInSong() {
        // Makes sure the song list exists, then returns the first id from 0 to 255 that is in the
        // catalogue, or -1 if there is none.
        SongManager* songs = SongManager::Get();
        if (!songs->HasSongListBeenInitialized()) {
            songs->UpdateSongList();
        }
        for (int32_t id = 0; id < 256; ++id) {
            if (songs->IsSongInCatalogue(id)) {
                return id;
            }
        }
        return -1;
    }
    // Asks for the inbox as the play-live menu does and waits for the reply.
    CircuitInboxImpl* FetchInbox() {
        // Sends the inbox request for acc0 directly and waits until the server has received it.
        const size_t before = server.CallCount();
        InboxGetMessages::Send(String(u"acc0"));
        EXPECT_TRUE(RunUntilCalls(before + 1));
        // The reply opens the inbox list.
        EXPECT_TRUE(RunUntilActiveOnline(kMessageList));
        // Hides any popup the list showed on opening, so later checks of the active popup see only
        // popups raised by the message screens.
        PopupManager::Get()->HidePopup();
        Ticks(40);
        return CircuitInboxImpl::Get();
    }
    MessageInvite* OpenInvitation(CircuitInboxInviteMessage& message) {
        // Launches the screen straight from a message, so the list's lookup of players' names is
        // skipped and the names must already be set.
        MessageScreens::LaunchMessageInviteMenu(message);
        EXPECT_TRUE(RunUntilActive(MessageScreens::kInviteSceneId));
        Ticks(40);
        return dynamic_cast<MessageInvite*>(Current());
    }
    MessageResults* OpenResult(CircuitInboxResultCoopMessage& message) {
        MessageScreens::LaunchMessageResultsMenu(message);
        EXPECT_TRUE(RunUntilActive(MessageScreens::kResultsSceneId));
        Ticks(40);
        return dynamic_cast<MessageResults*>(Current());
    }
    const Popup* ActivePopup() const { return PopupManager::Get()->GetActivePopup(); }
    // An invitation from Cleo to party "party-" plus the id, with four players. A sell id of -1
    // means the song needs no pack.
    test::FakeGameWorld::Message Invitation(const std::string& id, int32_t song, int32_t sellId) {
        test::FakeGameWorld::Message m;
        m.id = id;
        m.creator = "Cleo";
        m.partyId = "party-" + id;
        m.songId = song;
        m.packSellId = sellId;
        m.players = {"fb1", "fb2", "fb3", "fb4"};
        m.title = "Harbour Lights";
        return m;
    }
};

TEST_F(MessageScreensTest, AcceptingAnInvitationLeadsToMusicianSelect) {
    const int32_t song = BuiltInSong();
    ASSERT_GE(song, 0);
    world.AddInvitation("acc0", Invitation("m1", song, -1));
    CircuitInboxImpl* inbox = FetchInbox();
    ASSERT_EQ(1, inbox->GetInviteMsgCount());
    CircuitInboxInviteMessage& message = *inbox->GetInviteMessage(0);
    // Names are set on slots 0 to 3 directly, so the screen needs no lookup.
    const char16_t* names[4] = {u"Gus", u"Bea", u"Dru", u"Viv"};
    for (int32_t i = 0; i < 4; ++i) {
        message.SetPlayerName(String(names[i]), i);
    }
    MessageInvite* screen = OpenInvitation(message);
    ASSERT_NE(nullptr, screen);
    Screenshot("online-message-invite");
    EXPECT_TRUE(screen->IsSongAvailable()) << "a built-in song without a pack";
    EXPECT_TRUE(screen->GetAcceptSelection()->IsEnabled());
    EXPECT_EQ(nullptr, ActivePopup()) << "no store popup";
    // The band: the creator, then guitar, bass and drums; the singer is not listed.
    const std::u16string band = Units(screen->GetBandText()->GetCaption());
    // After the band's first line come the names of slots 0 to 2; slot 3 (Viv) must not appear.
    EXPECT_NE(std::u16string::npos, band.find(u"\nGus\nBea\nDru")) << "band";
    EXPECT_EQ(std::u16string::npos, band.find(u"Viv"));
    // The band text starts 23 pixels below the bottom of the invitation text.
    EXPECT_EQ(screen->GetInvitationText()->GetTop() + screen->GetInvitationText()->GetHeight() + 23,
              screen->GetBandText()->GetTop());

    const size_t before = server.CallCount();
    screen->OnCommand(C::cmdAcceptGigInvitation);
    ASSERT_TRUE(RunUntilCalls(before + 1));
    // The fake server records each answer as the account, the message id, the party id and the
    // answer.
    EXPECT_EQ(std::vector<std::string>{"acc0 m1 party-m1 accept"}, world.InvitationAnswers());
    // Scene 30 is the musician select.
    ASSERT_TRUE(RunUntilActive(30)) << "musician select";
    auto* session = dynamic_cast<InviteSession*>(TWFacade::Get()->GetCurrentSession());
    ASSERT_NE(nullptr, session);
    // The started invite session carries the message's party creator name, its party id and its
    // message id.
    const String creator = message.GetPartyCreatorName();
    EXPECT_EQ(Units(&creator), Units(&session->GetPartyCreatorName()));
    EXPECT_EQ(u"party-m1", Units(&session->GetPartyId()));
    EXPECT_EQ(u"m1", Units(&session->GetInviteMessageId()));
}

TEST_F(MessageScreensTest, DecliningAnInvitationTrashesItAndGoesBack) {
    world.AddInvitation("acc0", Invitation("m2", BuiltInSong(), -1));
    CircuitInboxImpl* inbox = FetchInbox();
    ASSERT_EQ(1, inbox->GetInviteMsgCount());
    MessageInvite* screen = OpenInvitation(*inbox->GetInviteMessage(0));
    ASSERT_NE(nullptr, screen);
    // This only raises the confirmation prompt; the prompt is hidden and the decline command is
    // then issued directly.
    screen->OnCommand(C::cmdDeleteMessagePopup);
    Ticks(30);
    const auto* prompt = dynamic_cast<const PromptPopup*>(ActivePopup());
    ASSERT_NE(nullptr, prompt) << "asks first";
    PopupManager::Get()->HidePopup();
    Ticks(30);
    const size_t before = server.CallCount();
    screen->OnCommand(C::cmdDeclineGigInvitation);
    ASSERT_TRUE(RunUntilCalls(before + 1));
    EXPECT_EQ(std::vector<std::string>{"acc0 m2 party-m2 decline"}, world.InvitationAnswers());
    ASSERT_TRUE(RunUntilActive(kMessageList)) << "back";
    // Declining moves the message from the invitations into the trash.
    EXPECT_EQ(0, inbox->GetInviteMsgCount());
    EXPECT_EQ(1, inbox->GetTrashCount());
}

TEST_F(MessageScreensTest, AnInvitationForASongTheDeviceLacksIsNeverStarted) {
    // (song id, pack sell id): a song outside the catalogue, a pack the device does not have.
    const std::pair<int32_t, int32_t> cases[] = {{250, -1}, {BuiltInSong(), 4242}};
    for (const auto& [song, sellId] : cases) {
        SCOPED_TRACE(song);
        world.AddInvitation("acc0", Invitation("x" + std::to_string(song), song, sellId));
    }
    CircuitInboxImpl* inbox = FetchInbox();
    ASSERT_EQ(2, inbox->GetInviteMsgCount());
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        MessageInvite* screen = OpenInvitation(*inbox->GetInviteMessage(i));
        ASSERT_NE(nullptr, screen);
        EXPECT_FALSE(screen->IsSongAvailable());
        EXPECT_FALSE(screen->GetAcceptSelection()->IsEnabled());
        Ticks(30);
        // An unavailable song raises the store prompt when the screen opens.
        EXPECT_NE(nullptr, dynamic_cast<const PromptPopup*>(ActivePopup())) << "the store";
        if (i == 0) {
            Screenshot("online-message-invite-unavailable");
        }
        const size_t before = server.CallCount();
        // Neither the accept command nor the accept-reply command may send a request or leave the
        // screen.
        screen->OnCommand(C::cmdAcceptGigInvitation);
        screen->OnCommand(C::cmdMessageInviteMenuResponseInvitationReplyAccept);
        Ticks(60);
        EXPECT_EQ(before, server.CallCount()) << "no answer sent";
        EXPECT_EQ(MessageScreens::kInviteSceneId, Current()->GetSceneId()) << "nothing started";
        // The store popup is hidden before going back.
        PopupManager::Get()->HidePopup();
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(kMessageList));
    }
}

TEST_F(MessageScreensTest, ACoopResultStacksItsRowsAndReplaysWithTheBand) {
    test::FakeGameWorld::Message result;
    result.id = "r1";
    result.songId = BuiltInSong();
    result.totalScore = 123456;
    result.totalFans = 77;
    // Guitar and drums played; the drummer also sang under the same name.
    result.results = {"fb1:0:1000", "fb2:2:2000", "fb3:3:500"};
    world.AddCoopResult("acc0", result);
    CircuitInboxImpl* inbox = FetchInbox();
    ASSERT_EQ(1, inbox->GetResultsMsgCount());
    CircuitInboxResultCoopMessage& message = *inbox->GetResultsMessage(0);
    message.SetPlayerName(String(u"Gus"), 0);
    message.SetPlayerName(String(u"Dru"), 2);
    message.SetPlayerName(String(u"Dru"), 3);
    MessageResults* screen = OpenResult(message);
    ASSERT_NE(nullptr, screen);
    Screenshot("online-message-results");
    // Slot 1 is hidden and takes no space: the rows of slots 0, 2 and 3 sit at the first row top
    // and one and two steps below it.
    EXPECT_EQ(MessageResults::kFirstRowTop, screen->GetRowViewport(0)->GetTop());
    EXPECT_FALSE(screen->GetRowViewport(1)->IsVisible());
    EXPECT_EQ(MessageResults::kFirstRowTop + MessageResults::kRowStep,
              screen->GetRowViewport(2)->GetTop());
    EXPECT_EQ(MessageResults::kFirstRowTop + 2 * MessageResults::kRowStep,
              screen->GetRowViewport(3)->GetTop());
    const Viewport* last = screen->GetRowViewport(3);
    // The separator sits 5 pixels below the last row, and the first score's right edge is at x
    // 294.
    EXPECT_EQ(last->GetTop() + last->GetHeight() + 5, screen->GetSeparator()->GetTop());
    EXPECT_EQ(294, screen->GetScoreText(0)->GetLeft() + screen->GetScoreText(0)->GetWidth());
    const std::u16string fans = Units(screen->GetFansText()->GetCaption());
    EXPECT_NE(std::u16string::npos, fans.find(u"+77 ")) << "the first mark takes the number";

    // Others played: three options. The replay adds the player once per name.
    screen->OnCommand(C::cmdAddMessageResultsOptionsPopup);
    Ticks(30);
    const auto* prompt = dynamic_cast<const PromptPopup*>(ActivePopup());
    ASSERT_NE(nullptr, prompt);
    // Replay starts a private party with Gus and Dru; Dru, who has two slots, is added only once,
    // and the song list (scene 29) follows.
    screen->OnCommand(C::cmdGigReplay);
    auto* party = dynamic_cast<PrivatePartySession*>(TWFacade::Get()->GetCurrentSession());
    ASSERT_NE(nullptr, party);
    ASSERT_EQ(2, party->GetPlayerCount());
    EXPECT_EQ(u"Gus", Units(&party->GetPlayerName(0)));
    EXPECT_EQ(u"Dru", Units(&party->GetPlayerName(1)));
    EXPECT_TRUE(RunUntilActive(29)) << "the song list";
}

} // namespace
