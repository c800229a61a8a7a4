// The local band's screens.
//
// Package 0x2e005c, the band's entry menu:
//   0 root, 1-2 soft keys, 3 the rows' scroller (join 10, host 11), 4 the title, 5 the bar
//   right of it, 6 the background animation (empty).
// Package 0x2e805d, the list of bands to join:
//   0 root, 1-2 soft keys, 3 the host scroller (rows built by the screen), 4 the row pieces
//   (frames 0 cap, 1 middle, 3 selected cap, 4 selected middle, 6 icon; 2 and 5 unused),
//   5 the device picture, 6 the first-generation device picture (hidden), 7 the host count,
//   8 the searching text, 9 the searching caption, 10 the background animation (empty).
// Package 0x2f005e, the lobby of the host and of the joiners:
//   0 root, 1-2 soft keys, 3 the player count, 4 the searching text, 5-8 the names of
//   players 0-3 in the name boxes 9-12, 13 the device picture, 14 the first-generation device
//   picture (hidden), 15 the searching caption, 16 the background animation (empty).
// Package 0x288051, the band's results:
//   0 root, 1-2 soft keys, 3 the action rows (continue: back to the band's lobby on every device),
//   4 the title, 5 the song name scrolling in the viewport 6, 7-10 the players' slots (hidden until
//   filled), 11-14 their instrument icons, 15-18 difficulties, 19-22 hit percentages, 23 the
//   completion line (hidden), 24 the score line, 25-28 the slots' streaks, 29 the background
//   banner, 30 its failure colours, 31-33 failure decorations, 34 and 35 the passed and
//   failed titles, 36 the completion suffix.

#include "content/Art.h"
#include "content/Lists.h"
#include "content/RoadLook.h"
#include "content/ScreenFrame.h"
#include "content/SoftKeys.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int kTitleFont = MenuFontsEntries::kTitle;
constexpr int kItemFont = MenuFontsEntries::kSubMenuItem;
constexpr int kBodyFont = 102;
constexpr int kAccentFont = 104;
constexpr int kNameFont = 69;
constexpr int16_t kMargin = 16;
constexpr int16_t kRowHeight = 44;

// Menu texts of these screens.
constexpr int kBandTitle = 6;
constexpr int kJoinText = 236;
constexpr int kHostText = 237;
constexpr int kGameListTitle = 238;
constexpr int kSearchingCaption = 239;
constexpr int kLobbyTitle = 240;
constexpr int kWaitingCaption = 241;
constexpr int kBandPassed = 242;
constexpr int kBandFailed = 243;
constexpr int kCompletionSuffix = 214;
constexpr int kContinueText = 279;

constexpr int16_t kJoinCommand = 10;
constexpr int16_t kHostCommand = 11;
constexpr int16_t kLobbySynchCommand = 97;

const std::vector<uint32_t> kRunX = {packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                                     packages::kMenuTexts, packages::kMenuTransition};
const std::vector<uint32_t> kRunY = {
    packages::kPackage13, packages::kPackage14, packages::kPackage15,
    packages::kPackage16, packages::kPackage17, packages::kPackage18,
    packages::kPackage20, packages::kPackage21, packages::kSubMenuAnimation,
    packages::kPackage24, packages::kPackage27, packages::kSubMenuDecoration};
const std::vector<uint32_t> kRunZ = {packages::kLeaderboardColouring,
                                     packages::kPackage14,
                                     packages::kListRows,
                                     packages::kPackage45,
                                     packages::kCheckBox,
                                     packages::kPackage48};

std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::shared_ptr<TextNode> Title(int text) {
    return TextObj({kMargin, 18, 230, 30}, From(packages::kMenuTexts, text),
                   {From(packages::kMenuFonts, kTitleFont)});
}

Obj TitleBar() {
    return Shape({246, 40, 58, 3}, look::kAccent);
}

// The count beside the title ("(3)"), far enough right that the longest title (German) keeps a
// space before it.
std::shared_ptr<TextNode> Count() {
    return TextObj({254, 18, 52, 30}, nullptr, {From(packages::kMenuFonts, kTitleFont)});
}

// A device: a rounded body with a screen; the first-generation one is rounder and grey.
Image Device(bool firstGeneration) {
    Image image(60, 100);
    const Rgb body = firstGeneration ? look::kTextDim : look::kPanelEdge;
    image.RoundedRect(0, 0, 60, 100, firstGeneration ? 14.0f : 8.0f, Opaque(body));
    image.FillRect(6, 12, 48, 72, Opaque(look::kBackground));
    image.Circle(30.0f, 92.0f, 4.0f, Opaque(look::kBackground));
    return image;
}

struct DevicePictures {
    Obj other;
    Obj firstGeneration;
};
DevicePictures Devices(int16_t x, int16_t y) {
    return {Sprite({x, y, 60, 100}, Bitmap(Device(false))),
            Hidden(Sprite({x, y, 60, 100}, Bitmap(Device(true))))};
}

// The host-row pieces, 24 x 44 each: cap, middle, -, selected cap, selected middle, -, icon.
Image RowPieces() {
    constexpr int w = 24;
    constexpr int h = 44;
    Image strip(7 * w, h);
    for (const int selected : {0, 1}) {
        const Rgb fill = selected ? look::kPanelEdge : look::kPanel;
        const int cap = selected ? 3 : 0;
        strip.RoundedRect(cap * w, 0, 2 * w, h, 10.0f, Opaque(fill));
        if (selected) {
            strip.FillRect(cap * w, 0, 4, h, Opaque(look::kAccent));
        }
        strip.FillRect((cap + 1) * w, 0, w, h, Opaque(fill));
    }
    // The icon: two notes in the accent colour.
    strip.Circle(6 * w + 7.0f, 32.0f, 4.0f, Opaque(look::kAccent));
    strip.Circle(6 * w + 17.0f, 28.0f, 4.0f, Opaque(look::kAccent));
    strip.FillRect(6 * w + 10, 12, 2, 20, Opaque(look::kAccent));
    strip.FillRect(6 * w + 20, 8, 2, 20, Opaque(look::kAccent));
    strip.FillRect(6 * w + 10, 8, 12, 3, Opaque(look::kAccent));
    return strip;
}

std::shared_ptr<SelectionNode> MenuRow(int16_t y, int16_t command, int text) {
    auto row = Selection({0, y, 288, kRowHeight - 4}, command);
    row->Add(Shape({0, 0, 288, kRowHeight - 4}, look::kPanel));
    row->Add(TextObj({12, 10, 264, 24}, From(packages::kMenuTexts, text),
                     {From(packages::kMenuFonts, kItemFont)}));
    return row;
}

} // namespace

TARNWICK_PACKAGE(band_menu) {
    Description p("band-menu", packages::kBandMenu);
    p.DependsOn(Join(kRunX, kRunY));
    ScreenFrame frame;
    auto rows = List({kMargin, 120, 288, 2 * kRowHeight}, false);
    rows->Element(MenuRow(0, kJoinCommand, kJoinText));
    rows->Element(MenuRow(kRowHeight, kHostCommand, kHostText));
    const Obj title = Title(kBandTitle);
    const Obj bar = TitleBar();
    frame.Start(p, {rows, title, bar});
    p.Set(3, rows);
    p.Set(4, title);
    p.Set(5, bar);
    p.Set(6, Clock({}));
    return p;
}

TARNWICK_PACKAGE(band_game_list) {
    Description p("band-game-list", packages::kBandGameList);
    p.DependsOn(Join({packages::kPackage46}, Join(kRunX, kRunZ)));
    ScreenFrame frame;
    // Four rows of bands in view, the searching caption under them, the device picture under
    // it, whole on the screen between the soft keys.
    auto hosts = List({0, 96, 320, 4 * kRowHeight}, false);
    const auto count = Count();
    const auto searching =
        TextObj({0, 288, 0, 20}, nullptr, {From(packages::kMenuFonts, kBodyFont)});
    const DevicePictures devices = Devices(130, 320);
    const Obj title = Title(kGameListTitle);
    frame.Start(p, {hosts, title, count, searching, devices.other, devices.firstGeneration});
    p.Set(3, hosts);
    p.Set(4, Atlas(RowPieces(), 24, BitmapFormat::kRgb565));
    p.Set(5, devices.other);
    p.Set(6, devices.firstGeneration);
    p.Set(7, count);
    p.Set(8, searching);
    p.Set(9, From(packages::kMenuTexts, kSearchingCaption));
    p.Set(10, Clock({}));
    return p;
}

TARNWICK_PACKAGE(band_lobby) {
    Description p("band-lobby", packages::kBandLobby);
    p.DependsOn(Join({packages::kPackage46}, Join(kRunX, kRunZ)));
    ScreenFrame frame(110);
    const auto count = Count();
    const auto searching =
        TextObj({0, 336, 0, 20}, nullptr, {From(packages::kMenuFonts, kBodyFont)});
    std::vector<Obj> components = {Title(kLobbyTitle), count, searching};
    std::vector<Obj> names;
    std::vector<Obj> boxes;
    for (int16_t slot = 0; slot < 4; ++slot) {
        const auto y = static_cast<int16_t>(80 + slot * 60);
        auto panel = Viewport({kMargin, y, 288, 52});
        panel->Add(Shape({0, 0, 288, 52}, look::kPanel));
        panel->Add(Shape({0, 0, 6, 52}, look::kLane[slot]));
        auto box = Viewport({20, 14, 256, 24})->Clip();
        auto name = TextObj({0, 0, 256, 24}, nullptr, {From(packages::kMenuFonts, kNameFont)});
        box->Add(name);
        panel->Add(box);
        components.push_back(panel);
        names.push_back(name);
        boxes.push_back(box);
    }
    const DevicePictures devices = Devices(130, 364);
    components.push_back(devices.other);
    components.push_back(devices.firstGeneration);
    for (const Obj& c : components) {
        frame.root->Add(c);
    }
    frame.Start(p, {});
    p.Set(3, count);
    p.Set(4, searching);
    for (int slot = 0; slot < 4; ++slot) {
        p.Set(5 + slot, names[slot]);
        p.Set(9 + slot, boxes[slot]);
    }
    p.Set(13, devices.other);
    p.Set(14, devices.firstGeneration);
    p.Set(15, From(packages::kMenuTexts, kWaitingCaption));
    p.Set(16, Clock({}));
    return p;
}

namespace {

// Instrument icons, 24 x 24, in the lane colours: guitar, bass, drums, vocals.
Image InstrumentIcons() {
    Image strip(4 * 24, 24);
    for (int i = 0; i < 4; ++i) {
        strip.RoundedRect(i * 24 + 2, 2, 20, 20, 5.0f, Opaque(look::kLane[i]));
    }
    return strip;
}

} // namespace

TARNWICK_PACKAGE(band_results) {
    Description p("band-results", packages::kBandResults);
    p.DependsOn(Join(kRunX, {packages::kResultsShared}));
    auto root = Viewport(look::kScreen);
    const Obj banner = MaskBitmap(art::ResultsBanner(), look::kPanel);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(Sprite({0, 8, 320, 96}, banner));
    const auto actions =
        road::List({30, 400, 260, 40}, 40, {road::Row(260, 40, kLobbySynchCommand, kContinueText)});
    const auto title = road::MenuText({0, 18, 320, 30}, -1, road::kTitleFont, {1, false});
    const auto songName = road::MenuText({0, 2, 280, 20}, -1, 1);
    const auto songView = Viewport({20, 56, 280, 24})->Clip();
    songView->Add(songName);
    const auto score = TextObj({20, 112, 280, 30}, nullptr,
                               {From(packages::kMenuFonts, MenuFontsEntries::kScore)}, {1, false});
    const auto completion = Hidden(
        TextObj({20, 112, 280, 30}, nullptr,
                {From(packages::kMenuFonts, kAccentFont), From(packages::kMenuFonts, kBodyFont)},
                {1, false}));
    root->Add(title)->Add(songView)->Add(score)->Add(completion);
    const Obj icons = Atlas(InstrumentIcons(), 24);
    for (int16_t slot = 0; slot < 4; ++slot) {
        const auto x = static_cast<int16_t>((slot % 2) * 160);
        const auto y = static_cast<int16_t>(160 + (slot / 2) * 110);
        auto view = Hidden(Viewport({x, y, 160, 104}));
        view->Add(Shape({4, 0, 152, 100}, look::kPanel));
        const auto icon = IndexedSprite({10, 6, 24, 24}, icons);
        const auto difficulty = road::MenuText({40, 8, 110, 20}, -1, kBodyFont);
        const auto percent = road::MenuText({10, 38, 140, 20}, -1, kAccentFont);
        const auto streak = road::MenuText({10, 66, 140, 20}, -1, kBodyFont);
        view->Add(icon)->Add(difficulty)->Add(percent)->Add(streak);
        root->Add(view);
        p.Set(7 + slot, view);
        p.Set(11 + slot, icon);
        p.Set(15 + slot, difficulty);
        p.Set(19 + slot, percent);
        p.Set(25 + slot, streak);
    }
    const Obj cross = Bitmap(art::ResultsCross());
    const std::vector<Obj> decorations = {Hidden(Sprite({20, 16, 24, 24}, cross)),
                                          Hidden(Sprite({276, 16, 24, 24}, cross)),
                                          Hidden(Sprite({148, 130, 24, 24}, cross))};
    for (const Obj& d : decorations) {
        root->Add(d);
    }
    root->Add(actions);
    // The soft keys have no command of their own; a reward popup takes them over.
    const auto select = softkeys::Key(softkeys::kSelect, 0);
    const auto clear = softkeys::Key(softkeys::kClear, 0);
    root->Add(select)->Add(clear);
    p.Set(0, root);
    p.Set(1, select);
    p.Set(2, clear);
    p.Set(3, actions);
    p.Set(4, title);
    p.Set(5, songName);
    p.Set(6, songView);
    p.Set(23, completion);
    p.Set(24, score);
    p.Set(29, banner);
    p.Set(30, MaskPalette(look::kPanelWarning));
    for (int i = 0; i < 3; ++i) {
        p.Set(31 + i, decorations[i]);
    }
    p.Set(34, From(packages::kMenuTexts, kBandPassed));
    p.Set(35, From(packages::kMenuTexts, kBandFailed));
    p.Set(36, From(packages::kMenuTexts, kCompletionSuffix));
    return p;
}
