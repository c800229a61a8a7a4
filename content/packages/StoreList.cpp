// Package 0x400080: the song-pack store's list. The rows are built by the screen at run time;
// the package holds the frame, the row fonts, the status icons and the store's texts.
//   0 the root viewport; 1, 2 the soft keys (the clear key leaves the store)
//   3 the scroller of the pack rows (its child 0 is the content viewport)
//   5 the status icons, five 40 x 40 frames: 0 installed, 1 known but not downloaded,
//     2 and 3 unused, 4 in the store
//   6 top-left text when selected (also the second text), 7 top-left text, 8 bottom texts when
//     selected, 9 bottom texts
//   13-31 the store's texts; 32 the background animation (the title glow fades in)

#include "content/Look.h"
#include "content/SoftKeys.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kIcon = 40;
constexpr int16_t kTitleHeight = 44;

Image StatusIcons() {
    Image strip(5 * kIcon, kIcon);
    const Rgba panel = Opaque(look::kPanel);
    const Rgba edge = Opaque(look::kPanelEdge);
    const Rgba accent = Opaque(look::kAccent);
    const Rgba text = Opaque(look::kText);
    for (int frame = 0; frame < 5; ++frame) {
        const int x = frame * kIcon;
        strip.RoundedRect(x + 3, 3, kIcon - 6, kIcon - 6, 6, panel);
        // A pack in the store may carry the row's new-pack badge across the icon's middle (its
        // letters from y 13 to 20, a word up to 35 pixels wide): its icon has no outline for
        // the word to run into.
        if (frame != 4) {
            strip.RoundedFrame(x + 3, 3, kIcon - 6, kIcon - 6, 6, 2, frame == 0 ? accent : edge);
        }
    }
    // Installed: a tick.
    strip.Triangle(10, 20, 15, 15, 19, 29, accent);
    strip.Triangle(19, 29, 15, 24, 31, 10, accent);
    // Known but not downloaded: an arrow down onto a line.
    const int d = kIcon;
    strip.FillRect(d + 17, 9, 6, 12, text);
    strip.Triangle(d + 11, 20, d + 29, 20, d + 20, 29, text);
    strip.FillRect(d + 10, 30, 20, 3, text);
    // In the store: a small coin, below the badge.
    const int s = 4 * kIcon;
    strip.Circle(s + 20, 30, 5.5f, accent);
    strip.Circle(s + 20, 30, 3.5f, panel);
    strip.FillRect(s + 19, 26, 3, 8, accent);
    return strip;
}

} // namespace

TARNWICK_PACKAGE(store_list) {
    Description p("store-list", packages::kStoreList);
    // The game library loads these with the store (the runs X and Z of its table).
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kLeaderboardColouring,
                 packages::kPackage14, packages::kListRows, packages::kPackage45,
                 packages::kCheckBox, packages::kPackage48});
    const auto title = TextObj({0, 8, look::kScreenWidth, 28},
                               bundle::String(Text5{"Musikladen", "Music store", "Tienda de música",
                                                    "Magasin de musique", "Negozio di musica"}),
                               {FontObj(look::TitleFont())}, {1, false});
    const auto glow =
        PassThrough(Shape({0, 0, look::kScreenWidth, kTitleHeight}, look::kAccent, 0));
    auto content = Viewport({0, 0, look::kScreenWidth, 380})->Clip();
    auto rows = Scroller({0, kTitleHeight + 4, look::kScreenWidth, 380}, 1, 62);
    rows->Add(content);
    const auto select = softkeys::Key(softkeys::kSelect, 0);
    const auto clear = softkeys::Key(softkeys::kClear, -68);
    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(Shape({0, 0, look::kScreenWidth, kTitleHeight}, look::kPanel));
    root->Add(glow);
    root->Add(title);
    root->Add(rows);
    root->Add(select);
    root->Add(clear);
    p.Add(root);
    p.Add(select);
    p.Add(clear);
    p.Add(rows);
    p.Set(5, Atlas(StatusIcons(), kIcon));
    p.Set(6, FontObj(look::MenuSelectedFont()));
    p.Set(7, FontObj(look::MenuFont()));
    p.Set(8, FontObj(look::SmallSelectedFont()));
    p.Set(9, FontObj(look::SmallFont()));
    // The store's texts. The package has one variant, so they are in the game's first
    // language of the store, English.
    const std::vector<std::pair<int, const char*>> texts = {
        {13, "Not free"},
        {14, "Free"},
        {15, "Installed"},
        {18, "MB"},
        {19, "The music store cannot be reached right now. Please try again later."},
        {20, "The music store reported an error. Please try again later."},
        {21, "There is not enough free space on this device to download this pack."},
        {23, "This pack is installed. Delete it from this device? You can download it again "
             "at no charge."},
        {24, "This free pack is installed. Delete it from this device?"},
        {27, "Download this pack now?"},
        {29, "The pack of this invitation is not in the music store."},
        {31, "The music store is busy. Please try again in a moment."},
    };
    for (const auto& [index, text] : texts) {
        p.Set(index, bundle::String(text));
    }
    p.Set(32, Clock({Animate(glow, Channel::kOpacity, {{0, 0}, {600, 90}})}));
    return p;
}
