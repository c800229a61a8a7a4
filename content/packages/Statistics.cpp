// Package 0x1d003a: the statistics page.
//   0 root, 1-2 soft keys
//   3 the scroller; its window holds the page: a label (menu texts 151-159) over each value
//   4 favourite instrument, 5 obsession level, 6 tour completion, 7 total fans, 8 online fans,
//   9 usual difficulty, 10 achievements, 11-14 longest streaks (guitar, bass, drums, vocals),
//   15 best score, 16 the best song (inside 18), 17 the best score's instrument
//   18 the viewport that clips the best song and in which it scrolls
// A value shows "-" until the screen writes it.

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kW = 288;

} // namespace

TARNWICK_PACKAGE(statistics_page) {
    Description p("statistics-page", packages::kStatisticsPage);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kPackage36,
                 packages::kPackage26, packages::kPackage37, packages::kPackage38});
    auto page = List({16, 64, kW, 370}, false);
    auto content = Viewport({0, 0, kW, 700});
    page->Element(content);
    std::vector<Obj> values;
    int16_t y = 0;
    auto label = [&](int text) {
        content->Add(TextObj({0, y, kW, 20}, From(packages::kMenuTexts, text),
                             {From(packages::kMenuFonts, 77)}));
        y = static_cast<int16_t>(y + 20);
    };
    auto value = [&](int font) {
        auto v = TextObj({8, y, static_cast<int16_t>(kW - 8), 26}, bundle::String("-"),
                         {From(packages::kMenuFonts, font)});
        content->Add(v);
        values.push_back(v);
        y = static_cast<int16_t>(y + 32);
        return v;
    };
    const int labels[7] = {151, 152, 153, 154, 155, 156, 157};
    for (int i = 0; i < 7; ++i) {
        label(labels[i]);
        value(i == 0 ? 149 : 150);
    }
    label(158);
    for (int i = 0; i < 4; ++i) {
        auto v = TextObj({static_cast<int16_t>(8 + 70 * i), y, 66, 26}, bundle::String("-"),
                         {From(packages::kMenuFonts, MenuFontsEntries::kStatisticsAccent)});
        content->Add(v);
        values.push_back(v);
    }
    y = static_cast<int16_t>(y + 32);
    label(159);
    value(150);
    auto songView = Viewport({8, y, static_cast<int16_t>(kW - 16), 24})->Clip();
    auto song = TextObj({0, 0, static_cast<int16_t>(kW - 16), 24}, bundle::String("-"),
                        {From(packages::kMenuFonts, 77)});
    songView->Add(song);
    content->Add(songView);
    values.push_back(song);
    y = static_cast<int16_t>(y + 28);
    value(149);

    ScreenFrame frame;
    frame.Start(p, {TextObj({16, 18, 230, 30}, From(packages::kMenuTexts, 187),
                            {From(packages::kMenuFonts, MenuFontsEntries::kTitle)}),
                    page});
    p.Add(page);                  // 3
    for (const Obj& v : values) { // 4-17
        p.Add(v);
    }
    p.Add(songView); // 18
    return p;
}
