// Package 0x25804b: the content of prompt popups. 0 the content viewport, 1 the message,
// 2 and 3 unused, 4 the choice list (choices of 44 pixels made by the code and stacked in the
// list's own content viewport, its child 0), 5 the choices' label font.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(prompt_popup) {
    Description p("prompt-popup", packages::kPromptPopup);
    p.DependsOn({packages::kMenuFonts, packages::kPopupFrame, packages::kPromptLabels,
                 packages::kPopupTexts});
    const auto message = TextObj({0, 0, look::kPopupTextWidth, 20}, nullptr,
                                 {From(packages::kMenuFonts, MenuFontsEntries::kMessage),
                                  From(packages::kMenuFonts, MenuFontsEntries::kMessageHighlight)},
                                 {0, true});
    const auto choices = Scroller({0, 33, look::kPopupTextWidth, 2 * look::kPromptChoiceHeight}, 4,
                                  look::kPromptChoiceHeight);
    choices->Add(Viewport({0, 0, look::kPopupTextWidth, 2 * look::kPromptChoiceHeight}));
    p.Add(Viewport({0, 0, look::kPopupTextWidth, 120})->Add(message)->Add(choices));
    p.Add(message);
    p.Set(4, choices);
    p.Set(5, From(packages::kMenuFonts, MenuFontsEntries::kPromptChoice));
    return p;
}
