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

using namespace bundle;

namespace {

constexpr uint32_t kFonts = 0x805e8088;
constexpr uint32_t kMenuTexts = 0x80520083;
constexpr int16_t kW = 288;

} // namespace

TARNWICK_PACKAGE(statistics_page) {
    Description p("statistics-page", 0x1d003a);
    p.DependsOn({0x1a0034, 0x805e8088, 0x804f8082, 0x80520083, 0x8001, 0x120024, 0xd001a,
                 0x128025, 0x130026});
    auto page = List({16, 64, kW, 370}, false);
    auto content = Viewport({0, 0, kW, 700});
    page->Element(content);
    std::vector<Obj> values;
    int16_t y = 0;
    auto label = [&](int text) {
        content->Add(TextObj({0, y, kW, 20}, From(kMenuTexts, text), {From(kFonts, 77)}));
        y = static_cast<int16_t>(y + 20);
    };
    auto value = [&](int font) {
        auto v = TextObj({8, y, static_cast<int16_t>(kW - 8), 26}, bundle::String("-"),
                         {From(kFonts, font)});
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
                         {From(kFonts, 150)});
        content->Add(v);
        values.push_back(v);
    }
    y = static_cast<int16_t>(y + 32);
    label(159);
    value(150);
    auto songView = Viewport({8, y, static_cast<int16_t>(kW - 16), 24})->Clip();
    auto song = TextObj({0, 0, static_cast<int16_t>(kW - 16), 24}, bundle::String("-"),
                        {From(kFonts, 77)});
    songView->Add(song);
    content->Add(songView);
    values.push_back(song);
    y = static_cast<int16_t>(y + 28);
    value(149);

    ScreenFrame frame;
    frame.Start(p, {TextObj({16, 18, 230, 30}, From(kMenuTexts, 187), {From(kFonts, 46)}), page});
    p.Add(page); // 3
    for (const Obj& v : values) { // 4-17
        p.Add(v);
    }
    p.Add(songView); // 18
    return p;
}
