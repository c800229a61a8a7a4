// Packages 0x290052 (quick play) and 0x280050 (tour): the results screens.
//   0 the root viewport; 1 and 2 the soft keys (no command: the reward popups take them)
//   3 the action rows
//   4 the result title, 5 the song name scrolling in the viewport 6
//   7 the score line (fonts 99 and 4), 8 the instrument icon, 9 the difficulty, 10 the hit
//     percentage, 11 the streak line; 8, 9, 10 and 11 each stand in a line viewport of their
//     own, which the screen opens as the results come in
// Quick play: 12 the background banner, 13 its failure colours, 14-16 failure decorations.
// Tour: 12 the fans line, 13 the fans icon, 14 the background banner, 15 its failure colours,
// 16 the return-to-city text, 17-19 failure decorations.
// Package 0x298053 (a song for the game server): entries as quick play, and 17 the separator
// above the action rows, moved down with them on failure. Rows: 0 submit the track (180), 1
// post the score (125), 2 back to the studio, 3 play again.

#include "content/Art.h"
#include "content/HudScene.h"
#include "content/RoadLook.h"
#include "content/SoftKeys.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kRowWidth = 260;
constexpr int16_t kRowHeight = 40;
constexpr int16_t kLineHeight = 26;
constexpr int kContinueText = 279;
constexpr int kPostScoreText = 280;
constexpr int kPlayAgainText = 281;
constexpr int kNewSongText = 275;
constexpr int kMainMenuText = 283;
constexpr int kStudioText = 276;
constexpr int kSubmitTrackText = 229;

// A line viewport of the results, holding one component.
std::shared_ptr<ViewportNode> Line(int16_t top, Obj child) {
    return Viewport({20, top, 280, kLineHeight})->Clip()->Add(std::move(child));
}

struct Layout {
    Description package;
    std::shared_ptr<ViewportNode> root;
};

// Entries 0 and 3-11 of both screens, over `rows`; the root holds them.
Layout Common(const char* name, uint32_t id, std::vector<Obj> rows, Obj bannerSprite) {
    Layout layout{Description(name, id), Viewport(look::kScreen)};
    Description& p = layout.package;
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kResultsShared});
    const auto count = static_cast<int16_t>(rows.size());
    const auto actions = road::List({30, 300, kRowWidth, static_cast<int16_t>(count * kRowHeight)},
                                    kRowHeight, rows);
    const auto title = road::MenuText({0, 18, 320, 30}, -1, road::kTitleFont, {1, false});
    const auto songName = road::MenuText({0, 2, 280, 20}, -1, 1);
    const auto songView = Viewport({20, 56, 280, 24})->Clip();
    songView->Add(songName);
    const auto score = TextObj({20, 112, 280, 30}, nullptr,
                               {From(packages::kMenuFonts, MenuFontsEntries::kScore),
                                From(packages::kMenuFonts, MenuFontsEntries::kMarker)},
                               {1, false});
    // The played instrument's icon: frames guitar, bass, drums, vocals, as in the game.
    Image icons(4 * 24, 24);
    for (int i = 0; i < 4; ++i) {
        hudscene::DrawInstrumentIcon(icons, i * 24, 0, 24, i, look::kAccent);
    }
    const auto icon = IndexedSprite({0, 1, 24, 24}, Atlas(icons, 24, BitmapFormat::kRgba4444));
    const auto difficulty = road::MenuText({30, 3, 120, 20}, -1, road::kBodyFont);
    const auto percent = road::MenuText({0, 3, 280, 20}, -1, road::kBodyFont, {2, false});
    const auto streak = road::MenuText({0, 3, 280, 20}, -1, road::kBodyFont);
    const auto iconLine = Line(160, icon);
    const auto difficultyLine = Line(160, difficulty);
    const auto percentLine = Line(160, percent);
    const auto streakLine = Line(190, streak);
    layout.root->Add(Shape(look::kScreen, look::kBackground));
    layout.root->Add(bannerSprite);
    layout.root->Add(title)->Add(songView)->Add(score)->Add(iconLine)->Add(difficultyLine);
    layout.root->Add(percentLine)->Add(streakLine)->Add(actions);
    p.Set(3, actions);
    p.Set(4, title);
    p.Set(5, songName);
    p.Set(6, songView);
    p.Set(7, score);
    p.Set(8, icon);
    p.Set(9, difficulty);
    p.Set(10, percent);
    p.Set(11, streak);
    return layout;
}

// The root (entry 0) with the soft keys over everything in it (entries 1 and 2). The keys have
// no command of their own; a reward popup shown over the results takes them over.
void AddRootAndSoftKeys(Description& p, const std::shared_ptr<ViewportNode>& root) {
    const auto select = softkeys::Key(softkeys::kSelect, 0);
    const auto clear = softkeys::Key(softkeys::kClear, 0);
    root->Add(select)->Add(clear);
    p.Set(0, root);
    p.Set(1, select);
    p.Set(2, clear);
}

// Two crosses at the banner's corners and one in the middle of the screen at `middleTop`,
// where the screen shows no text on a failure.
std::vector<std::shared_ptr<SpriteNode>> Decorations(Obj cross, int16_t middleTop = 250) {
    return {Hidden(Sprite({20, 16, 24, 24}, cross)), Hidden(Sprite({276, 16, 24, 24}, cross)),
            Hidden(Sprite({148, middleTop, 24, 24}, cross))};
}

// The quick play and server results over `rows`: entries 3-11, 12 the banner, 13 its failure
// colours, 14-16 the failure decorations; the caller sets the root (entry 0).
Layout PlainResults(const char* name, uint32_t id, std::vector<Obj> rows) {
    const Obj banner = MaskBitmap(art::ResultsBanner(), look::kPanel);
    Layout layout = Common(name, id, std::move(rows), Sprite({0, 8, 320, 96}, banner));
    Description& p = layout.package;
    const auto decorations = Decorations(Bitmap(art::ResultsCross()));
    for (const auto& d : decorations) {
        layout.root->Add(d);
    }
    p.Set(12, banner);
    p.Set(13, MaskPalette(look::kPanelWarning));
    p.Set(14, decorations[0]);
    p.Set(15, decorations[1]);
    p.Set(16, decorations[2]);
    return layout;
}

} // namespace

TARNWICK_PACKAGE(quick_play_results) {
    Layout layout = PlainResults("quick-play-results", packages::kQuickPlayResults,
                                 {road::Row(kRowWidth, kRowHeight, -80, kContinueText),
                                  road::Row(kRowWidth, kRowHeight, -76, kPlayAgainText),
                                  road::Row(kRowWidth, kRowHeight, 104, kNewSongText),
                                  road::Row(kRowWidth, kRowHeight, 125, kPostScoreText)});
    AddRootAndSoftKeys(layout.package, layout.root);
    return layout.package;
}

TARNWICK_PACKAGE(tour_results) {
    const Obj banner = MaskBitmap(art::ResultsBanner(), look::kPanel);
    const auto bannerSprite = Sprite({0, 8, 320, 96}, banner);
    Layout layout = Common("tour-results", packages::kTourResults,
                           {road::Row(kRowWidth, kRowHeight, 102, kContinueText),
                            road::Row(kRowWidth, kRowHeight, 125, kPostScoreText),
                            road::Row(kRowWidth, kRowHeight, -80, kMainMenuText)},
                           bannerSprite);
    Description& p = layout.package;
    const auto fans = road::MenuText({0, 3, 280, 40}, -1, road::kBodyFont, {1, true});
    Image star(16, 16);
    star.Circle(8.0f, 8.0f, 7.0f, Opaque(look::kAccent));
    const auto fansIcon = Hidden(Sprite({0, 0, 16, 16}, Bitmap(star)));
    // The screen places the icon beside the fans text's first line in the text's own
    // coordinates, so it stands in the text's viewport.
    const auto fansLine = Viewport({20, 218, 280, 44})->Clip();
    fansLine->Add(fans)->Add(fansIcon);
    const auto city = road::MenuText({20, 268, 280, 24}, -1, road::kBodyFont, {1, false});
    // The middle cross stands in the fans line, which a failed gig leaves empty, above the
    // return-to-city text.
    const auto decorations = Decorations(Bitmap(art::ResultsCross()), 228);
    layout.root->Add(fansLine)->Add(city);
    for (const auto& d : decorations) {
        layout.root->Add(d);
    }
    AddRootAndSoftKeys(p, layout.root);
    p.Set(12, fans);
    p.Set(13, fansIcon);
    p.Set(14, banner);
    p.Set(15, MaskPalette(look::kPanelWarning));
    p.Set(16, city);
    p.Set(17, decorations[0]);
    p.Set(18, decorations[1]);
    p.Set(19, decorations[2]);
    return p;
}

TARNWICK_PACKAGE(multi_players_results) {
    Layout layout = PlainResults("multi-players-results", packages::kMultiPlayersResults,
                                 {road::Row(kRowWidth, kRowHeight, 180, kSubmitTrackText),
                                  road::Row(kRowWidth, kRowHeight, 125, kPostScoreText),
                                  road::Row(kRowWidth, kRowHeight, 41, kStudioText),
                                  road::Row(kRowWidth, kRowHeight, -76, kPlayAgainText)});
    const auto separator = Viewport({30, 290, kRowWidth, 4});
    separator->Add(Shape({0, 1, kRowWidth, 2}, look::kPanelEdge));
    layout.root->Add(separator);
    AddRootAndSoftKeys(layout.package, layout.root);
    layout.package.Set(17, separator);
    return layout.package;
}
