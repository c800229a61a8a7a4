#pragma once

// The layout check of a screen, read back from the real drawing: every text the screen shows
// must be seen whole. Each text is drawn alone (every component that is neither the text nor
// one of its ancestors hidden) to find the box its ink takes, and then:
// - covered: what is drawn after it, drawn alone in turn, must leave that box (and a margin of
//   kMargin pixels round it) empty;
// - crossed: what is drawn before it (3D views, the screens' moving backdrops, left out) must
//   have no edges in the box but straight lines across the whole of it (the bands and borders
//   of the panel or row the text sits on), and no such line up and down through its ink (a
//   text running from its panel onto another ground);
// - cut: its lines must lie inside the screen, and across inside the clip of every viewport
//   holding it (lists scroll rows out of their clip on purpose, up and down).
// Texts with no ink (empty, faded out, scrolled out of their list's clip) are not looked at.
// With TARNWICK_LAYOUT_TRACE set, every text's box and counts are printed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/String.h"
#include "graphics/Component.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"
#include "tests/support/GLContext.h"

namespace layoutcheck {

using Rgba = test::GLContext::Rgba;
// Renders the application as it stands and answers the frame read back (width x height).
using Renderer = std::function<std::vector<Rgba>()>;

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    bool Empty() const { return right < left || bottom < top; }
    void Add(int x, int y) {
        if (Empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

struct Fault {
    std::string text; // the caption shown
    std::string what; // "covered: ...", "crossed: ..." or "cut by ..."
    Box box;          // the text's box on screen
};

inline std::string Utf8(const String* text) {
    std::string out;
    for (int32_t i = 0; text != nullptr && i < text->GetLength(); ++i) {
        const char16_t c = text->GetCharAt(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Every visible text under the component, in drawing order, from the component `from` on
// when it is given (`started` tells whether it has been passed).
inline void VisibleTexts(Component& component, std::vector<Text*>& out,
                         const Component* from = nullptr, bool* started = nullptr) {
    if (!component.IsVisible()) {
        return;
    }
    if (from != nullptr && &component == from) {
        *started = true;
    }
    auto* text = dynamic_cast<Text*>(&component);
    if (text != nullptr && (from == nullptr || *started)) {
        const String* caption = text->GetDisplayedCaption();
        if (caption != nullptr && !caption->IsEmpty() && text->GetOpacity() > 0) {
            out.push_back(text);
        }
    }
    if (auto* viewport = dynamic_cast<Viewport*>(&component)) {
        for (Component* c = viewport->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
            VisibleTexts(*c, out, from, started);
        }
    }
}

// The box a text's lines take on screen by its own measures (alignment, line widths and
// height), for texts in plain viewports.
inline Box MeasuredBox(const Text& text) {
    Box box;
    const int left = text.GetAbsoluteLeft();
    const int top = text.GetAbsoluteTop();
    const int lineHeight = text.GetLineHeight();
    const int lines = text.IsWordWrap() ? std::max<int>(1, text.GetNbLines()) : 1;
    for (int k = 0; k < lines; ++k) {
        const int width = text.GetLineWidth(k);
        if (width <= 0) {
            continue;
        }
        const int x = left + DisplayContext::GetAlignmentOffsetX(
                                 text.GetAlignment(), text.GetWidth(), static_cast<int16_t>(width));
        box.Add(x, top + k * lineHeight);
        box.Add(x + width - 1, top + (k + 1) * lineHeight - 1);
    }
    return box;
}

// The screen area the clipping viewports holding the component leave it (lists scroll their
// rows out of it on purpose; across, a row's text must fit its clip).
inline Box ClipOf(const Component& component) {
    Box clip{-32768, -32768, 32767, 32767};
    for (const Viewport* v = component.GetViewport(); v != nullptr; v = v->GetViewport()) {
        if (!v->IsClipping()) {
            continue;
        }
        const int left = v->GetAbsoluteLeft();
        const int top = v->GetAbsoluteTop();
        clip.left = std::max(clip.left, left);
        clip.top = std::max(clip.top, top);
        clip.right = std::min(clip.right, left + v->GetWidth() - 1);
        clip.bottom = std::min(clip.bottom, top + v->GetHeight() - 1);
    }
    return clip;
}

// Hides components for a look at part of the drawing; the destructor shows them again.
class Hidden {
public:
    Hidden() = default;
    Hidden(const Hidden&) = delete;
    Hidden& operator=(const Hidden&) = delete;
    ~Hidden() {
        for (Component* c : mHidden) {
            c->SetVisible(true);
        }
    }
    void Hide(Component* c) {
        if (c->IsVisible()) {
            c->SetVisible(false);
            mHidden.push_back(c);
        }
    }
    // Every component that is neither `keep` nor one of its ancestors: those drawn before it
    // when `before`, those drawn after it when `after`.
    void Around(Component& keep, bool before, bool after) {
        for (Component* on = &keep; on->GetViewport() != nullptr; on = on->GetViewport()) {
            bool passed = false;
            for (Component* c = on->GetViewport()->GetFirstChild(); c != nullptr;
                 c = c->GetNextSibling()) {
                if (c == on) {
                    passed = true;
                } else if (passed ? after : before) {
                    Hide(c);
                }
            }
        }
    }

    // Every 3D view under the root that does not hold `keep`.
    void Views3D(Component& root, const Component& keep) {
        if (dynamic_cast<Viewport3D*>(&root) != nullptr && !root.IsSelfOrAncestorOf(&keep)) {
            Hide(&root);
            return;
        }
        if (auto* viewport = dynamic_cast<Viewport*>(&root)) {
            for (Component* c = viewport->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
                Views3D(*c, keep);
            }
        }
    }

private:
    std::vector<Component*> mHidden;
};

// The pixels a text keeps clear round its ink.
constexpr int kMargin = 2;

inline bool Differs(const Rgba& a, const Rgba& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
}

// The edge pixels of what lies under a text's box (with its margin) that belong
// to something poking into the box: a ring, a light, a corner. A straight edge running across
// the whole box (a band of a header, the border of the panel or row the text sits on) is the
// text's ground and is not counted.
inline int CrossingEdges(const std::vector<Rgba>& under, int width, int height, const Box& ink) {
    const int left = ink.left;
    const int top = ink.top;
    const int right = std::min(width - 2, ink.right);
    const int bottom = std::min(height - 2, ink.bottom);
    const auto at = [&under, width](int x, int y) -> const Rgba& {
        return under[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    const auto sharp = [](const Rgba& a, const Rgba& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    };
    // Rows with a horizontal edge below nearly all their width, columns with a vertical edge
    // right of nearly all their height.
    std::vector<bool> acrossRow(static_cast<size_t>(bottom + 1), false);
    std::vector<bool> acrossColumn(static_cast<size_t>(right + 1), false);
    for (int y = top; y <= bottom; ++y) {
        int n = 0;
        for (int x = left; x <= right; ++x) {
            n += sharp(at(x, y), at(x, y + 1)) ? 1 : 0;
        }
        acrossRow[static_cast<size_t>(y)] = n * 10 >= (right - left + 1) * 9;
    }
    for (int x = left; x <= right; ++x) {
        int n = 0;
        for (int y = top; y <= bottom; ++y) {
            n += sharp(at(x, y), at(x + 1, y)) ? 1 : 0;
        }
        acrossColumn[static_cast<size_t>(x)] = n * 10 >= (bottom - top + 1) * 9;
    }
    int edges = 0;
    // A vertical edge across the whole box between the ink's first and last columns splits the
    // text over two grounds (a label running from its button onto the button's end): every
    // pixel of it counts.
    for (int x = left + kMargin + 1; x < right - kMargin; ++x) {
        if (acrossColumn[static_cast<size_t>(x)]) {
            edges += bottom - top + 1;
        }
    }
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const bool horizontal =
                !acrossRow[static_cast<size_t>(y)] && sharp(at(x, y), at(x, y + 1));
            const bool vertical =
                !acrossColumn[static_cast<size_t>(x)] && sharp(at(x, y), at(x + 1, y));
            edges += horizontal || vertical ? 1 : 0;
        }
    }
    return edges;
}

// The faults of every text on screen under the root (the application), from the component
// `from` on in drawing order (a popup's layer: what lies under a popup is covered by it on
// purpose). More than 8 pixels make a text covered or crossed (the end of a title's bar may
// touch its last letter). A text that a ticker scrolls through its clip (`scrolling`) is not
// cut.
inline std::vector<Fault> Check(Component& root, const Renderer& render, int width, int height,
                                const Component* from = nullptr,
                                const std::vector<const Text*>& scrolling = {}) {
    std::vector<Fault> faults;
    std::vector<Text*> texts;
    bool started = false;
    VisibleTexts(root, texts, from, &started);
    for (Text* text : texts) {
        std::vector<Rgba> alone;
        std::vector<Rgba> ground;
        std::vector<Rgba> after;
        {
            Hidden others;
            others.Around(*text, true, true);
            alone = render();
            others.Hide(text);
            ground = render();
        }
        std::vector<Rgba> under;
        {
            Hidden earlier;
            earlier.Around(*text, true, false);
            earlier.Hide(text);
            after = render();
        }
        {
            Hidden later;
            later.Around(*text, false, true);
            later.Hide(text);
            later.Views3D(root, *text);
            under = render();
        }
        Box ink;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (Differs(alone[i], ground[i])) {
                    ink.Add(x, y);
                }
            }
        }
        if (ink.Empty()) {
            continue;
        }
        // The box with the margin a text keeps from what is round it.
        const Box margin{std::max(0, ink.left - kMargin), std::max(0, ink.top - kMargin),
                         std::min(width - 1, ink.right + kMargin),
                         std::min(height - 1, ink.bottom + kMargin)};
        int covered = 0;
        for (int y = margin.top; y <= margin.bottom; ++y) {
            for (int x = margin.left; x <= margin.right; ++x) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                covered += Differs(after[i], ground[i]) ? 1 : 0;
            }
        }
        const int edges = CrossingEdges(under, width, height, margin);
        const std::string caption = Utf8(text->GetDisplayedCaption());
        if (std::getenv("TARNWICK_LAYOUT_TRACE") != nullptr) {
            std::fprintf(stderr, "text \"%s\" box (%d, %d)-(%d, %d) covered %d edges under %d\n",
                         caption.c_str(), ink.left, ink.top, ink.right, ink.bottom, covered, edges);
        }
        if (covered > 8) {
            faults.push_back({caption,
                              "covered: what is drawn after it puts " + std::to_string(covered) +
                                  " pixels into its box",
                              ink});
        }
        if (edges > 8) {
            faults.push_back({caption,
                              "crossed: what lies under it puts " + std::to_string(edges) +
                                  " edge pixels into its box",
                              ink});
        }
        if (std::find(scrolling.begin(), scrolling.end(), text) != scrolling.end()) {
            continue;
        }
        const Box measured = MeasuredBox(*text);
        const Box box = measured.Empty() ? ink : measured;
        if (box.left < 0 || box.top < 0 || box.right >= width || box.bottom >= height) {
            faults.push_back({caption, "cut by the screen edge", box});
        } else if (const Box clip = ClipOf(*text);
                   !measured.Empty() && (box.left < clip.left || box.right > clip.right)) {
            faults.push_back({caption,
                              "cut by the clip of a viewport holding it, (" +
                                  std::to_string(clip.left) + ", " + std::to_string(clip.right) +
                                  ") across",
                              box});
        }
    }
    return faults;
}

inline std::string Describe(const std::vector<Fault>& faults) {
    std::string out;
    for (const Fault& f : faults) {
        out += "  \"" + f.text + "\" at (" + std::to_string(f.box.left) + ", " +
               std::to_string(f.box.top) + ")-(" + std::to_string(f.box.right) + ", " +
               std::to_string(f.box.bottom) + "): " + f.what + "\n";
    }
    return out;
}

} // namespace layoutcheck
