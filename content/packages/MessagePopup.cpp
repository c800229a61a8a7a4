// Package 0x25004a: the content of message and request popups. 0 the content viewport (its
// height becomes the text's), 1 the message (fonts 35 and 36 of the menu fonts), 2 the
// ellipsis of a request popup.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(message_popup) {
    Description p("message-popup", packages::kMessagePopup);
    p.DependsOn({packages::kMenuFonts, packages::kPopupFrame, packages::kPromptLabels,
                 packages::kPopupTexts});
    const Obj plain = From(packages::kMenuFonts, MenuFontsEntries::kMessage);
    const Obj highlighted = From(packages::kMenuFonts, MenuFontsEntries::kMessageHighlight);
    const auto message =
        TextObj({0, 0, look::kPopupTextWidth, 20}, nullptr, {plain, highlighted}, {0, true});
    p.Add(Viewport({0, 0, look::kPopupTextWidth, 20})->Add(message));
    p.Add(message);
    p.Add(TextObj({0, 20, 40, 20}, nullptr, {plain}));
    return p;
}
