#pragma once

// Pieces shared by the online screens' packages (play live, co-op, leaderboards, the inbox
// and the friends lists): the shared packages, the dependency runs of the game library's
// table, a page frame with a title and the bar right of it, and a menu row.

#include <vector>

#include "content/ScreenFrame.h"
#include "songs/PackageIdsGenerated.h"

namespace online {

constexpr int kTitleFont = MenuFontsEntries::kTitle;
constexpr int kRowFont = MenuFontsEntries::kSubMenuItem;
constexpr int kBodyFont = MenuFontsEntries::kBody;
constexpr int kBodyAccentFont = MenuFontsEntries::kBodyAccent;
constexpr int16_t kMargin = 16;
constexpr int16_t kTop = 64;
constexpr int16_t kRowHeight = 44;

inline const std::vector<uint32_t> kRunX = {packages::kSoftKeys, packages::kMenuFonts,
                                            packages::kAppTexts, packages::kMenuTexts,
                                            packages::kMenuTransition};
inline const std::vector<uint32_t> kRunY = {
    packages::kPackage13, packages::kPackage14, packages::kPackage15,
    packages::kPackage16, packages::kPackage17, packages::kPackage18,
    packages::kPackage20, packages::kPackage21, packages::kSubMenuAnimation,
    packages::kPackage24, packages::kPackage27, packages::kSubMenuDecoration};
inline const std::vector<uint32_t> kRunZ = {packages::kLeaderboardColouring,
                                            packages::kPackage14,
                                            packages::kListRows,
                                            packages::kPackage45,
                                            packages::kCheckBox,
                                            packages::kPackage48};

inline std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bundle::Obj MenuText(int text) {
    return bundle::From(packages::kMenuTexts, text);
}
inline bundle::Obj MenuFont(int font) {
    return bundle::From(packages::kMenuFonts, font);
}

// The screen frame with a title (menu text `title`) and the accent bar right of it.
struct OnlinePage : ScreenFrame {
    std::shared_ptr<bundle::TextNode> title;
    bundle::Obj bar = bundle::Shape({246, 40, 58, 3}, look::kAccent);

    explicit OnlinePage(int titleText, int16_t selectCommand = 0) : ScreenFrame(selectCommand) {
        title =
            bundle::TextObj({kMargin, 18, 230, 30}, MenuText(titleText), {MenuFont(kTitleFont)});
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
