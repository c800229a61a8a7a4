// The online menus in the whole game against a fake game server: play live, the co-op set-up
// and the leaderboards (choice menu and boards). Every screen is kept as a PNG artefact.

#include "OnlineWorld.h"

#include <string>

#include "game/DeviceServices.h"
#include "game/LeaderboardResult.h"
#include "game/PackageEntries.h"
#include "game/TWUtils.h"
#include "game/Popup.h"
#include "game/PopupManager.h"
#include "game/Utilities.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/CoopSetupMenu.h"
#include "menus/LeaderboardMenu.h"
#include "menus/LeaderboardSelection.h"
#include "menus/LeaderboardSelectionMenu.h"
#include "menus/PlayLiveMenu.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace {

using namespace onlineworld;

std::u16string Units(const String* s) {
    return s != nullptr ? std::u16string(s->GetData(), static_cast<size_t>(s->GetLength()))
                        : std::u16string();
}
std::u16string Caption(const Text* text) {
    return text != nullptr ? Units(text->GetCaption()) : u"<none>";
}
std::u16string MenuText(int n) { return Units(Utilities::GetMenuString(n)); }

class OnlineScreensTest : public OnlineWorld {
protected:
    const String* ActivePopupText() const {
        const Popup* popup = PopupManager::Get()->GetActivePopup();
        return popup != nullptr ? popup->GetMessage() : nullptr;
    }
    // Opens the leaderboard choice, asks for the fans ranking and, once the reply has filled
    // the store, opens the board as the social manager does after its name lookup.
    LeaderboardMenu* OpenFansBoard(const std::string& reply) {
        server.Answer("getSocialFansRanking", reply);
        auto* choice = Open<LeaderboardSelectionMenu>(C::cmdGotoLeaderboardSelectionMenu, 36);
        EXPECT_NE(nullptr, choice);
        if (choice == nullptr) {
            return nullptr;
        }
        const size_t before = server.CallCount();
        choice->OnCommand(C::cmdNetworkRequestLeaderboardOnlineFans);
        EXPECT_TRUE(RunUntilCalls(before + 1));
        return Board();
    }
    LeaderboardMenu* Board() {
        PopupManager::Get()->HidePopup();
        Ticks(30);
        return Open<LeaderboardMenu>(C::cmdGotoLeaderboardMenu, 35);
    }
};

// The device's badge number, installed for the scope of a test.
class Badge : public DeviceServices {
public:
    Badge() : mPrevious(DeviceServices::Install(this)) {}
    ~Badge() override { DeviceServices::Install(mPrevious); }
    int32_t GetIconBadgeNumber() override { return number; }
    int32_t number = 0;

private:
    DeviceServices* mPrevious;
};

TEST_F(OnlineScreensTest, PlayLiveShowsTheBadgeBesideMessagesAndAsksForTheInbox) {
    Badge badgeNumber;
    badgeNumber.number = 3;
    auto* menu = Open<PlayLiveMenu>(C::cmdGotoPlayLiveMenu, 32);
    ASSERT_NE(nullptr, menu);
    Viewport* badge = menu->GetBadgeViewport();
    ASSERT_NE(nullptr, badge);
    EXPECT_TRUE(badge->IsVisible());
    EXPECT_GT(badge->GetLeft(), PlayLiveMenu::kBadgeGap) << "right of the caption";
    Screenshot("online-play-live");
    // A badge change while shown redraws the number.
    badgeNumber.number = 0;
    EXPECT_EQ(1, menu->OnMsg(nullptr, FrameworkMsg::kPushNotification, 2));
    EXPECT_FALSE(badge->IsVisible());

    test::FakeGameWorld::Message invitation;
    invitation.id = "m1";
    invitation.creator = "fb1";
    invitation.partyId = "p1";
    invitation.songId = 5;
    invitation.players = {"fb1", "fb0"};
    world.AddInvitation("acc0", invitation);
    EXPECT_EQ(1, menu->OnCommand(C::cmdNetworkRequestInboxGetMessages));
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_EQ(std::vector<std::string>{"getMessagesSocial"}, Methods());
    EXPECT_EQ("acc0", server.Calls()[0].fields.size() > 5 ? server.Calls()[0].fields[5] : "");
}

TEST_F(OnlineScreensTest, CoopSetupStartsTheChosenSession) {
    auto* coop = Open<CoopSetupMenu>(C::cmdGotoCoopSetupMenu, 37);
    ASSERT_NE(nullptr, coop);
    EXPECT_EQ(TWTypes::kPrivateParty, coop->GetChosenSessionType());
    const auto* description = AsKind<Text>(coop->GetDescriptionScroller()->GetElementAt(0));
    EXPECT_EQ(MenuText(140), Caption(description)) << "the private party first";
    Screenshot("online-coop-setup");

    // Choosing the open jam shows its description and starts an open jam on the song list.
    auto* openJam = PackageEntries::As<Selection>(coop->GetPackage(), 10);
    ASSERT_NE(nullptr, openJam);
    coop->OnMsg(openJam, FrameworkMsg::kSelectedChanged, 1);
    EXPECT_EQ(TWTypes::kOpenJam, coop->GetChosenSessionType());
    EXPECT_EQ(MenuText(141), Caption(description));
    coop->OnCommand(C::cmdGotoCompleteSongListMenu);
    EXPECT_EQ(TWTypes::kOpenJam, TWFacade::Get()->GetCurrentSessionType());
    EXPECT_TRUE(RunUntilActive(29)) << "the song list";

    // With the private party chosen the friends list opens instead.
    Execute(C::cmdBack);
    coop = dynamic_cast<CoopSetupMenu*>(Open<BaseScene>(C::cmdGotoCoopSetupMenu, 37));
    ASSERT_NE(nullptr, coop);
    auto* privateParty = PackageEntries::As<Selection>(coop->GetPackage(), 9);
    coop->OnMsg(privateParty, FrameworkMsg::kSelectedChanged, 1);
    coop->OnCommand(C::cmdGotoCompleteSongListMenu);
    EXPECT_EQ(TWTypes::kPrivateParty, TWFacade::Get()->GetCurrentSessionType());
    EXPECT_TRUE(RunUntilActive(60)) << "the friends list";
}

TEST_F(OnlineScreensTest, TheFansBoardShowsRanksNamesAndTheWallPostButton) {
    const std::string reply = test::DRXValues()
                                  .Str("fb0")
                                  .Int(500)
                                  .Int(1000)
                                  .Array("STRING", {"fbA~9000~998", "fbB~8000~999",
                                                    "fbC~7000~1000", "fbD~6000~1001"})
                                  .Text();
    server.Answer("getSocialFansRanking", reply);
    auto* choice = Open<LeaderboardSelectionMenu>(C::cmdGotoLeaderboardSelectionMenu, 36);
    ASSERT_NE(nullptr, choice);
    LeaderboardResult* store = LeaderboardResult::Get();
    EXPECT_EQ(0, store->leaders.GetCount()) << "every visit starts a fresh ranking";
    choice->OnCommand(C::cmdNetworkRequestLeaderboardOnlineFans);
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_EQ(std::vector<std::string>{"getSocialFansRanking"}, Methods());
    ASSERT_EQ(4, store->leaders.GetCount());
    // The lookup named three of them; the filter let two through.
    store->SetLeaderUsername(0, String(u"Alpha"));
    store->ValidateLeader(0);
    store->SetLeaderUsername(1, String(u"Bravo"));
    store->SetLeaderUsername(2, String(u"Charlie"));
    store->ValidateLeader(2);
    LeaderboardMenu* board = Board();
    ASSERT_NE(nullptr, board);
    EXPECT_EQ(0, store->leaders.GetCount()) << "the rows copied what they show";
    Screenshot("online-leaderboard-fans");

    struct Row {
        const char16_t* rank;
        std::u16string name;
    };
    const Row rows[] = {{u"998", u"Alpha"},
                        {u"999", MenuText(3)}, // named but not validated
                        {u"-", u"Charlie"},
                        {u"-", MenuText(3)}};
    for (int i = 0; i < 4; ++i) {
        LeaderboardSelection* row = board->GetRow(LeaderboardMenu::kPlayersBoard, i);
        ASSERT_NE(nullptr, row) << i;
        EXPECT_EQ(rows[i].rank, Caption(&row->GetRankText())) << i;
        EXPECT_EQ(rows[i].name, Units(&row->GetShownName())) << i;
    }
    const String ownRank = TWUtils::GetScoreString(1000);
    EXPECT_EQ(Units(&ownRank), Caption(board->GetRankText())) << "the player's rank";
    auto* wallPost = PackageEntries::As<Selection>(board->GetPackage(), 15);
    ASSERT_NE(nullptr, wallPost);
    EXPECT_TRUE(wallPost->IsVisible());
    EXPECT_EQ(C::cmdFacebookRequestPostFansOnWall, CommandIds::FromSelection(*wallPost));
}

TEST_F(OnlineScreensTest, AnEmptyBoardSaysSoAndHidesTheWallPostButton) {
    LeaderboardMenu* board =
        OpenFansBoard(test::DRXValues().Str("fb0").Int(0).Int(0).Array("STRING", {}).Text());
    ASSERT_NE(nullptr, board);
    Ticks(30);
    EXPECT_EQ(MenuText(123), Units(ActivePopupText()));
    auto* wallPost = PackageEntries::As<Selection>(board->GetPackage(), 15);
    EXPECT_FALSE(wallPost->IsVisible());
}

} // namespace

namespace {

TEST_F(OnlineScreensTest, TheFirstSwitchFetchesFriendsThenTheirRankingWithTies) {
    LeaderboardMenu* board = OpenFansBoard(
        test::DRXValues().Str("fb0").Int(500).Int(7).Array("STRING", {"fbA~9000~1"}).Text());
    ASSERT_NE(nullptr, board);
    // The friends list is not downloaded yet.
    Social()->SetFriends({{u"fb1", u"Ann", u"acc1"}, {u"fb2", u"Bob", u"acc2"},
                          {u"fb3", u"Cid", u"acc3"}, {u"fb4", u"Dee", u""}});
    Social()->loaded = false;
    server.Answer("getFriendsSocialFansRanking",
                  test::DRXValues()
                      .Str("fb0")
                      .Int(500)
                      .Int(7)
                      .Array("STRING", {"fb1~900~1", "fb2~500~2", "fb3~100~3", "fbX~50~4"})
                      .Text());
    const size_t calls = server.CallCount();
    Social()->requests.clear();
    EXPECT_EQ(1, board->OnCommand(C::cmdSortList));
    EXPECT_EQ(std::vector<int32_t>{C::cmdFacebookRequestDownloadFriends}, Social()->requests);
    EXPECT_EQ(calls, server.CallCount()) << "no ranking before the friends";
    EXPECT_EQ(LeaderboardMenu::kPlayersBoard, board->GetCurrentBoard());

    // The friends arrive; the screen is told (250) and asks for their ranking.
    Social()->loaded = true;
    EXPECT_EQ(1, board->OnCommand(C::cmdNetworkRequestDownloadFriendsFromDX));
    ASSERT_TRUE(RunUntilCalls(calls + 1));
    const test::GameServerCall call = server.Calls().back();
    EXPECT_EQ("getFriendsSocialFansRanking", call.method);
    EXPECT_NE(std::string::npos, call.params.find("acc1")) << call.params;
    EXPECT_LT(call.params.find("acc1"), call.params.find("acc3"));
    Ticks(30);
    ASSERT_TRUE(board->IsFriendsBoardLoaded());
    EXPECT_EQ(LeaderboardMenu::kFriendsBoard, board->GetCurrentBoard());
    Screenshot("online-leaderboard-friends");

    // The player goes after the friend with the same score; names come from the friends
    // list, the player's own entry from the player's name, a stranger is unknown.
    struct Row {
        const char16_t* rank;
        std::u16string name;
    };
    const Row rows[] = {{u"1", u"Ann"}, {u"2", u"Bob"}, {u"3", u"Me"},
                        {u"4", u"Cid"}, {u"5", MenuText(3)}};
    for (int i = 0; i < 5; ++i) {
        LeaderboardSelection* row = board->GetRow(LeaderboardMenu::kFriendsBoard, i);
        ASSERT_NE(nullptr, row) << i;
        EXPECT_EQ(rows[i].rank, Caption(&row->GetRankText())) << i;
        EXPECT_EQ(rows[i].name, Units(&row->GetShownName())) << i;
    }
    EXPECT_EQ(u"3", Caption(board->GetRankText())) << "the rank follows the board";

    // Later switches only toggle.
    const size_t after = server.CallCount();
    board->OnCommand(C::cmdSortList);
    EXPECT_EQ(LeaderboardMenu::kPlayersBoard, board->GetCurrentBoard());
    EXPECT_EQ(u"7", Caption(board->GetRankText()));
    board->OnCommand(C::cmdSortList);
    EXPECT_EQ(LeaderboardMenu::kFriendsBoard, board->GetCurrentBoard());
    Ticks(30);
    EXPECT_EQ(after, server.CallCount());
    EXPECT_EQ(1u, Social()->requests.size());
}

} // namespace
