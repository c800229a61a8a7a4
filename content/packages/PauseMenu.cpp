// Package 0x238047: the pause menu over a paused song.
//   0 the root viewport (a dimmed panel, the title, the list)
//   1 and 2 the soft keys, hidden and without a command (the rows resume and leave the song)
//   3 the list of rows: resume (-74), restart (-24, asks first), change difficulty (36), then
//     the three optional rows 7, 8, 9, then quit (-25, asks first)
//   4 the caption of row 8 (the session's return-to-city text, set by the screen)
//   5 the cover shape shown while the menu unloads
//   6 the opening animation (the panel fades in)
//   7 row: choose another song (-26, asks first), quick play only
//   8 row: return to the city (102), tour only
//   9 row: back to the studio (41)

#include "content/RoadLook.h"
#include "content/SoftKeys.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kRowWidth = 260;
constexpr int16_t kRowHeight = 44;
constexpr int16_t kListTop = 130;
constexpr int kRows = 7;

} // namespace

TARNWICK_PACKAGE(pause_menu) {
    Description p("pause-menu", packages::kPauseMenu);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition});
    const auto resume = road::Row(kRowWidth, kRowHeight, -74, 271);
    const auto restart = road::Row(kRowWidth, kRowHeight, -24, 272);
    const auto difficulty = road::Row(kRowWidth, kRowHeight, 36, 273);
    const auto newSong = road::Row(kRowWidth, kRowHeight, -26, 275);
    const auto city = Selection({0, 0, kRowWidth, kRowHeight}, 102);
    const auto cityCaption = road::MenuText({12, 12, kRowWidth - 24, 20}, -1, road::kRowFont);
    city->Add(cityCaption);
    const auto studio = road::Row(kRowWidth, kRowHeight, 41, 276);
    const auto quit = road::Row(kRowWidth, kRowHeight, -25, 274);
    const auto list = road::List({30, kListTop, kRowWidth, kRows * kRowHeight}, kRowHeight,
                                 {resume, restart, difficulty, newSong, city, studio, quit});
    const auto panel = Viewport(look::kScreen);
    panel->Add(Shape({20, 60, 280, 420}, look::kPanel, 235));
    panel->Add(road::MenuText({20, 80, 280, 30}, 270, road::kTitleFont, {1, false}));
    panel->Add(list);
    const auto cover = Hidden(Shape(look::kScreen, look::kBackground));
    const auto root = Viewport(look::kScreen);
    root->Add(panel);
    root->Add(cover);
    const auto select = softkeys::UnusedKey(softkeys::kSelect);
    const auto clear = softkeys::UnusedKey(softkeys::kClear);
    root->Add(select);
    root->Add(clear);
    p.Add(root);
    p.Add(select);
    p.Add(clear);
    p.Set(3, list);
    p.Set(4, cityCaption);
    p.Set(5, cover);
    p.Set(6, Clock({Animate(panel, Channel::kOpacity, {{0, 0}, {200, 255}})}));
    p.Set(7, newSong);
    p.Set(8, city);
    p.Set(9, studio);
    return p;
}
