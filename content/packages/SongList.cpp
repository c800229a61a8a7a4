// Package 0x1e803d: the song list.
//   0 the root viewport; 1 the select soft key; 2 the back soft key
//   3, 4 the sorters (by title, by level): selectors of one item running the sort (135)
//   5 the notice non-leaders of a live band see; 6, 7 the sorters' captions
//   8 the waiting popup's text; 9 the downloaded-song icon
//   11, 12 the lists by title and by level (rows are made by the screen)
//   13 the background animation; 14 the sorter arrows' animation
// The background glow is bitmap 0 of package 0xe001c.

#include "content/Look.h"
#include "content/SoftKeys.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

// The background glow, coloured for the leaderboards in a leaderboard session.
constexpr int16_t kSorterTop = 34;
constexpr int16_t kSorterHeight = 40;
constexpr int16_t kListTop = 80;
constexpr int16_t kListHeight = look::kScreenHeight - kListTop - look::kSoftKeyHeight - 4;

std::shared_ptr<ScrollerNode> Sorter(int caption) {
    auto item = Selection({0, 0, look::kScreenWidth, kSorterHeight}, 135);
    item->Add(TextObj({0, 9, look::kScreenWidth, 22}, From(packages::kMenuTexts, caption),
                      {From(packages::kMenuFonts, MenuFontsEntries::kItemSelected)}, {1, false}));
    item->Add(TextObj({16, 9, 20, 22}, bundle::String("<"),
                      {From(packages::kMenuFonts, MenuFontsEntries::kItem)}));
    item->Add(TextObj({look::kScreenWidth - 30, 9, 20, 22}, bundle::String(">"),
                      {From(packages::kMenuFonts, MenuFontsEntries::kItem)}));
    auto window = Viewport({0, 0, look::kScreenWidth, kSorterHeight})->Clip();
    window->Add(item);
    auto sorter =
        Scroller({0, kSorterTop, look::kScreenWidth, kSorterHeight}, 1, look::kScreenWidth);
    sorter->Add(window);
    sorter->Window(window)->Elements({item})->AsSelector(0, 0);
    return sorter;
}

std::shared_ptr<ScrollerNode> List() {
    auto window = Viewport({0, 0, look::kScreenWidth, kListHeight})->Clip();
    auto list = Scroller({0, kListTop, look::kScreenWidth, kListHeight}, 1, 60);
    list->Add(window);
    list->Window(window);
    return list;
}

Image DownloadIcon() {
    Image icon(12, 12);
    icon.FillRect(4, 0, 4, 6, Opaque(look::kAccent));
    icon.Triangle(0, 6, 12, 6, 6, 11, Opaque(look::kAccent));
    return icon;
}

} // namespace

TARNWICK_PACKAGE(song_list) {
    Description p("song-list", packages::kSongList);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kLeaderboardColouring,
                 packages::kPackage14, packages::kListRows, packages::kPackage45,
                 packages::kCheckBox, packages::kPackage48});
    auto byTitle = Sorter(12);
    auto byLevel = Hidden(Sorter(13));
    auto titles = List();
    auto levels = Hidden(List());
    auto notice = Hidden(Selection({0, kListTop - 6, look::kScreenWidth, 20}, 0));
    notice->Add(TextObj({0, 0, look::kScreenWidth, 18}, From(packages::kMenuTexts, 319),
                        {From(packages::kMenuFonts, 67)}, {1, false}));
    auto select = softkeys::Key(softkeys::kSelect, 0);
    auto back = softkeys::Key(softkeys::kClear, -68);

    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(Sprite({0, 0, look::kScreenWidth, 120}, From(packages::kLeaderboardColouring, 0)));
    root->Add(Shape({0, kSorterTop, look::kScreenWidth, kSorterHeight}, look::kPanel));
    root->Add(byTitle);
    root->Add(byLevel);
    root->Add(titles);
    root->Add(levels);
    root->Add(notice);
    root->Add(select);
    root->Add(back);

    p.Add(root);
    p.Add(select);
    p.Add(back);
    p.Set(3, byTitle);
    p.Set(4, byLevel);
    p.Set(5, notice);
    p.Set(6, From(packages::kMenuTexts, 12));
    p.Set(7, From(packages::kMenuTexts, 13));
    p.Set(8, From(packages::kMenuTexts, 319));
    p.Set(9, Bitmap(DownloadIcon()));
    p.Set(11, titles);
    p.Set(12, levels);
    p.Set(13, Clock({}));
    p.Set(14, Clock({}));
    return p;
}
