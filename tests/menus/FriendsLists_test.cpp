// The friends lists in the whole game: paging at 0, 50 and 51 friends, the limit of three
// for a private party, the session's players ticked at the start, and tell-a-friend sending
// one notification with the ticked friends' ids in listed order, as the social server
// receives it. The friends arrive through the real download from the fake social server.
// Screens kept as artefacts.

#include "OnlineWorld.h"

#include <string>
#include <vector>

#include "game/Utilities.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/FacebookProfilePicture.h"
#include "game/widgets/Softkey.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "menus/online/FriendListSelection.h"
#include "menus/online/FriendsListMenu.h"
#include "menus/online/TellAFriendListMenu.h"
#include "online/FacebookFriendImpl.h"
#include "songs/PrivatePartySession.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"
#include "tests/support/JpegFixtures.h"

namespace {

using namespace onlineworld;

std::u16string Units(const String* s) {
    return s != nullptr ? std::u16string(s->GetData(), static_cast<size_t>(s->GetLength()))
                        : std::u16string();
}
std::u16string MenuText(int n) {
    return Units(Utilities::GetMenuString(n));
}

// `players` friends who play (ids "101".., accounts "acc1"...), then `others` who do not.
std::vector<Person> People(int players, int others) {
    std::vector<Person> people;
    for (int i = 1; i <= players + others; ++i) {
        const std::string n = std::to_string(i);
        people.push_back({"10" + n, "Friend " + n, i <= players ? "acc" + n : ""});
    }
    return people;
}

// A 50 by 50 JPEG of one colour.
std::string Picture(unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 50 * 50; ++i) {
        pixels.insert(pixels.end(), {r, g, b});
    }
    const test::JpegBytes bytes = test::CompressJpeg(50, 50, 3, pixels, false, 90);
    return std::string(bytes.begin(), bytes.end());
}

class FriendsListsTest : public OnlineWorld {
protected:
    template <class T> T* OpenList(int32_t command, int32_t sceneId) {
        auto* list = Open<T>(command, sceneId);
        Ticks(30);
        return list;
    }
    const Popup* ActivePopup() const { return PopupManager::Get()->GetActivePopup(); }
    bool SelectEnabled() const {
        const Softkey* key = Current()->GetSelectSoftkey();
        return key != nullptr && key->IsEnabled();
    }
    // Turns the page and lets its popup load it.
    void Page(FriendsListMenu* list, int32_t command) {
        list->OnCommand(command);
        Ticks(60);
    }
    void StartPrivateParty() { TWFacade::Get()->SetCurrentSession(TWTypes::kPrivateParty); }
};

TEST_F(FriendsListsTest, PagesOfFiftyWithTheirCaptionAndArrows) {
    StartPrivateParty();
    struct Case {
        int players;
        int pages;
        int rowsOnLastPage;
        std::u16string firstCaption;
        std::u16string lastCaption;
    };
    const Case cases[] = {
        {0, 1, 0, MenuText(84) + u"0", MenuText(84) + u"0"},
        {50, 1, 50, MenuText(84) + u"1-50", MenuText(84) + u"1-50"},
        {51, 2, 1, MenuText(84) + u"1-50", MenuText(84) + u"51-51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        DownloadFriends(People(c.players, 3));
        auto* list = OpenList<FriendsListMenu>(C::cmdGotoFriendsListMenu, 60);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.players, list->GetListedCount()) << "only friends who play";
        EXPECT_EQ(c.pages, list->GetPageCount());
        EXPECT_EQ(c.firstCaption, Units(list->GetPageCaption()->GetCaption()));
        EXPECT_FALSE(list->GetArrow(false)->IsVisible());
        EXPECT_EQ(c.pages > 1, list->GetArrow(true)->IsVisible());
        if (c.players == 0) {
            ASSERT_NE(nullptr, ActivePopup());
            EXPECT_EQ(MenuText(81), Units(ActivePopup()->GetMessage()));
            Screenshot("online-friends-empty");
            PopupManager::Get()->HidePopup();
            Ticks(30);
        } else {
            Screenshot("online-friends-" + std::to_string(c.players));
        }
        EXPECT_FALSE(SelectEnabled()) << "nobody ticked";
        Page(list, C::cmdNextPage);
        EXPECT_EQ(c.pages, list->GetCurrentPage());
        EXPECT_EQ(c.rowsOnLastPage, list->GetHeaderScroller()->GetNumElements());
        EXPECT_EQ(c.lastCaption, Units(list->GetPageCaption()->GetCaption()));
        EXPECT_EQ(c.pages > 1, list->GetArrow(false)->IsVisible());
        EXPECT_FALSE(list->GetArrow(true)->IsVisible());
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(kMainMenuSceneId));
    }
}

// Each page downloads its friends' pictures from the social server and shows them in its
// rows once they have all arrived; turning the page drops the last page's pictures, so one
// page of pictures is held at a time.
TEST_F(FriendsListsTest, EachPageShowsItsFriendsPicturesAndHoldsOnlyThose) {
    StartPrivateParty();
    const std::string red = Social().AddPicture("red.jpg", Picture(230, 20, 20));
    const std::string blue = Social().AddPicture("blue.jpg", Picture(20, 20, 230));
    std::vector<Person> people = People(51, 0);
    for (size_t i = 0; i < people.size(); ++i) {
        people[i].picture = i < 50 ? red : blue;
    }
    DownloadFriends(people);
    const auto rendered = [&](FriendListSelection* row) {
        FacebookProfilePicture* picture = row->GetProfilePicture();
        EXPECT_NE(nullptr, picture);
        if (picture == nullptr) {
            return test::GLContext::Rgba{};
        }
        return Render(picture->GetAbsoluteLeft() + picture->GetWidth() / 2,
                      picture->GetAbsoluteTop() + picture->GetHeight() / 2);
    };
    const auto pageLoaded = [this] {
        return SocialBackend::RunUntil(
            [this] { Tick(); },
            [this] { return PopupManager::Get()->GetActivePopup() == nullptr; });
    };
    const size_t pictures = Social().Http().RequestCount() - Social().CallCount();
    auto* list = Open<FriendsListMenu>(C::cmdGotoFriendsListMenu, 60);
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(pageLoaded()) << "the page popup closes when the pictures are in";
    EXPECT_EQ(50u, Social().Http().RequestCount() - Social().CallCount() - pictures);
    EXPECT_EQ(50, FacebookFriendImpl::GetLivePictureCount());
    auto* first = dynamic_cast<FriendListSelection*>(list->GetHeaderScroller()->GetElementAt(0));
    ASSERT_NE(nullptr, first);
    const test::GLContext::Rgba shown = rendered(first);
    EXPECT_GT(shown.r, 180);
    EXPECT_LT(shown.b, 80);
    Screenshot("online-friends-pictures");

    list->OnCommand(C::cmdNextPage);
    ASSERT_TRUE(pageLoaded());
    Ticks(10);
    EXPECT_EQ(1, FacebookFriendImpl::GetLivePictureCount()) << "only the page shown";
    auto* last = dynamic_cast<FriendListSelection*>(list->GetHeaderScroller()->GetElementAt(0));
    ASSERT_NE(nullptr, last);
    const test::GLContext::Rgba other = rendered(last);
    EXPECT_GT(other.b, 180);
    EXPECT_LT(other.r, 80);
}

TEST_F(FriendsListsTest, AtMostThreeFriendsAndTheSessionsPlayersStartTicked) {
    StartPrivateParty();
    DownloadFriends(People(60, 0));
    // The session already holds friend 2 and a player who is not in the list any more.
    auto* party = dynamic_cast<PrivatePartySession*>(TWFacade::Get()->GetCurrentSession());
    ASSERT_NE(nullptr, party);
    party->Reset();
    party->AddPlayerInfo(String(u"Friend 2"), String(u"acc2"));
    party->AddPlayerInfo(String(u"Gone"), String(u"acc999"));
    auto* list = OpenList<FriendsListMenu>(C::cmdGotoFriendsListMenu, 60);
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->IsChosen(1));
    EXPECT_EQ(1, list->GetChosenCount()) << "only ticked friends of the list count";
    EXPECT_TRUE(SelectEnabled());
    auto* row = dynamic_cast<FriendListSelection*>(list->GetHeaderScroller()->GetElementAt(1));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(0, row->GetCheckIcon().GetCurrentFrame()) << "ticked";

    // Two more on page 1, then a fourth is refused; unticking one lets another in.
    list->OnCommand(FriendsListMenu::kFirstRowCommand + 4);
    Page(list, C::cmdNextPage);
    list->OnCommand(FriendsListMenu::kFirstRowCommand + 5); // listed position 55
    EXPECT_EQ(3, list->GetChosenCount());
    list->OnCommand(FriendsListMenu::kFirstRowCommand + 6);
    EXPECT_FALSE(list->IsChosen(56));
    EXPECT_EQ(3, list->GetChosenCount());
    ASSERT_NE(nullptr, ActivePopup());
    EXPECT_EQ(MenuText(148), Units(ActivePopup()->GetMessage()));
    Screenshot("online-friends-refused");
    PopupManager::Get()->HidePopup();
    Ticks(30);
    list->OnCommand(FriendsListMenu::kFirstRowCommand + 5);
    list->OnCommand(FriendsListMenu::kFirstRowCommand + 6);
    EXPECT_TRUE(list->IsChosen(56));
    EXPECT_EQ(3, list->GetChosenCount());
    // A row command beyond the page's rows changes nothing.
    list->OnCommand(FriendsListMenu::kFirstRowCommand + 30);
    EXPECT_EQ(3, list->GetChosenCount());

    // The choice goes into the session in listed order.
    list->OnCommand(C::cmdGotoPrivatePartySession);
    ASSERT_EQ(3, party->GetPlayerCount());
    EXPECT_EQ(u"acc2", Units(&party->GetPlayerId(0)));
    EXPECT_EQ(u"acc5", Units(&party->GetPlayerId(1)));
    EXPECT_EQ(u"acc57", Units(&party->GetPlayerId(2)));
}

TEST_F(FriendsListsTest, TellAFriendSendsEightIdsInListedOrder) {
    // Two friends play; sixty do not (two pages of friends to tell).
    DownloadFriends(People(2, 60));
    auto* list = OpenList<TellAFriendListMenu>(C::cmdGotoTellAFriendListMenu, 61);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(60, list->GetListedCount());
    EXPECT_EQ(0, list->GetChosenCount());
    EXPECT_FALSE(SelectEnabled());
    for (int row : {0, 3, 7, 9, 20}) {
        list->OnCommand(FriendsListMenu::kFirstRowCommand + row);
    }
    Screenshot("online-tell-a-friend");
    Page(list, C::cmdNextPage);
    for (int row : {9, 1, 5}) {
        list->OnCommand(FriendsListMenu::kFirstRowCommand + row);
    }
    EXPECT_EQ(8, list->GetChosenCount()) << "no limit";
    EXPECT_TRUE(SelectEnabled());
    list->OnCommand(C::cmdFacebookRequestSendInvite);
    // The social network's answer comes back through the manager, which hides its waiting
    // popup and hands it to the screen.
    ASSERT_TRUE(SocialBackend::RunUntil([this] { Tick(); },
                                        [&] {
                                            return ActivePopup() != nullptr &&
                                                   Units(ActivePopup()->GetMessage()) ==
                                                       MenuText(299);
                                        }));
    const std::vector<test::SocialCall> invites = SocialCalls("notifications.send");
    ASSERT_EQ(1u, invites.size());
    EXPECT_EQ("", invites[0].problem) << "signed with the configured secret";
    // Listed positions 0, 3, 7, 9, 20, 51, 55, 59: friends 3, 6, 10, 12, 23, 54, 58, 62.
    EXPECT_EQ("103,106,1010,1012,1023,1054,1058,1062", invites[0].params.at("to_ids"));
    const String text = String::DecodeUTF8(invites[0].params.at("notification").c_str());
    EXPECT_EQ(MenuText(303), Units(&text));
    EXPECT_EQ(8, list->GetChosenCount()) << "the ticks stay";
    PopupManager::Get()->HidePopup();
    Ticks(30);
    // Unticking every friend disables the select soft key again.
    for (int row : {9, 1, 5}) {
        list->OnCommand(FriendsListMenu::kFirstRowCommand + row);
    }
    Page(list, C::cmdPreviousPage);
    for (int row : {0, 3, 7, 9, 20}) {
        list->OnCommand(FriendsListMenu::kFirstRowCommand + row);
    }
    EXPECT_EQ(0, list->GetChosenCount());
    EXPECT_FALSE(SelectEnabled());
}

TEST_F(FriendsListsTest, TellAFriendWithEveryFriendPlayingShowsNoRow) {
    DownloadFriends(People(4, 0));
    auto* list = OpenList<TellAFriendListMenu>(C::cmdGotoTellAFriendListMenu, 61);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, list->GetHeaderScroller()->GetNumElements());
    ASSERT_NE(nullptr, ActivePopup());
    EXPECT_EQ(MenuText(82), Units(ActivePopup()->GetMessage()));
}

} // namespace
