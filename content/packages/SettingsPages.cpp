// The text pages and the language list of the settings screens.
//
// Package 0x198033, the language menu:
//   0 root, 1-2 soft keys, 3 the list of the five languages (selections with the
//   select-language commands), 4 the title, 5 the bar right of the title, 6 the background
//   animation (empty), which the menu starts as it opens.
// Package 0x2a8055, one help, about or credits page (the screen sets both texts):
//   0 root, 1-2 soft keys, 3 the text scroller (element 0 the body), 4 the title, 5 the body,
//   6 the bar right of the title.
// Package 0x2d805b, the usage-tracking page:
//   0 root, 1-2 soft keys, 3 the text scroller, 4 the title, 5 the button caption, 6 the bar,
//   7 the button list, 8 the button (command 144).
// Packages 0x1c0038 (claims to fame), 0x2c8059 (about), 0x1c8039 (extras), 0x1b0036 (help),
// plain pages of rows: 0 root, 1-2 soft keys, 3 the rows' list, 4 the title, 5 the bar, 6 the
// background animation (empty).
// Package 0x2d005a, the terms page:
//   0 root, 1-2 soft keys, 3 the text scroller, 4 the title, 6 the bar, 7 the list of the
//   three web pages (terms, privacy, licence).

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int kTitleFont = MenuFontsEntries::kTitle;
constexpr int kItemFont = MenuFontsEntries::kSubMenuItem;
constexpr int kBodyFont = MenuFontsEntries::kBody;
constexpr int kBodyAccentFont = MenuFontsEntries::kBodyAccent;
constexpr int kBodyTipFont = MenuFontsEntries::kTipAccent;
constexpr int16_t kMargin = 16;
constexpr int16_t kTop = 64;
constexpr int16_t kRowHeight = 44;

// Commands of the pages' selections.
constexpr int16_t kLanguageCommands[5] = {-102, -99, -121, -101, -108};
constexpr int16_t kToggleTracking = 144;
// Terms of use, privacy policy, licence (the web-page commands).
constexpr int16_t kWebPages[3] = {20, 19, 18};

const std::vector<uint32_t> kRunX = {packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                                     packages::kMenuTexts, packages::kMenuTransition};
const std::vector<uint32_t> kRunY = {
    packages::kPackage13, packages::kPackage14, packages::kPackage15,
    packages::kPackage16, packages::kPackage17, packages::kPackage18,
    packages::kPackage20, packages::kPackage21, packages::kSubMenuAnimation,
    packages::kPackage24, packages::kPackage27, packages::kSubMenuDecoration};

std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parts every page shares: the screen frame (root and soft keys), the title and the bar
// right of it.
struct Page : ScreenFrame {
    Obj title;
    Obj bar = Shape({246, 40, 58, 3}, look::kAccent);

    explicit Page(Obj caption) {
        title = TextObj({kMargin, 18, 230, 30}, std::move(caption),
                        {From(packages::kMenuFonts, kTitleFont)});
        root->Add(title);
        root->Add(bar);
    }
};

// A scroller holding one block of text (its element 0).
std::shared_ptr<ListNode> TextScroller(Box box, Obj text) {
    auto list = List(box, false);
    list->Element(std::move(text));
    return list;
}

Obj BodyText(Box box) {
    return TextObj({0, 0, box.width, box.height}, nullptr,
                   {From(packages::kMenuFonts, kBodyFont),
                    From(packages::kMenuFonts, kBodyAccentFont),
                    From(packages::kMenuFonts, kBodyTipFont)},
                   TextStyle{0, true});
}

// A row of a selection list: a panel with a caption.
std::shared_ptr<SelectionNode> Row(int16_t y, int16_t width, int16_t command, Obj caption) {
    auto row = Selection({0, y, width, kRowHeight - 4}, command);
    row->Add(Shape({0, 0, width, kRowHeight - 4}, look::kPanel));
    row->Add(TextObj({12, 10, static_cast<int16_t>(width - 24), 24}, std::move(caption),
                     {From(packages::kMenuFonts, kItemFont)}));
    return row;
}

} // namespace

TARNWICK_PACKAGE(language_menu) {
    Description p("language-menu", packages::kLanguageMenu);
    p.DependsOn(Join(kRunX, kRunY));
    Page page(From(packages::kMenuTexts, 180));
    const char* names[5] = {"Deutsch", "English", "Español", "Français", "Italiano"};
    auto list = List({kMargin, kTop, 288, 5 * kRowHeight}, false);
    for (int i = 0; i < 5; ++i) {
        list->Element(Row(static_cast<int16_t>(i * kRowHeight), 288, kLanguageCommands[i],
                          bundle::String(names[i])));
    }
    page.Start(p, {list});
    p.Add(list);
    p.Add(page.title);
    p.Add(page.bar);
    p.Add(Clock({}));
    return p;
}

TARNWICK_PACKAGE(help_page) {
    Description p("help-page", packages::kHelpPage);
    p.DependsOn(Join(kRunX, {packages::kPackage24, packages::kPackage27, packages::kPackage34,
                             packages::kPackage35}));
    Page page(nullptr);
    const Box box{kMargin, kTop, 288, 360};
    const Obj body = BodyText(box);
    auto scroller = TextScroller(box, body);
    page.Start(p, {scroller});
    p.Add(scroller);
    p.Add(page.title);
    p.Add(body);
    p.Add(page.bar);
    return p;
}

TARNWICK_PACKAGE(tracking_page) {
    Description p("tracking-page", packages::kTrackingPage);
    p.DependsOn(
        Join({packages::kPackage48}, Join(kRunX, {packages::kPackage24, packages::kPackage27,
                                                  packages::kPackage34, packages::kPackage35})));
    Page page(From(packages::kMenuTexts, 181));
    const Box box{kMargin, kTop, 288, 250};
    auto scroller = TextScroller(box, BodyText(box));
    auto caption = TextObj({12, 10, 264, 24}, nullptr, {From(packages::kMenuFonts, kItemFont)});
    auto button = Selection({0, 0, 288, kRowHeight - 4}, kToggleTracking);
    button->Add(Shape({0, 0, 288, kRowHeight - 4}, look::kPanel));
    button->Add(caption);
    auto buttons = List({kMargin, 340, 288, kRowHeight}, false);
    buttons->Element(button);
    page.Start(p, {scroller, buttons});
    p.Add(scroller);
    p.Add(page.title);
    p.Add(caption);
    p.Add(page.bar);
    p.Add(buttons);
    p.Add(button);
    return p;
}

TARNWICK_PACKAGE(terms_page) {
    Description p("terms-page", packages::kTermsPage);
    p.DependsOn(
        Join({packages::kPackage48}, Join(kRunX, {packages::kPackage24, packages::kPackage27,
                                                  packages::kPackage34, packages::kPackage35})));
    Page page(From(packages::kMenuTexts, 182));
    const Box box{kMargin, kTop, 288, 200};
    auto scroller = TextScroller(box, BodyText(box));
    auto links = List({kMargin, 284, 288, 3 * kRowHeight}, false);
    for (int i = 0; i < 3; ++i) {
        links->Element(Row(static_cast<int16_t>(i * kRowHeight), 288, kWebPages[i],
                           From(packages::kMenuTexts, 183 + i)));
    }
    page.Start(p, {scroller, links});
    p.Add(scroller);
    p.Add(page.title);
    p.Set(6, page.bar);
    p.Add(links);
    return p;
}

namespace {

// A plain page of rows: each row a menu text and the command it runs.
Description RowsPage(const char* name, uint32_t id, int title,
                     const std::vector<std::pair<int16_t, int>>& rows) {
    Description p(name, id);
    p.DependsOn(Join(kRunX, kRunY));
    Page page(From(packages::kMenuTexts, title));
    auto list = List({kMargin, kTop, 288, 360}, false, true, static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        list->Element(Row(static_cast<int16_t>(i * kRowHeight), 288, rows[i].first,
                          From(packages::kMenuTexts, rows[i].second)));
    }
    page.Start(p, {list});
    p.Add(list);
    p.Add(page.title);
    p.Add(page.bar);
    p.Add(Clock({}));
    return p;
}

} // namespace

TARNWICK_PACKAGE(claims_to_fame_menu) {
    return RowsPage("claims-to-fame-menu", packages::kClaimsToFameMenu, 102,
                    {{23, 160}, {22, 157}, {21, 187}});
}

TARNWICK_PACKAGE(about_menu) {
    return RowsPage("about-menu", packages::kAboutMenu, 110,
                    {{157, 110}, {158, 112}, {142, 182}, {143, 181}});
}

TARNWICK_PACKAGE(extras_menu) {
    return RowsPage("extras-menu", packages::kExtrasMenu, 170, {{16, 102}, {141, 110}, {-22, 188}});
}

TARNWICK_PACKAGE(help_menu) {
    std::vector<std::pair<int16_t, int>> pages;
    for (int i = 0; i < 12; ++i) {
        pages.emplace_back(static_cast<int16_t>(145 + i), 86 + 2 * i);
    }
    return RowsPage("help-menu", packages::kHelpMenu, 188, pages);
}
