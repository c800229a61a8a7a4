// Package 0x40008: the pictures and fonts of every list row (song, store, message, friend,
// band and group-header rows).
//   0 the top line, 320 x 2
//   1 the fill of the selected row, 320 x 60
//   2 the group-header band (paletted: its palette is swapped for entry 15 on the leaderboards)
//   3 the unselected top-left font      4 the centre-left font
//   5 the selected top-left font        6, 7 the small fonts (plain, selected)
//   (3 and 5, the list item fonts, draw "*" as a star: the song rows write their best stars
//   as that many "*")
//   8 the selected bottom-left font
//   9 the song list's group-header font   10-14 unused
//   15 the leaderboards' palette of the group-header band
//   16-22 the names of difficulty levels 0 to 6 (menu texts 284-290)

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int kRowWidth = 320;
constexpr int kFillHeight = 60;
constexpr int kGroupHeight = 21;

Image TopLine() {
    Image line(kRowWidth, 2, Opaque(look::kPanelEdge));
    return line;
}

Image Fill() {
    Image fill(kRowWidth, kFillHeight);
    fill.VerticalGradient(0, 0, kRowWidth, kFillHeight, Opaque(look::kPanelEdge),
                          Opaque(look::kPanel));
    fill.FillRect(0, 0, 6, kFillHeight, Opaque(look::kAccent));
    return fill;
}

// The band's shape as alpha: solid with a softer last few rows.
Image GroupMask() {
    Image mask(kRowWidth, kGroupHeight, Rgba{255, 255, 255, 255});
    for (int y = kGroupHeight - 4; y < kGroupHeight; ++y) {
        const auto alpha = static_cast<uint8_t>(255 - (y - (kGroupHeight - 5)) * 48);
        mask.FillRect(0, y, kRowWidth, 1, Rgba{255, 255, 255, alpha});
    }
    return mask;
}

// A list item font that draws "*" as a star.
FontSpec WithStars(FontSpec font) {
    font.icons.push_back({u'*', GlyphIcon::kStar});
    return font;
}

} // namespace

TARNWICK_PACKAGE(list_rows) {
    Description p("list-rows", packages::kListRows);
    p.DependsOn({packages::kMenuFonts, packages::kMenuTexts});
    p.Add(Bitmap(TopLine()));
    p.Add(Bitmap(Fill(), BitmapFormat::kRgb565));
    p.Add(MaskBitmap(GroupMask(), look::kPanelEdge));
    p.Add(FontObj(WithStars(look::MenuFont())));                // 3 unselected top-left: list items
    p.Add(From(packages::kMenuFonts, MenuFontsEntries::kItem)); // 4 centre-left
    p.Add(FontObj(WithStars(look::MenuSelectedFont())));        // 5 selected top-left
    p.Add(From(packages::kMenuFonts, 67));                      // 6 small
    p.Add(From(packages::kMenuFonts, 66));                      // 7 small selected
    p.Add(From(packages::kMenuFonts, 4)); // 8 selected bottom-left: the accent body font
    p.Add(From(packages::kMenuFonts, MenuFontsEntries::kTitle)); // 9 group headers of the song list
    for (int i = 10; i < 15; ++i) {
        p.Add(Int(0));
    }
    p.Add(MaskPalette(look::kAccent));
    for (int level = 0; level < 7; ++level) {
        p.Add(From(packages::kMenuTexts, 284 + level));
    }
    return p;
}
