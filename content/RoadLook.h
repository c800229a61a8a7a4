#pragma once

// Pieces shared by the screens on the road of a song (musician select, loading, pause,
// results): the shared packages they take texts and fonts from, and a menu row.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

namespace road {

// Menu fonts the rows and captions use.
constexpr int kRowFont = 69;
constexpr int kTitleFont = 1;
constexpr int kBodyFont = 102;
constexpr int kAccentFont = 104;

// A text showing menu text `text` (or nothing, filled by the screen, when text < 0).
inline std::shared_ptr<bundle::TextNode> MenuText(bundle::Box box, int text, int font,
                                                  bundle::TextStyle style = {}) {
    using namespace bundle;
    return TextObj(box, text >= 0 ? From(packages::kMenuTexts, text) : nullptr,
                   {From(packages::kMenuFonts, font)}, style);
}

// A list row of `height` pixels across `width`: a panel (child 0 is the caption when
// `withCaption`) carrying `command`.
inline std::shared_ptr<bundle::SelectionNode> Row(int16_t width, int16_t height, int16_t command,
                                                  int text) {
    using namespace bundle;
    auto row = Selection({0, 0, width, height}, command);
    row->Add(MenuText(
        {12, static_cast<int16_t>((height - 20) / 2), static_cast<int16_t>(width - 24), 20}, text,
        kRowFont));
    row->Add(Shape({4, static_cast<int16_t>(height - 2), static_cast<int16_t>(width - 8), 1},
                   look::kPanelEdge));
    return row;
}

// A vertical list: the scroller, its window (child 0) and the rows in it, which are the
// scroller's elements in order.
inline std::shared_ptr<bundle::ScrollerNode> List(bundle::Box box, int16_t rowHeight,
                                                  std::vector<bundle::Obj> rows) {
    using namespace bundle;
    const auto count = static_cast<int32_t>(rows.size());
    const auto window = Viewport({0, 0, box.width, static_cast<int16_t>(count * rowHeight)});
    for (const Obj& row : rows) {
        window->Add(row);
    }
    auto list = Scroller(box, count, rowHeight);
    list->Add(window);
    return list->Window(window)->Elements(std::move(rows));
}

} // namespace road
