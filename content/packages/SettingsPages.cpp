// The text pages and the language list of the settings screens.
//
// Package 0x198033, the language menu:
//   0 root, 1-2 soft keys, 3 the list of the five languages (selections with the
//   select-language commands), 4 the title, 5 the bar right of the title.
// Package 0x2a8055, one help, about or credits page (the screen sets both texts):
//   0 root, 1-2 soft keys, 3 the text scroller (element 0 the body), 4 the title, 5 the body,
//   6 the bar right of the title.
// Package 0x2d805b, the usage-tracking page:
//   0 root, 1-2 soft keys, 3 the text scroller, 4 the title, 5 the button caption, 6 the bar,
//   7 the button list, 8 the button (command 144).
// Package 0x2d005a, the terms page:
//   0 root, 1-2 soft keys, 3 the text scroller, 4 the title, 6 the bar, 7 the list of the
//   three web pages (terms, privacy, licence).

#include "content/Lists.h"
#include "content/Look.h"
#include "content/SoftKeys.h"

using namespace bundle;

namespace {

constexpr uint32_t kFonts = 0x805e8088;
constexpr uint32_t kMenuTexts = 0x80520083;
constexpr int kTitleFont = 46;
constexpr int kItemFont = 33;
constexpr int kBodyFont = 86;
constexpr int kBodyAccentFont = 85;
constexpr int kBodyTipFont = 87;
constexpr int16_t kMargin = 16;
constexpr int16_t kTop = 64;
constexpr int16_t kRowHeight = 44;

// Commands of the pages' selections.
constexpr int16_t kLanguageCommands[5] = {-102, -99, -121, -101, -108};
constexpr int16_t kToggleTracking = 144;
// Terms of use, privacy policy, licence (the web-page commands).
constexpr int16_t kWebPages[3] = {20, 19, 18};

const std::vector<uint32_t> kRunX = {0x1a0034, 0x805e8088, 0x804f8082, 0x80520083, 0x8001};
const std::vector<uint32_t> kRunY = {0x6800d, 0x7000e, 0x7800f, 0x80010, 0x88011, 0x90012,
                                     0xa0014, 0xa8015, 0xb0016, 0xc0018, 0xd801b, 0xb8017};

std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parts every page shares: the root with its background, the soft keys (entries 1, 2),
// the title and the bar right of it.
struct Page {
    std::shared_ptr<ViewportNode> root = Viewport(look::kScreen);
    std::shared_ptr<SelectionNode> select = softkeys::Key(softkeys::kSelect, 0);
    std::shared_ptr<SelectionNode> clear = softkeys::Key(softkeys::kClear, -68);
    Obj title;
    Obj bar = Shape({246, 40, 58, 3}, look::kAccent);

    explicit Page(Obj caption) {
        title = TextObj({kMargin, 18, 230, 30}, std::move(caption), {From(kFonts, kTitleFont)});
        root->Add(Shape(look::kScreen, look::kBackground));
        root->Add(title);
        root->Add(bar);
    }
    // Adds the root and soft keys as entries 0-2 and the scene's components to the root.
    void Start(Description& p, const std::vector<Obj>& components) {
        for (const Obj& c : components) {
            root->Add(c);
        }
        root->Add(select);
        root->Add(clear);
        p.Add(root);
        p.Add(select);
        p.Add(clear);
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
                   {From(kFonts, kBodyFont), From(kFonts, kBodyAccentFont),
                    From(kFonts, kBodyTipFont)},
                   TextStyle{0, true});
}

// A row of a selection list: a panel with a caption.
std::shared_ptr<SelectionNode> Row(int16_t y, int16_t width, int16_t command, Obj caption) {
    auto row = Selection({0, y, width, kRowHeight - 4}, command);
    row->Add(Shape({0, 0, width, kRowHeight - 4}, look::kPanel));
    row->Add(TextObj({12, 10, static_cast<int16_t>(width - 24), 24}, std::move(caption),
                     {From(kFonts, kItemFont)}));
    return row;
}

} // namespace

TARNWICK_PACKAGE(language_menu) {
    Description p("language-menu", 0x198033);
    p.DependsOn(Join(kRunX, kRunY));
    Page page(From(kMenuTexts, 180));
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
    return p;
}

TARNWICK_PACKAGE(help_page) {
    Description p("help-page", 0x2a8055);
    p.DependsOn(Join(kRunX, {0xc0018, 0xd801b, 0x110022, 0x118023}));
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
    Description p("tracking-page", 0x2d805b);
    p.DependsOn(Join({0x180030}, Join(kRunX, {0xc0018, 0xd801b, 0x110022, 0x118023})));
    Page page(From(kMenuTexts, 181));
    const Box box{kMargin, kTop, 288, 250};
    auto scroller = TextScroller(box, BodyText(box));
    auto caption = TextObj({12, 10, 264, 24}, nullptr, {From(kFonts, kItemFont)});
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
    Description p("terms-page", 0x2d005a);
    p.DependsOn(Join({0x180030}, Join(kRunX, {0xc0018, 0xd801b, 0x110022, 0x118023})));
    Page page(From(kMenuTexts, 182));
    const Box box{kMargin, kTop, 288, 200};
    auto scroller = TextScroller(box, BodyText(box));
    auto links = List({kMargin, 284, 288, 3 * kRowHeight}, false);
    for (int i = 0; i < 3; ++i) {
        links->Element(Row(static_cast<int16_t>(i * kRowHeight), 288, kWebPages[i],
                           From(kMenuTexts, 183 + i)));
    }
    page.Start(p, {scroller, links});
    p.Add(scroller);
    p.Add(page.title);
    p.Set(6, page.bar);
    p.Add(links);
    return p;
}
