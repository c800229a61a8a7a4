// The inbox list in the whole game against a fake game server: opened by the play-live
// menu's inbox request, its two categories, delete all, the empty inbox and a message whose
// inbox entry is gone before its players' names arrive. Screens kept as artefacts.

#include "OnlineWorld.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "game/Utilities.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PromptPopup.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "menus/online/MessageInvite.h"
#include "menus/online/MessageListMenu.h"
#include "menus/online/MessageListSelection.h"
#include "menus/online/PlayLiveMenu.h"
#include "online/CircuitInboxImpl.h"
#include "online/NetworkProfileImpl.h"

namespace {

using namespace onlineworld;

// Copies exactly GetLength code units from GetData, so no terminator is needed; a null String
// gives an empty string, so a missing caption fails the comparison instead of crashing.
std::u16string Units(const String* s) {
    return s != nullptr ? std::u16string(s->GetData(), static_cast<size_t>(s->GetLength()))
                        : std::u16string();
}

class MessageListTest : public OnlineWorld {
protected:
    // The scene id the inbox list runs under: tests wait for it, then cast the current scene to
    // MessageListMenu.
    static constexpr int32_t kMessageList = 33;

    // Fills account acc0 on the fake server with two co-op results (r1, r2, titled "Result r1" and
    // "Result r2") and two invitations (i1, i2, created by fb1 with players fb1 and fb2, parties
    // p-i1 and p-i2), in that order.
    void AddMessages() {
        for (const char* id : {"r1", "r2"}) {
            test::FakeGameWorld::Message m;
            m.id = id;
            m.title = std::string("Result ") + id;
            m.results = {"fb1:0:100"};
            world.AddCoopResult("acc0", m);
        }
        for (const char* id : {"i1", "i2"}) {
            test::FakeGameWorld::Message m;
            m.id = id;
            m.creator = "fb1";
            m.partyId = std::string("p-") + id;
            m.players = {"fb1", "fb2"};
            world.AddInvitation("acc0", m);
        }
    }
    // The play-live menu asks for the inbox; its reply opens the list.
    MessageListMenu* OpenList() {
        // The play-live menu is opened under scene id 32; the delete-all test later waits for that
        // same id to come back.
        auto* live = Open<PlayLiveMenu>(C::cmdGotoPlayLiveMenu, 32);
        EXPECT_NE(nullptr, live);
        // EXPECT only records the failure, so return null here and let each caller's ASSERT stop
        // the test.
        if (live == nullptr) {
            return nullptr;
        }
        // Taking the call count before the command lets RunUntilCalls wait for exactly the one
        // inbox request it sends.
        const size_t before = server.CallCount();
        live->OnCommand(C::cmdNetworkRequestInboxGetMessages);
        EXPECT_TRUE(RunUntilCalls(before + 1));
        EXPECT_TRUE(RunUntilActive(kMessageList));
        // The ticks let the list finish appearing; the cast gives null if another kind of scene is
        // current.
        Ticks(40);
        return dynamic_cast<MessageListMenu*>(Current());
    }
    const Popup* ActivePopup() const { return PopupManager::Get()->GetActivePopup(); }
};

TEST_F(MessageListTest, CategoriesShowTheirRowsAndDeleteAllSendsResultsFirst) {
    AddMessages();
    MessageListMenu* list = OpenList();
    ASSERT_NE(nullptr, list);
    Screenshot("online-message-list-results");
    Scroller* results = list->GetScrollerFromIndex(MessageListMenu::kResults);
    Scroller* invitations = list->GetScrollerFromIndex(MessageListMenu::kInvitations);
    // Both scrollers are filled when the list opens, whichever category shows; the results
    // category is shown first.
    ASSERT_EQ(2, results->GetNumElements());
    ASSERT_EQ(2, invitations->GetNumElements());
    EXPECT_TRUE(results->IsVisible());
    EXPECT_FALSE(invitations->IsVisible());
    auto* first = dynamic_cast<MessageListSelection*>(results->GetElementAt(0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(C::cmdGotoMessageResults, CommandIds::FromSelection(*first));
    // Frame 0 of the read icon marks an unread message.
    EXPECT_EQ(0, first->GetIcon().GetCurrentFrame()) << "unread";
    EXPECT_EQ(u"Result r1", Units(first->GetTopLeftText().GetCaption()));
    auto* invitation = dynamic_cast<MessageListSelection*>(invitations->GetElementAt(1));
    ASSERT_NE(nullptr, invitation);
    EXPECT_EQ(C::cmdGotoMessageInvite, CommandIds::FromSelection(*invitation));

    // The category switch goes round.
    for (int32_t expected : {MessageListMenu::kInvitations, MessageListMenu::kResults,
                             MessageListMenu::kInvitations}) {
        // A return of 1 means the command was handled. Starting on results, three presses go to
        // invitations, results and invitations, so the screenshot after the loop shows the
        // invitations.
        EXPECT_EQ(1, list->OnCommand(C::cmdChangeMessageCategory));
        EXPECT_EQ(expected, list->GetCategory());
        EXPECT_EQ(expected == MessageListMenu::kInvitations, invitations->IsVisible());
        EXPECT_EQ(expected == MessageListMenu::kResults, results->IsVisible());
    }
    Screenshot("online-message-list-invitations");

    // Delete all asks first, then sends every result id before every invitation id.
    EXPECT_EQ(1, list->OnCommand(C::cmdDeleteMessagesConfirmationPopup));
    Ticks(30);
    EXPECT_NE(nullptr, dynamic_cast<const PromptPopup*>(ActivePopup()));
    // The prompt is hidden without answering, and the clear command is then issued directly.
    PopupManager::Get()->HidePopup();
    Ticks(30);
    const size_t before = server.CallCount();
    EXPECT_EQ(1, list->OnCommand(C::cmdMessageListMenuRequestClearMessages));
    ASSERT_TRUE(RunUntilCalls(before + 1));
    const test::GameServerCall call = server.Calls().back();
    EXPECT_EQ("deleteMsg", call.method);
    // Every id is looked for in the one deleteMsg request. A missing i2 stops the test. A missing
    // r1, r2 or i1 is npos, the largest size_t, so one of the order checks below fails. The checks
    // pass only for the order r1, r2, i1, i2.
    const size_t r1 = call.params.find("r1");
    const size_t r2 = call.params.find("r2");
    const size_t i1 = call.params.find("i1");
    const size_t i2 = call.params.find("i2");
    ASSERT_NE(std::string::npos, i2) << call.params;
    EXPECT_LT(r1, r2);
    EXPECT_LT(r2, i1);
    EXPECT_LT(i1, i2);
    // Clearing also empties the fake server's store for acc0.
    EXPECT_TRUE(world.MessageIds("acc0").empty());
    // The server's confirmation goes back.
    EXPECT_TRUE(RunUntilActive(32));
}

// The rows' three texts start at x 55, right of the read icon at x 8: as laid out and as
// drawn (no text pixel between the icon and x 55, the titles' pixels after it).
TEST_F(MessageListTest, RowTextsStartRightOfTheIcon) {
    // Rows are read from the results category, which the list opens on.
    AddMessages();
    MessageListMenu* list = OpenList();
    ASSERT_NE(nullptr, list);
    Scroller* results = list->GetScrollerFromIndex(MessageListMenu::kResults);
    ASSERT_EQ(2, results->GetNumElements());
    std::vector<int> tops;
    for (int i = 0; i < 2; ++i) {
        auto* row = dynamic_cast<MessageListSelection*>(results->GetElementAt(i));
        ASSERT_NE(nullptr, row);
        // Layout: the title ticker at (55, 4), the centre ticker at (55, 22), the bottom-left text
        // at (55, 40) and the icon at x 8.
        EXPECT_EQ(55, row->GetTopTickerViewport().GetLeft()) << i;
        EXPECT_EQ(4, row->GetTopTickerViewport().GetTop()) << i;
        EXPECT_EQ(55, row->GetCenterTickerViewport().GetLeft()) << i;
        EXPECT_EQ(22, row->GetCenterTickerViewport().GetTop()) << i;
        EXPECT_EQ(55, row->GetBottomLeftText().GetLeft()) << i;
        EXPECT_EQ(40, row->GetBottomLeftText().GetTop()) << i;
        EXPECT_EQ(8, row->GetIcon().GetLeft()) << i;
        // The title window's right edge must land on the shared kTextRight, so a left edge moved
        // by the icon does not make it overhang.
        EXPECT_EQ(ListMenuSelection::kTextRight,
                  row->GetTopTickerViewport().GetLeft() + row->GetTopTickerViewport().GetWidth())
            << "the title's window ends where other rows' do";
        // The rows' screen tops locate the pixels to scan once the frame is rendered.
        tops.push_back(row->GetAbsoluteTop());
    }
    Render(0, 0);
    // A pixel counts as drawn when the summed difference of its r, g and b from the pixel at x 316
    // on the same line is over 60; x 316 serves as the background for that line. The index assumes
    // a frame 320 pixels wide.
    const auto differs = [&](int x, int y) {
        const auto& p = presenter.frame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
        const auto& b = presenter.frame[static_cast<size_t>(y) * 320 + 316];
        return std::abs(p.r - b.r) + std::abs(p.g - b.g) + std::abs(p.b - b.b) > 60;
    };
    for (const int top : tops) {
        int before = 0;
        int after = 0;
        // Scans the 14 pixel lines from 4 to 17 below the row top, the band of the title ticker
        // laid out at top 4.
        for (int y = top + 4; y < top + 18; ++y) {
            // Between x 32 and 54, right of the icon and left of the texts, no pixel may differ;
            // between 55 and 109 the title must draw more than 10. A title drawn from x 50, for
            // example, would put pixels in the first span.
            for (int x = 32; x < 55; ++x) {
                before += differs(x, y) ? 1 : 0;
            }
            for (int x = 55; x < 110; ++x) {
                after += differs(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(0, before) << "row at " << top;
        EXPECT_GT(after, 10) << "row at " << top;
    }
}

// No messages are added, so the inbox reply comes back empty.
TEST_F(MessageListTest, AnEmptyInboxSaysSoAndDeletesNothing) {
    MessageListMenu* list = OpenList();
    ASSERT_NE(nullptr, list);
    Ticks(30);
    const Popup* popup = ActivePopup();
    ASSERT_NE(nullptr, popup);
    // The popup must show menu string 161.
    EXPECT_EQ(Units(Utilities::GetMenuString(161)), Units(popup->GetMessage()));
    const size_t before = server.CallCount();
    // Both the confirmation command and the clear command are issued; 60 ticks later the server
    // must still have received no new call.
    list->OnCommand(C::cmdDeleteMessagesConfirmationPopup);
    list->OnCommand(C::cmdMessageListMenuRequestClearMessages);
    Ticks(60);
    EXPECT_EQ(before, server.CallCount());
}

TEST_F(MessageListTest, AMessageGoneBeforeItsNamesArriveIsNotOpened) {
    AddMessages();
    MessageListMenu* list = OpenList();
    ASSERT_NE(nullptr, list);
    // Switches to invitations, since the list opens on results.
    list->OnCommand(C::cmdChangeMessageCategory);
    Scroller* invitations = list->GetScrollerFromIndex(MessageListMenu::kInvitations);
    Component* row = invitations->GetElementAt(1);
    ASSERT_NE(nullptr, row);
    // Its players are not friends: their names are asked for first.
    list->OnMsg(row, FrameworkMsg::kPushed, 1);
    EXPECT_EQ(1, list->OnCommand(C::cmdGotoMessageInvite));
    EXPECT_EQ(1, list->GetPendingIndex());
    // The inbox empties meanwhile; the names' arrival opens nothing.
    CircuitInboxImpl::Get()->DeleteAll();
    // Sends the names-arrived command by hand; the list must clear the pending index and stay on
    // scene 33 rather than open a missing message.
    list->OnCommand(C::cmdFacebookResponseInviteUsersInfoDownloaded);
    EXPECT_EQ(MessageListMenu::kNoPending, list->GetPendingIndex());
    Ticks(60);
    EXPECT_EQ(kMessageList, Current()->GetSceneId());
}

} // namespace

namespace {

TEST_F(MessageListTest, StrangersAreNamedBeforeTheMessageOpensAndFriendsAreNot) {
    // Friends 11 (Ann) and 12 (Bob); the fake social network also knows 17 as Gil and 18 as Hal,
    // who are not friends.
    DownloadFriends({{"11", "Ann", "acc1"}, {"12", "Bob", "acc2"}});
    Social().SetUserName("17", "Gil");
    Social().SetUserName("18", "Hal");
    // Two invitations: "friends" has only friends as players; "strangers" has the four players in
    // the order 11, 17, 12, 18.
    for (const auto& [id, players] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"friends", {"11", "12"}}, {"strangers", {"11", "17", "12", "18"}}}) {
        test::FakeGameWorld::Message m;
        m.id = id;
        m.creator = "11";
        m.partyId = "p";
        m.players = players;
        world.AddInvitation("acc0", m);
    }
    MessageListMenu* list = OpenList();
    ASSERT_NE(nullptr, list);
    list->OnCommand(C::cmdChangeMessageCategory);
    Scroller* invitations = list->GetScrollerFromIndex(MessageListMenu::kInvitations);
    ASSERT_EQ(2, invitations->GetNumElements());

    // Every player a friend: the message opens at once, read.
    const size_t lookups = SocialCalls("users.getInfo").size();
    list->OnMsg(invitations->GetElementAt(0), FrameworkMsg::kPushed, 1);
    list->OnCommand(C::cmdGotoMessageInvite);
    ASSERT_TRUE(RunUntilActive(9)) << "the invitation";
    EXPECT_EQ(lookups, SocialCalls("users.getInfo").size()) << "no name asked for";
    // Invite message 0 is "friends", which is marked read as soon as it opens.
    EXPECT_TRUE(NetworkProfileImpl::Get()->IsMsgRead(CircuitInboxImpl::Get()->GetInviteMessage(0)));
    Execute(C::cmdBack);
    ASSERT_TRUE(RunUntilActive(kMessageList));
    // The list is read again from the current scene, so the pointer held from before the
    // invitation screen is not reused.
    list = dynamic_cast<MessageListMenu*>(Current());
    ASSERT_NE(nullptr, list);

    // Strangers: their names are asked for (the friends' are known), then it opens.
    Scroller* rows = list->GetScrollerFromIndex(MessageListMenu::kInvitations);
    list->OnMsg(rows->GetElementAt(1), FrameworkMsg::kPushed, 1);
    list->OnCommand(C::cmdGotoMessageInvite);
    // Row 1 waits at pending index 1 while the strangers' names are requested.
    EXPECT_EQ(1, list->GetPendingIndex());
    ASSERT_TRUE(RunUntilActiveOnline(9));
    const std::vector<test::SocialCall> asked = SocialCalls("users.getInfo");
    ASSERT_EQ(lookups + 1, asked.size());
    // Only the strangers are looked up, in player order, as "17,18"; the friends' names come from
    // the friends list.
    EXPECT_EQ("17,18", asked.back().params.at("uids"));
    EXPECT_EQ("", asked.back().problem) << "signed with the configured secret";
    const CircuitInboxMessage* message = CircuitInboxImpl::Get()->GetInviteMessage(1);
    // Name slots follow the players' order: 11, 17, 12, 18 give Ann, Gil, Bob, Hal.
    for (const auto& [slot, name] : std::vector<std::pair<int, std::u16string>>{
             {0, u"Ann"}, {1, u"Gil"}, {2, u"Bob"}, {3, u"Hal"}}) {
        const String shown = message->GetPlayerName(slot);
        EXPECT_EQ(name, Units(&shown)) << slot;
    }
    EXPECT_TRUE(NetworkProfileImpl::Get()->IsMsgRead(message));
}

} // namespace

namespace {

// Who invites: a friend by the friends list's name; a stranger who plays in the party by the
// name the list downloaded for that player; anyone else, or a friend without a name, by the
// "unknown" text, never by an empty name.
TEST_F(MessageListTest, TheInvitationNamesItsCreatorFromTheMessage) {
    // Friend 15 has an empty name, which must be shown as the unknown text.
    DownloadFriends({{"11", "Ann", "acc1"}, {"15", "", "acc5"}});
    Social().SetUserName("17", "Gil");
    // Menu string 3 is the unknown text.
    const std::u16string unknown = Units(Utilities::GetMenuString(3));
    struct Case {
        const char* id;
        const char* creator;
        std::vector<std::string> players;
        std::u16string inList;   // the row, before the players' names are known
        std::u16string onScreen; // the invitation screen
    };
    // a: friend 11 is Ann everywhere. b: stranger 17 plays in the party, so the row shows unknown
    // until the names arrive and the screen shows Gil. c: 19 is neither a friend nor a player, so
    // it is unknown everywhere. d: friend 15 has no name, so it is unknown everywhere.
    const Case cases[] = {
        {"a", "11", {"11", "10"}, u"Ann", u"Ann"},
        {"b", "17", {"11", "17", "10"}, unknown, u"Gil"},
        {"c", "19", {"11", "10"}, unknown, unknown},
        {"d", "15", {"15", "10"}, unknown, unknown},
    };
    for (const Case& c : cases) {
        test::FakeGameWorld::Message m;
        m.id = c.id;
        m.creator = c.creator;
        m.partyId = "p";
        m.players = c.players;
        world.AddInvitation("acc0", m);
    }
    MessageListMenu* list = OpenList();
    ASSERT_NE(nullptr, list);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.creator);
        // The category switch toggles, so it is pressed only when the list is not already on
        // invitations.
        if (list->GetCategory() != MessageListMenu::kInvitations) {
            list->OnCommand(C::cmdChangeMessageCategory);
        }
        Scroller* rows = list->GetScrollerFromIndex(MessageListMenu::kInvitations);
        ASSERT_EQ(4, rows->GetNumElements());
        // Row i is case i because the invitations were added in case order.
        auto* row = dynamic_cast<MessageListSelection*>(rows->GetElementAt(i));
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.inList, Units(row->GetTopLeftText().GetCaption()));
        list->OnMsg(row, FrameworkMsg::kPushed, 1);
        list->OnCommand(C::cmdGotoMessageInvite);
        ASSERT_TRUE(RunUntilActiveOnline(9));
        Ticks(40);
        auto* screen = dynamic_cast<MessageInvite*>(Current());
        ASSERT_NE(nullptr, screen);
        const std::u16string text = Units(screen->GetInvitationText()->GetCaption());
        // The first line of the invitation and the second of the band (the fonts' tags are
        // taken out of the shown captions).
        EXPECT_EQ(0u, text.find(c.onScreen + u"\n"));
        const std::u16string band = Units(screen->GetBandText()->GetCaption());
        // The band's first line break must be the one just before the name, which makes the name
        // the band's second line.
        EXPECT_EQ(band.find(u"\n"), band.find(u"\n" + c.onScreen));
        if (i == 1) {
            Screenshot("online-message-invite-stranger");
        }
        // Going back recreates the list, so it is fetched again for the next case.
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(kMessageList));
        Ticks(40);
        list = dynamic_cast<MessageListMenu*>(Current());
        ASSERT_NE(nullptr, list);
    }
}

} // namespace
