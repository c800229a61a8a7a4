// Package 0x248049: the frame of every popup.
//   0 frame viewport (the whole popup, inserted into the scene)
//   1 area viewport (the panel's width; the content goes in at +20, +20)
//   2 background panel, coloured by entry 3 or 4 and sized by the popup
//   3, 4 panel colour for ordinary popups / for warnings (popup type 1)
//   5 overlay viewport, sized like the panel
//   6 emblem sprite, recoloured by palette 7 or 8; hidden (see below)
//   7, 8 emblem palette for ordinary popups / for warnings
//   9 header sprite, centred on top of the panel
//   10 open animation (268 ms; the close plays it backwards)

#include "content/Art.h"
#include "content/Look.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr uint8_t kEmblemOpacity = 20;

} // namespace

TARNWICK_PACKAGE(popup_frame) {
    Description p("popup-frame", packages::kPopupFrame);
    const auto dim = Shape(look::kScreen, look::kShadow, 0);
    const auto background = Shape({0, 300, look::kPopupWidth, 180}, look::kPanel);
    // The emblem is placed in the middle of the panel, where every popup has its texts (a
    // question its choices): it stays hidden, so that nothing is drawn under them.
    const auto emblem = Hidden(
        Sprite({112, 40, 96, 96}, MaskBitmap(art::NoteEmblem(96, kEmblemOpacity), look::kText)));
    const auto overlay = PassThrough(Viewport({0, 300, look::kPopupWidth, 180})->Add(emblem));
    const auto header =
        Sprite({0, 284, look::kPopupWidth, 16}, Bitmap(art::PopupHeader(look::kPopupWidth, 16)));
    const auto area = Viewport(look::kScreen)->Add(background)->Add(overlay)->Add(header);
    p.Add(Viewport(look::kScreen)->Add(dim)->Add(area));
    p.Add(area);
    p.Add(background);
    p.Add(Color(look::kPanel));
    p.Add(Color(look::kPanelWarning));
    p.Add(overlay);
    p.Add(emblem);
    p.Add(MaskPalette(look::kText));
    p.Add(MaskPalette(look::kAccent));
    p.Add(header);
    // The panel rises from below while the screen behind it dims.
    const int16_t open = look::kPopupOpenMs;
    p.Add(Sequence({Animate(area, Channel::kPosition, {{0, 0, 200}, {open, 0, 0}}, 2),
                    Animate(dim, Channel::kOpacity, {{0, 0}, {open, 150}})},
                   {{0, open}, {0, open}}));
    return p;
}
