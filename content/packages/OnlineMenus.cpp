// The online menus.
//
// Package 0x208041, play live (a sub-menu): 0 root, 1-2 soft keys, 3 the rows (messages 172,
//   co-op 52, leaderboards 48, tell a friend 56), 4 the title, 5 the bar, 6 the messages
//   caption, 7 the badge beside it (child 0 the disc, child 1 the number), 8 the background.
// Package 0x230046, leaderboard choice (a sub-menu): 0 root, 1-2 soft keys, 3 the rows (online
//   fans 208, song scores 46), 4 the title, 5 the bar, 6 the background.
// Package 0x220044, co-op set-up: 0 root, 1-2 soft keys (select 24), 3 the choices' selector,
//   4 the title, 5 the bar, 6 the description scroller (element 0 the text), 7 and 8 the
//   private-party and open-jam descriptions, 9 and 10 the two choices.
// Package 0x228045, the leaderboard: 0 root, 1-2 soft keys (select 135, the board switch),
//   3 and 4 the players and friends boards (rows built by the screen), 5 the board title,
//   6 and 7 captions, 8 the subtitle viewport (child 0 the text), 9 the rank, 10 a caption,
//   11 the player's score, 12 and 13 the friends and players board captions, 15 the wall-post
//   button (16 its body, 17 its end, 18 its label), 19 and 20 the background animations.

#include "content/Lists.h"
#include "content/OnlineLook.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using namespace online;

namespace {

constexpr int kPlayLiveTitle = 133;
constexpr int kMessagesRow = 130;
constexpr int kCoopRow = 131;
constexpr int kTellAFriendRow = 132;
constexpr int kLeaderboardsTitle = 7;
constexpr int kFansRow = 134;
constexpr int kSongScoresRow = 135;
constexpr int kCoopTitle = 136;
constexpr int kPrivatePartyChoice = 137;
constexpr int kOpenJamChoice = 138;
constexpr int kPrivatePartyDescription = 140;
constexpr int kOpenJamDescription = 141;
constexpr int kPlayersCaption = 142;
constexpr int kFriendsCaption = 143;
constexpr int kWallPostLabel = 144;

Image BadgeDiscs() {
    Image strip(26 + 28, 26);
    strip.Circle(13.0f, 13.0f, 12.5f, Opaque({210, 40, 40}));
    strip.RoundedRect(26, 0, 28, 26, 12.5f, Opaque({210, 40, 40}));
    return strip;
}

std::shared_ptr<ScrollerNode> Rows(std::vector<Obj> rows) {
    const auto count = static_cast<int16_t>(rows.size());
    auto window = Viewport({0, 0, 288, static_cast<int16_t>(count * kRowHeight)});
    for (const Obj& row : rows) {
        window->Add(row);
    }
    auto list =
        Scroller({kMargin, kTop, 288, static_cast<int16_t>(count * kRowHeight)}, count, kRowHeight);
    list->Add(window);
    return list->Window(window)->Elements(std::move(rows));
}

} // namespace

TARNWICK_PACKAGE(play_live_menu) {
    Description p("play-live-menu", packages::kPlayLiveMenu);
    p.DependsOn(Join(kRunX, kRunY));
    OnlinePage page(kPlayLiveTitle);
    auto messages = MenuRow(0, 172, -1);
    auto caption = TextObj({0, 0, 200, 22}, MenuText(kMessagesRow), {MenuFont(kRowFont)});
    auto badge = Hidden(Viewport({0, 0, 26, 26}));
    badge->Add(IndexedSprite({0, 0, 28, 26}, Atlas(BadgeDiscs(), 26)));
    badge->Add(TextObj({0, 4, 26, 18}, nullptr, {MenuFont(35)}));
    auto holder = Viewport({12, 10, 264, 26});
    holder->Add(caption);
    holder->Add(badge);
    messages->Add(holder);
    auto list = Rows({messages, MenuRow(kRowHeight, 52, kCoopRow), MenuRow(2 * kRowHeight, 48, 7),
                      MenuRow(3 * kRowHeight, 56, kTellAFriendRow)});
    page.Start(p, {list});
    p.Add(list);       // 3
    p.Add(page.title); // 4
    p.Add(page.bar);   // 5
    p.Add(caption);    // 6
    p.Add(badge);      // 7
    p.Add(Clock({}));  // 8
    return p;
}

TARNWICK_PACKAGE(leaderboard_choice_menu) {
    Description p("leaderboard-choice-menu", packages::kLeaderboardChoiceMenu);
    p.DependsOn(Join(kRunX, kRunY));
    OnlinePage page(kLeaderboardsTitle);
    auto list = Rows({MenuRow(0, 208, kFansRow), MenuRow(kRowHeight, 46, kSongScoresRow)});
    page.Start(p, {list});
    p.Add(list);
    p.Add(page.title);
    p.Add(page.bar);
    p.Add(Clock({}));
    return p;
}

TARNWICK_PACKAGE(coop_setup_menu) {
    Description p("coop-setup-menu", packages::kCoopSetupMenu);
    p.DependsOn(Join(kRunX, {packages::kPackage34, packages::kPackage35, packages::kPackage27,
                             packages::kPackage24, packages::kCheckBox}));
    OnlinePage page(kCoopTitle, 24);
    auto privateParty = Selection({0, 0, 288, kRowHeight}, 0);
    privateParty->Add(TextObj(
        {12, 12, 264, 22}, MenuText(kPrivatePartyChoice),
        {MenuFont(MenuFontsEntries::kCoopItemSelected), MenuFont(MenuFontsEntries::kCoopItem)}));
    auto openJam = Selection({0, kRowHeight, 288, kRowHeight}, 0);
    openJam->Add(TextObj(
        {12, 12, 264, 22}, MenuText(kOpenJamChoice),
        {MenuFont(MenuFontsEntries::kCoopItemSelected), MenuFont(MenuFontsEntries::kCoopItem)}));
    auto choices = List({kMargin, kTop, 288, 2 * kRowHeight}, true);
    choices->Element(privateParty);
    choices->Element(openJam);
    const Box box{kMargin, 180, 288, 200};
    auto description = List(box, false);
    description->Element(TextObj({0, 0, box.width, box.height}, nullptr,
                                 {MenuFont(kBodyFont), MenuFont(kBodyAccentFont)}, {0, true}));
    page.Start(p, {choices, description});
    p.Add(choices);                            // 3
    p.Add(page.title);                         // 4
    p.Add(page.bar);                           // 5
    p.Add(description);                        // 6
    p.Add(MenuText(kPrivatePartyDescription)); // 7
    p.Add(MenuText(kOpenJamDescription));      // 8
    p.Add(privateParty);                       // 9
    p.Add(openJam);                            // 10
    return p;
}

TARNWICK_PACKAGE(leaderboard_menu) {
    Description p("leaderboard-menu", packages::kLeaderboardMenu);
    p.DependsOn(Join(kRunX, {packages::kPackage14, packages::kListRows, packages::kPackage45}));
    ScreenFrame frame(135);
    // Nine rows, ending above the wall-post button.
    const Box boardBox{4, 150, 312, 9 * 24};
    auto players = Scroller(boardBox, 1, 24);
    auto playersWindow = Viewport({0, 0, boardBox.width, boardBox.height})->Clip();
    players->Add(playersWindow);
    players->Window(playersWindow);
    auto friends = Hidden(Scroller(boardBox, 1, 24));
    auto friendsWindow = Viewport({0, 0, boardBox.width, boardBox.height})->Clip();
    friends->Add(friendsWindow);
    friends->Window(friendsWindow);

    auto boardTitle =
        TextObj({kMargin, 18, 230, 30}, MenuText(kPlayersCaption), {MenuFont(kTitleFont)});
    auto caption6 = TextObj({kMargin, 102, 140, 18}, nullptr, {MenuFont(kBodyFont)});
    auto caption7 =
        TextObj({kMargin, 80, 140, 20}, nullptr, {MenuFont(MenuFontsEntries::kInstrumentIcons)});
    auto subtitle = Viewport({kMargin, 56, 288, 24})->Clip();
    auto subtitleText = TextObj({0, 0, 288, 24}, nullptr, {MenuFont(MenuFontsEntries::kItem)});
    subtitle->Add(subtitleText);
    auto rank = TextObj({160, 100, 144, 20}, nullptr,
                        {MenuFont(MenuFontsEntries::kLeaderboardFigures)}, {2, false});
    auto caption10 = TextObj({kMargin, 122, 140, 18}, nullptr, {MenuFont(kBodyFont)});
    auto score = TextObj({160, 120, 144, 20}, nullptr,
                         {MenuFont(MenuFontsEntries::kLeaderboardFigures)}, {2, false});

    auto wallPost = Selection({200, 428 - 40, 116, 30}, 0);
    auto body = Shape({0, 0, 78, 30}, look::kPanel);
    // The end stands where the body stops, at the label's width, while the label starts 6
    // pixels in: the end carries the panel on under the label's last letters, then the accent.
    auto end = Viewport({78, 0, 38, 30});
    end->Add(Shape({0, 0, 10, 30}, look::kPanel));
    end->Add(Shape({10, 0, 28, 30}, look::kAccent));
    auto label =
        TextObj({6, 6, 78, 20}, MenuText(kWallPostLabel), {MenuFont(MenuFontsEntries::kItem)});
    wallPost->Add(body);
    wallPost->Add(end);
    wallPost->Add(label);

    frame.Start(p, {boardTitle, subtitle, caption6, caption7, rank, caption10, score, players,
                    friends, wallPost});
    p.Add(players);                   // 3
    p.Add(friends);                   // 4
    p.Add(boardTitle);                // 5
    p.Add(caption6);                  // 6
    p.Add(caption7);                  // 7
    p.Add(subtitle);                  // 8
    p.Add(rank);                      // 9
    p.Add(caption10);                 // 10
    p.Add(score);                     // 11
    p.Add(MenuText(kFriendsCaption)); // 12
    p.Add(MenuText(kPlayersCaption)); // 13
    p.Set(15, wallPost);
    p.Add(body);      // 16
    p.Add(end);       // 17
    p.Add(label);     // 18
    p.Add(Clock({})); // 19
    p.Add(Clock({})); // 20
    return p;
}
