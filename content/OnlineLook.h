#pragma once

// Pieces shared by the online screens' packages (play live, co-op, leaderboards, the inbox
// and the friends lists): the shared packages, the dependency runs of the game library's
// table, a page frame with a title and the bar right of it, and a menu row.

#include <vector>

#include "content/ScreenFrame.h"

namespace online {

constexpr uint32_t kMenuFonts = 0x805e8088;
constexpr uint32_t kMenuTexts = 0x80520083;
constexpr int kTitleFont = 46;
constexpr int kRowFont = 33;
constexpr int kBodyFont = 86;
constexpr int kBodyAccentFont = 85;
constexpr int16_t kMargin = 16;
constexpr int16_t kTop = 64;
constexpr int16_t kRowHeight = 44;

inline const std::vector<uint32_t> kRunX = {0x1a0034, 0x805e8088, 0x804f8082, 0x80520083,
                                            0x8001};
inline const std::vector<uint32_t> kRunY = {0x6800d, 0x7000e, 0x7800f, 0x80010,
                                            0x88011, 0x90012, 0xa0014, 0xa8015,
                                            0xb0016, 0xc0018, 0xd801b, 0xb8017};
inline const std::vector<uint32_t> kRunZ = {0xe001c, 0x7000e,  0x40008,
                                            0x16802d, 0x17802f, 0x180030};

inline std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bundle::Obj MenuText(int text) { return bundle::From(kMenuTexts, text); }
inline bundle::Obj MenuFont(int font) { return bundle::From(kMenuFonts, font); }

// The screen frame with a title (menu text `title`) and the accent bar right of it.
struct OnlinePage : ScreenFrame {
    std::shared_ptr<bundle::TextNode> title;
    bundle::Obj bar = bundle::Shape({246, 40, 58, 3}, look::kAccent);

    explicit OnlinePage(int titleText, int16_t selectCommand = 0)
        : ScreenFrame(selectCommand) {
        title = bundle::TextObj({kMargin, 18, 230, 30}, MenuText(titleText),
                                {MenuFont(kTitleFont)});
        root->Add(title);
        root->Add(bar);
    }
};

// A row of the sub-menus: a selection carrying `command` whose child 0 is its caption (none
// when `text` is negative: the package adds its own).
inline std::shared_ptr<bundle::SelectionNode> MenuRow(int16_t y, int16_t command, int text) {
    using namespace bundle;
    auto row = Selection({0, y, 288, kRowHeight}, command);
    if (text >= 0) {
        row->Add(TextObj({12, 12, 264, 22}, MenuText(text), {MenuFont(kRowFont)}));
    }
    row->Add(Shape({4, kRowHeight - 2, 280, 1}, look::kPanelEdge));
    return row;
}

} // namespace online
