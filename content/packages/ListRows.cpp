// Package 0x40008: what every list row shares.
//   0 the line under a row (320 x 2); 1 the fill of a selected row (320 x 60)
//   2 the header rows' bar (320 x 34, paletted); 15 its palette in a leaderboard session
//   4 the centre-left text's font; 5 the selected top-left font; 7 the unselected top-left
//   font; 8 the bottom texts' font; 9 the header rows' font
//   16-22 the names of difficulty levels 0 to 6 (menu texts 90-96)

#include "content/Look.h"

using namespace bundle;

namespace {

constexpr uint32_t kMenuFonts = 0x805e8088;
constexpr uint32_t kMenuTexts = 0x80520083;

Image Line() {
    Image line(320, 2, Opaque(look::kPanelEdge));
    return line;
}

Image SelectedFill() {
    Image fill(320, 60);
    fill.VerticalGradient(0, 0, 320, 60, Opaque(look::kPanel), Opaque({58, 52, 40}));
    fill.FillRect(0, 0, 4, 60, Opaque(look::kAccent));
    return fill;
}

Image HeaderBar() {
    Image bar(320, 34);
    bar.VerticalGradient(0, 0, 320, 34, Opaque({52, 58, 92}), Opaque(look::kPanel));
    return bar;
}

} // namespace

TARNWICK_PACKAGE(list_rows) {
    Description p("list-rows", 0x40008);
    p.DependsOn({0x805e8088, 0x80520083});
    p.Set(0, Bitmap(Line()));
    p.Set(1, Bitmap(SelectedFill(), BitmapFormat::kRgb565));
    p.Set(2, Bitmap(HeaderBar()));
    p.Set(4, From(kMenuFonts, 67));
    p.Set(5, From(kMenuFonts, 1));
    p.Set(7, From(kMenuFonts, 0));
    p.Set(8, From(kMenuFonts, 4));
    p.Set(9, From(kMenuFonts, 46));
    p.Set(15, PaletteOf({Opaque({90, 40, 40}), Opaque({60, 30, 30})}));
    for (int level = 0; level < 7; ++level) {
        p.Set(16 + level, From(kMenuTexts, 90 + level));
    }
    return p;
}
