// The online menus in the whole game against a fake game server: play live, the co-op set-up
// and the leaderboards (choice menu and boards). Every screen is kept as a PNG artefact.

#include "OnlineWorld.h"

#include <string>

#include "game/DeviceServices.h"
#include "game/LeaderboardResult.h"
#include "game/PackageEntries.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/online/CoopSetupMenu.h"
#include "menus/online/LeaderboardMenu.h"
#include "menus/online/LeaderboardSelection.h"
#include "menus/online/LeaderboardSelectionMenu.h"
#include "menus/online/PlayLiveMenu.h"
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
std::u16string MenuText(int n) {
    return Units(Utilities::GetMenuString(n));
}

class OnlineScreensTest : public OnlineWorld {
protected:
    const String* ActivePopupText() const {
        const Popup* popup = PopupManager::Get()->GetActivePopup();
        return popup != nullptr ? popup->GetMessage() : nullptr;
    }
    // Opens the leaderboard choice and asks for the fans ranking; the social manager names
    // its players, has the names filtered and opens the board.
    LeaderboardMenu* OpenFansBoard(const std::string& reply) {
        server.Answer("getSocialFansRanking", reply);
        auto* choice = Open<LeaderboardSelectionMenu>(C::cmdGotoLeaderboardSelectionMenu, 36);
        EXPECT_NE(nullptr, choice);
        if (choice == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(0, LeaderboardResult::Get()->leaders.GetCount())
            << "every visit starts a fresh ranking";
        choice->OnCommand(C::cmdNetworkRequestLeaderboardOnlineFans);
        EXPECT_TRUE(RunUntilActiveOnline(35)) << "the board";
        Ticks(40);
        return dynamic_cast<LeaderboardMenu*>(Current());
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
    // The social network names three of the four players; the game server's filter refuses
    // one of those names.
    Social().SetUserName("901", "Alpha");
    Social().SetUserName("902", "Bravo");
    Social().SetUserName("903", "Charlie");
    world.RefuseName("Bravo");
    const size_t calls = server.CallCount();
    LeaderboardMenu* board = OpenFansBoard(
        test::DRXValues()
            .Str("10")
            .Int(500)
            .Int(1000)
            .Array("STRING", {"901~9000~998", "902~8000~999", "903~7000~1000", "904~6000~1001"})
            .Text());
    ASSERT_NE(nullptr, board);
    const std::vector<std::string> methods = Methods();
    EXPECT_EQ((std::vector<std::string>{"getSocialFansRanking", "filterNames"}),
              std::vector<std::string>(methods.begin() + static_cast<long>(calls), methods.end()));
    const std::vector<test::SocialCall> named = SocialCalls("users.getInfo");
    ASSERT_FALSE(named.empty());
    EXPECT_EQ("901,902,903,904", named.back().params.at("uids"));
    EXPECT_EQ("", named.back().problem) << "signed with the configured secret";
    EXPECT_EQ(0, LeaderboardResult::Get()->leaders.GetCount()) << "the rows copied what they show";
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

// A board of as many rows as it holds is built a few milliseconds a tick, with the screen
// frozen until it stands: every row in its place, the last one at the bottom of the 16-bit
// positions, and the screen taking input again.
TEST_F(OnlineScreensTest, ABoardOfAsManyRowsAsItHoldsStandsWhole) {
    constexpr int32_t kRows = LeaderboardResult::kMaxLeaders;
    std::vector<std::string> rows;
    for (int32_t i = 0; i < kRows; ++i) {
        rows.push_back(std::to_string(5000 + i) + "~" + std::to_string(90000 - i) + "~" +
                       std::to_string(i + 1));
    }
    LeaderboardMenu* board =
        OpenFansBoard(test::DRXValues().Str("10").Int(500).Int(9).Array("STRING", rows).Text());
    ASSERT_NE(nullptr, board);
    for (int i = 0; i < 2000 && board->IsBuildingRows(); ++i) {
        Tick();
    }
    ASSERT_FALSE(board->IsBuildingRows());
    EXPECT_FALSE(board->GetView()->IsPassThrough()) << "the screen takes input again";
    Scroller* players = board->GetBoardScroller(LeaderboardMenu::kPlayersBoard);
    ASSERT_EQ(kRows, players->GetNumElements());
    for (const int32_t i : {0, 1, kRows / 2, kRows - 1}) {
        const LeaderboardSelection* row = board->GetRow(LeaderboardMenu::kPlayersBoard, i);
        ASSERT_NE(nullptr, row) << i;
        EXPECT_EQ(i * LeaderboardSelection::kHeight, row->GetTop()) << i;
        EXPECT_EQ(i + 1, row->GetRank()) << i;
    }
    EXPECT_GT(players->GetVerticalTotalScrollingSize(), 0) << "the rows' extent fits 16 bits";
}

// Names travel to the filter in UTF-8 and come back one byte a character: names with accents
// pass as they were sent and show whole; a name the filter refuses does not.
TEST_F(OnlineScreensTest, NamesWithAccentsPassTheFilterAndShowWhole) {
    Social().SetUserName("901", "Jürgen Kowalczyk");
    Social().SetUserName("902", "Zoë Bérénger");
    Social().SetUserName("903", "Dirtbag Dave");
    world.RefuseName("Dirtbag Dave");
    LeaderboardMenu* board =
        OpenFansBoard(test::DRXValues()
                          .Str("10")
                          .Int(500)
                          .Int(9)
                          .Array("STRING", {"901~9000~1", "902~8000~2", "903~7000~3"})
                          .Text());
    ASSERT_NE(nullptr, board);
    const std::u16string names[] = {u"Jürgen Kowalczyk", u"Zoë Bérénger", MenuText(3)};
    for (int i = 0; i < 3; ++i) {
        LeaderboardSelection* row = board->GetRow(LeaderboardMenu::kPlayersBoard, i);
        ASSERT_NE(nullptr, row) << i;
        EXPECT_EQ(names[i], Units(&row->GetShownName())) << i;
    }
}

// The wall-post button's label stands on the button's panel: the accent at the button's end
// starts clear of its last letter.
TEST_F(OnlineScreensTest, TheWallPostLabelEndsOnThePanelBeforeTheAccent) {
    LeaderboardMenu* board = OpenFansBoard(
        test::DRXValues().Str("10").Int(500).Int(7).Array("STRING", {"901~9000~1"}).Text());
    ASSERT_NE(nullptr, board);
    auto* button = PackageEntries::As<Selection>(board->GetPackage(), 15);
    auto* label = PackageEntries::As<Text>(board->GetPackage(), 18);
    ASSERT_NE(nullptr, button);
    ASSERT_NE(nullptr, label);
    ASSERT_TRUE(button->IsVisible());
    const int width = label->GetLineWidth(0);
    ASSERT_GT(width, 0);
    const auto accent = [](const test::GLContext::Rgba& p) {
        return p.r > 200 && p.g > 130 && p.g < 220 && p.b < 100;
    };
    Render(0, 0);
    const auto pixel = [this](int x, int y) {
        return presenter.frame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
    };
    const int middle = button->GetAbsoluteTop() + button->GetHeight() / 2;
    EXPECT_TRUE(accent(pixel(button->GetAbsoluteLeft() + button->GetWidth() - 4, middle)))
        << "the accent at the button's end";
    // The label's line and two pixels after it.
    const int left = label->GetAbsoluteLeft();
    const int top = label->GetAbsoluteTop();
    for (int y = top; y < top + label->GetLineHeight(); ++y) {
        for (int x = left; x < left + width + 2; ++x) {
            ASSERT_FALSE(accent(pixel(x, y)))
                << "the accent under the label at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(OnlineScreensTest, AnEmptyBoardSaysSoAndHidesTheWallPostButton) {
    LeaderboardMenu* board =
        OpenFansBoard(test::DRXValues().Str("10").Int(0).Int(0).Array("STRING", {}).Text());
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
        test::DRXValues().Str("10").Int(500).Int(7).Array("STRING", {"901~9000~1"}).Text());
    ASSERT_NE(nullptr, board);
    // A new login: the friends list is not downloaded yet. The social network holds four
    // friends, three of whom play.
    LogInAgain();
    Social().SetFriends({{"11", "Ann", "", ""},
                         {"12", "Bob", "", ""},
                         {"13", "Cid", "", ""},
                         {"14", "Dee", "", ""}});
    world.AddAccount("11", "acc1", 0);
    world.AddAccount("12", "acc2", 0);
    world.AddAccount("13", "acc3", 0);
    server.Answer("getFriendsSocialFansRanking",
                  test::DRXValues()
                      .Str("10")
                      .Int(500)
                      .Int(7)
                      .Array("STRING", {"11~900~1", "12~500~2", "13~100~3", "99~50~4"})
                      .Text());
    const size_t calls = server.CallCount();
    const size_t queries = SocialCalls("fql.query").size();
    ASSERT_EQ(nullptr, FacebookManagerImpl::Get()->GetFriendsManager());
    EXPECT_EQ(1, board->OnCommand(C::cmdSortList));
    EXPECT_NE(nullptr, FacebookManagerImpl::Get()->GetFriendsManager()) << "friends asked for";
    EXPECT_FALSE(FacebookManager::Get()->IsFriendsListLoaded());
    EXPECT_EQ(calls, server.CallCount()) << "no ranking before the friends";
    EXPECT_EQ(LeaderboardMenu::kPlayersBoard, board->GetCurrentBoard());

    // The friends arrive and are looked up; the screen is told (250) and asks for their
    // ranking.
    ASSERT_TRUE(RunUntilCalls(calls + 2));
    ASSERT_EQ(queries + 1, SocialCalls("fql.query").size());
    EXPECT_EQ("", SocialCalls("fql.query").back().problem) << "signed with the configured secret";
    const std::vector<std::string> methods = Methods();
    EXPECT_EQ((std::vector<std::string>{"lookupFriends", "getFriendsSocialFansRanking"}),
              std::vector<std::string>(methods.begin() + static_cast<long>(calls), methods.end()));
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
    const Row rows[] = {
        {u"1", u"Ann"}, {u"2", u"Bob"}, {u"3", u"Me"}, {u"4", u"Cid"}, {u"5", MenuText(3)}};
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
    EXPECT_EQ(queries + 1, SocialCalls("fql.query").size());
}

} // namespace
