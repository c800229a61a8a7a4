// The inbox screens.
//
// Package 0x80480057 (five languages), an invitation: 0 root, 1-2 soft keys (back), 3 the
//   title in 4 its clipping viewport, 5 the invitation paragraph, 6 the band paragraph, 7 the
//   accept button (120) with 8 its label, 9 and 10 the label's fonts (song unavailable,
//   available), 11 and 12 the invitation and band captions, 13 the background. A decline
//   button (119) sits beside the accept button.
// Package 0x2b0056, a co-op result: 0 root, 1-2 soft keys (select 115, the options; back),
//   3-6 the rows of guitar, bass, drums and vocals (a clipping name viewport holding the name,
//   then the score), 7-10 the names, 11-14 the scores, 15 the band's total, 16 the fans line,
//   17 the fans icon font, 18 the title in 19 its viewport, 20 the fans template, 21 the
//   separator, 22 the background, 23 the delete button (119) with 25 and 26 its pieces and 27
//   its label.
// Package 0x210042, the inbox list: 0 root, 1-2 soft keys, 3 and 4 the sorters of results and
//   invitations (their captions), 7 the read icons (frame 0 unread, 1 read), 9 and 10 the
//   result and invitation rows (built by the screen), 11 the background, 12 the sorter arrows,
//   13 the delete-all button's viewport, 14 its selection (132), 16 and 17 its pieces, 18 its
//   label.

#include "content/Lists.h"
#include "content/OnlineLook.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using namespace online;

namespace {

constexpr int kAcceptLabel = 149;
constexpr int kDeclineLabel = 294;
constexpr int kDeleteLabel = 150;
constexpr int kDeleteAllLabel = 145;
constexpr int kInboxTitle = 291;
constexpr int kResultsCaption = 146;
constexpr int kInvitationsCaption = 147;
constexpr int kFansTemplate = 215;

const Text5 kInvitationCaption = {"lädt dich zu einer Private Party mit diesem Song ein.",
                                  "invites you to play this song in a private party.",
                                  "te invita a tocar esta canción en una fiesta privada.",
                                  "t'invite à jouer ce morceau dans une soirée privée.",
                                  "ti invita a suonare questa canzone in una festa privata."};
const Text5 kBandCaption = {"Die Band", "The band", "La banda", "Le groupe", "La band"};

Image Line(int width) {
    return Image(width, 2, Opaque(look::kPanelEdge));
}

std::shared_ptr<TextNode> Caption(Box box, Obj caption, int font, int8_t alignment = 0) {
    return TextObj(box, std::move(caption), {MenuFont(font)}, {alignment, false});
}

} // namespace

TARNWICK_PACKAGE(message_invite) {
    Description p("message-invite", packages::kMessageInvite);
    p.DependsOn(
        Join(kRunX, {packages::kPackage14, packages::kLeaderboardColouring, packages::kPackage29}));
    ScreenFrame frame;
    auto titleView = Viewport({kMargin, 18, 288, 30})->Clip();
    auto title = Caption({0, 0, 288, 30}, nullptr, kTitleFont);
    titleView->Add(title);
    auto invitation = TextObj({kMargin, 70, 288, 60}, nullptr,
                              {MenuFont(MenuFontsEntries::kInvitationParagraph),
                               MenuFont(MenuFontsEntries::kInvitationHighlight)},
                              {0, true});
    auto band = TextObj({kMargin, 150, 288, 120}, nullptr,
                        {MenuFont(MenuFontsEntries::kInvitationParagraph),
                         MenuFont(MenuFontsEntries::kInvitationHighlight)},
                        {0, true});
    const Obj available = MenuFont(41);
    const Obj unavailable = MenuFont(43);
    auto accept = Selection({kMargin, 370, 136, 40}, 120);
    accept->Add(Shape({0, 0, 136, 40}, look::kPanel));
    auto acceptLabel = TextObj({0, 10, 136, 22}, MenuText(kAcceptLabel), {available}, {1, false});
    accept->Add(acceptLabel);
    auto decline = Selection({168, 370, 136, 40}, 119);
    decline->Add(Shape({0, 0, 136, 40}, look::kPanel));
    decline->Add(
        TextObj({0, 10, 136, 22}, MenuText(kDeclineLabel), {MenuFont(kRowFont)}, {1, false}));
    frame.Start(p, {titleView, invitation, band, accept, decline});
    p.Add(title);                              // 3
    p.Add(titleView);                          // 4
    p.Add(invitation);                         // 5
    p.Add(band);                               // 6
    p.Add(accept);                             // 7
    p.Add(acceptLabel);                        // 8
    p.Add(unavailable);                        // 9
    p.Add(available);                          // 10
    p.Add(bundle::String(kInvitationCaption)); // 11
    p.Add(bundle::String(kBandCaption));       // 12
    p.Add(Clock({}));                          // 13
    return p;
}

TARNWICK_PACKAGE(message_results) {
    Description p("message-results", packages::kMessageResults);
    p.DependsOn(
        Join(Join({packages::kListRows, packages::kPackage48}, kRunX),
             {packages::kPackage14, packages::kLeaderboardColouring, packages::kPackage29}));
    ScreenFrame frame(115);
    std::vector<std::shared_ptr<ViewportNode>> rows;
    std::vector<Obj> names;
    std::vector<Obj> scores;
    for (int i = 0; i < 4; ++i) {
        auto row = Viewport({kMargin, static_cast<int16_t>(132 + 38 * i), 288, 34});
        auto nameView = Viewport({0, 6, 180, 24})->Clip();
        auto name = Caption({0, 0, 180, 24}, nullptr, kRowFont);
        nameView->Add(name);
        auto score = Caption({200, 6, 78, 24}, nullptr, 117, 2);
        row->Add(nameView);
        row->Add(score);
        rows.push_back(row);
        names.push_back(name);
        scores.push_back(score);
    }
    auto total = Caption({200, 300, 100, 24}, nullptr, 117, 2);
    auto fans = Caption({40, 335, 240, 24}, nullptr, kBodyFont);
    // The fans line begins with the fans picture of this font.
    const Obj fansIcon = FontObj(look::WithCounts(look::BodyAccentFont()));
    auto titleView = Viewport({kMargin, 60, 288, 30})->Clip();
    auto title = Caption({0, 0, 288, 30}, nullptr, kTitleFont);
    titleView->Add(title);
    auto separator = Sprite({kMargin, 290, 288, 2}, Bitmap(Line(288)));
    auto remove = Selection({200, 380, 100, 32}, 119);
    auto body = Shape({0, 0, 80, 32}, look::kPanel);
    auto end = Shape({92, 0, 8, 32}, look::kAccent);
    auto label = Caption({4, 6, 80, 20}, MenuText(kDeleteLabel), 0);
    remove->Add(body);
    remove->Add(end);
    remove->Add(label);
    frame.Start(p, {rows[0], rows[1], rows[2], rows[3], separator, total, fans, titleView, remove});
    for (const auto& row : rows) { // 3-6
        p.Add(row);
    }
    for (const Obj& name : names) { // 7-10
        p.Add(name);
    }
    for (const Obj& score : scores) { // 11-14
        p.Add(score);
    }
    p.Add(total);                   // 15
    p.Add(fans);                    // 16
    p.Add(fansIcon);                // 17
    p.Add(title);                   // 18
    p.Add(titleView);               // 19
    p.Add(MenuText(kFansTemplate)); // 20
    p.Add(separator);               // 21
    p.Add(Clock({}));               // 22
    p.Add(remove);                  // 23
    p.Set(25, body);
    p.Add(end);   // 26
    p.Add(label); // 27
    return p;
}

TARNWICK_PACKAGE(message_list) {
    Description p("message-list", packages::kMessageList);
    p.DependsOn(Join(kRunX, kRunZ));
    OnlinePage page(kInboxTitle);
    auto sorter = [](int caption) {
        auto header = Selection({0, 0, 288, 28}, 137);
        header->Add(TextObj({0, 4, 288, 22}, MenuText(caption), {MenuFont(kRowFont)}, {1, false}));
        auto list = List({kMargin, 56, 288, 28}, true, false);
        list->Element(header);
        return list;
    };
    auto results = sorter(kResultsCaption);
    auto invitations = Hidden(sorter(kInvitationsCaption));
    auto rowsBox = Box{0, 90, 320, 280};
    auto resultRows = List(rowsBox, false, true, 1);
    auto invitationRows = Hidden(List(rowsBox, false, true, 1));
    Image icons(2 * 32, 32);
    icons.Circle(16.0f, 16.0f, 9.0f, Opaque(look::kAccent));
    icons.Circle(48.0f, 16.0f, 9.0f, Opaque(look::kTextDim));
    auto button = Viewport({200, 380, 100, 32});
    auto select = Selection({0, 0, 100, 32}, 132);
    // The screen sizes the button to its label (w): the body w + 12 wide, the label centred
    // over w + 20, the end at the right. An end 8 wide starts where the body stops, two pixels
    // after the label's last letter.
    auto body = Shape({0, 0, 92, 32}, look::kPanel);
    auto end = Shape({92, 0, 8, 32}, look::kAccent);
    auto label = TextObj({0, 6, 100, 20}, MenuText(kDeleteAllLabel),
                         {MenuFont(MenuFontsEntries::kItem)}, {1, false});
    select->Add(body);
    select->Add(end);
    select->Add(label);
    button->Add(select);
    page.Start(p, {results, invitations, resultRows, invitationRows, button});
    p.Add(results);     // 3
    p.Add(invitations); // 4
    p.Set(7, Atlas(icons, 32));
    p.Set(9, resultRows);
    p.Add(invitationRows); // 10
    p.Add(Clock({}));      // 11
    p.Add(Clock({}));      // 12
    p.Add(button);         // 13
    p.Add(select);         // 14
    p.Set(16, body);
    p.Add(end);   // 17
    p.Add(label); // 18
    return p;
}
