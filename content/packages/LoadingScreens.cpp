// Package 0x27004e: the loading screens (the song list being prepared, a song being loaded, a
// song pack being downloaded).
//   0 the root viewport; 1, 2 the soft keys (the clear key cancels a pack download)
//   3 the tip text, in the middle of the tip panel (fonts 77 and 87 of the menu fonts)
//   4 the pack-download caption; 5 the progress frame (hidden until a download shows it);
//   6 the progress bar inside it (222 x 32 when full)
//   7 "preparing the song list" (menu text 277); 8 the pack-download tip; 9 the pack-download
//   caption; 10 download failed; 11 download succeeded 12-15 the loading animations (guitar, bass,
//   drums, vocals): a pulse of the accent band 16 download succeeded with some of the pack's songs
//   left out; the pack not installed: 17 its songs would replace songs already on the device,
//   18 its files are damaged, 19 some of each

#include "content/Look.h"
#include "content/SoftKeys.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kBarWidth = 222;
constexpr int16_t kBarHeight = 32;
constexpr int16_t kFrameMargin = 4;

} // namespace

TARNWICK_PACKAGE(loading_screens) {
    Description p("loading-screens", packages::kLoadingScreens);
    // The game library loads these with the loading screens.
    p.DependsOn({packages::kTipsAndTrivia, packages::kSoftKeys, packages::kMenuFonts,
                 packages::kAppTexts, packages::kMenuTexts, packages::kMenuTransition,
                 packages::kPackage34, packages::kPackage35});
    const Obj tipFont = From(packages::kMenuFonts, MenuFontsEntries::kTip);
    const Obj tipAccent = From(packages::kMenuFonts, MenuFontsEntries::kTipAccent);
    auto tipPanel = Viewport({20, 140, 280, 160});
    tipPanel->Add(Shape({0, 0, 280, 160}, look::kPanel));
    const auto tip = TextObj({10, 60, 260, 40}, nullptr, {tipFont, tipAccent}, {1, true});
    tipPanel->Add(tip);
    const auto caption =
        TextObj({20, 100, 280, 24}, nullptr, {FontObj(look::MenuFont())}, {1, false});
    auto frame = Hidden(Viewport({(look::kScreenWidth - kBarWidth) / 2 - kFrameMargin, 310,
                                  kBarWidth + 2 * kFrameMargin, kBarHeight + 2 * kFrameMargin}));
    frame->Add(Shape({0, 0, kBarWidth + 2 * kFrameMargin, kBarHeight + 2 * kFrameMargin},
                     look::kPanelEdge));
    frame->Add(Shape({kFrameMargin, kFrameMargin, kBarWidth, kBarHeight}, look::kBackground));
    // The bar clips a full-width band: the screen sets the bar's width.
    auto barHolder = Viewport({kFrameMargin, kFrameMargin, 0, kBarHeight})->Clip();
    barHolder->Add(Shape({0, 0, kBarWidth, kBarHeight}, look::kAccent));
    frame->Add(barHolder);
    const auto band = PassThrough(Shape({0, 40, look::kScreenWidth, 6}, look::kAccent, 0));
    const auto select = softkeys::Key(softkeys::kSelect, 0);
    const auto clear = softkeys::Key(softkeys::kClear, -68);
    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(band);
    root->Add(caption);
    root->Add(tipPanel);
    root->Add(frame);
    root->Add(select);
    root->Add(clear);
    p.Add(root);
    p.Add(select);
    p.Add(clear);
    p.Add(tip);
    p.Add(caption);
    p.Add(frame);
    p.Add(barHolder);
    // The screens' texts. The package has one variant, so they are in English.
    p.Add(From(packages::kMenuTexts, 277)); // preparing the song list, in the five languages
    // What a download cut by leaving this screen becomes: the part downloaded is kept for the
    // rest of the run, and a run's first download of a pack starts from nothing.
    p.Add(bundle::String("Keep the game open while the pack downloads. Leaving this screen stops "
                         "it; coming back resumes it, unless the game was closed."));
    p.Add(bundle::String("Downloading the song pack"));
    p.Add(bundle::String("The song pack could not be downloaded. Please try again later."));
    p.Add(bundle::String("The song pack is installed. Its songs are in your song list."));
    // One pulse per instrument, at its own pace.
    for (int32_t period : {900, 1100, 700, 1300}) {
        p.Add(Clock({Animate(band, Channel::kOpacity, {{0, 0}, {period / 2, 200}, {period, 0}})}));
    }
    p.Add(bundle::String("The song pack is installed, but some of its songs were left out: they "
                         "would replace songs already on the device, or their files are "
                         "damaged."));
    p.Add(bundle::String("The song pack was not installed: its songs would replace songs already "
                         "on the device."));
    p.Add(bundle::String("The song pack was not installed: its files are damaged."));
    p.Add(bundle::String("The song pack was not installed: its songs would replace songs already "
                         "on the device, or their files are damaged."));
    return p;
}
