#pragma once

// The look of the game in one place: the screen, the colours, the fonts and the common
// sizes every package description draws with. Change a colour here and every package that
// uses it follows.

#include "tools/bundle/Objects.h"

namespace look {

using bundle::Box;
using bundle::FontSpec;
using bundle::Rgb;

// The screen, portrait.
constexpr int16_t kScreenWidth = 320;
constexpr int16_t kScreenHeight = 480;
constexpr Box kScreen{0, 0, kScreenWidth, kScreenHeight};

// Colours: a dark stage with a warm amber accent.
constexpr Rgb kBackground{18, 20, 32};
constexpr Rgb kPanel{34, 38, 58};
constexpr Rgb kPanelEdge{92, 100, 140};
constexpr Rgb kPanelWarning{70, 30, 36};
constexpr Rgb kAccent{255, 176, 46};
constexpr Rgb kText{236, 238, 246};
constexpr Rgb kTextDim{150, 156, 180};
constexpr Rgb kTextDisabled{96, 100, 118};
constexpr Rgb kShadow{0, 0, 0};

// Lane colours of the highway (guitar, bass and drums lanes 0-3).
constexpr Rgb kLane[4] = {{60, 200, 90}, {230, 60, 60}, {250, 210, 50}, {60, 130, 240}};

// Font faces of the DejaVu family and the sizes of the game's texts.
inline constexpr const char* kFace = "DejaVuSans.ttf";
inline constexpr const char* kBoldFace = "DejaVuSans-Bold.ttf";
inline constexpr const char* kCondensedFace = "DejaVuSansCondensed.ttf";
inline constexpr const char* kCondensedBoldFace = "DejaVuSansCondensed-Bold.ttf";
constexpr int kTitleSize = 22;
constexpr int kMenuSize = 16;
constexpr int kBodySize = 14;
constexpr int kHudDigitSize = 20;
constexpr int kSmallSize = 11;

inline FontSpec TitleFont() {
    return {kBoldFace, kTitleSize, kText, 2};
}
inline FontSpec MenuFont() {
    return {kBoldFace, kMenuSize, kText, 2};
}
inline FontSpec MenuSelectedFont() {
    return {kBoldFace, kMenuSize, kAccent, 2};
}
inline FontSpec MenuDisabledFont() {
    return {kBoldFace, kMenuSize, kTextDisabled, 2};
}
inline FontSpec BodyFont() {
    return {kFace, kBodySize, kText, 3};
}
inline FontSpec BodyAccentFont() {
    return {kBoldFace, kBodySize, kAccent, 3};
}
inline FontSpec HudDigitFont() {
    return {kBoldFace, kHudDigitSize, kText, 0};
}
// The score lines of the results: the digits of the HUD with a star for "s".
inline FontSpec ScoreFont() {
    return {kBoldFace, kHudDigitSize, kText, 0, u's'};
}
inline FontSpec SmallFont() {
    return {kCondensedFace, kSmallSize, kTextDim, 1};
}
inline FontSpec SmallSelectedFont() {
    return {kCondensedFace, kSmallSize, kAccent, 1};
}
// The "new" markers: a small word in the slot left of a name.
inline FontSpec MarkerFont() {
    return {kCondensedBoldFace, kSmallSize, kAccent, 1};
}
// Names in the narrow slots of the tour's city and gig rows.
inline FontSpec CityNameFont(Rgb colour) {
    return {kCondensedBoldFace, kBodySize - 1, colour, 2};
}

// The letters the texts write for pictures, and the fonts that draw the pictures: "s" a star,
// "p" and "P" fans, "g", "b", "d" and "v" the instruments guitar, bass, drums and vocals. A
// font with pictures draws only counts and pictures, never words.
inline constexpr char16_t kStarLetter = u's';
inline constexpr char16_t kFansLetter = u'p';
inline constexpr char16_t kFansCapital = u'P';
inline constexpr char16_t kInstrumentLetters[4] = {u'g', u'b', u'd', u'v'};
inline FontSpec WithCounts(FontSpec font) {
    font.icons.push_back({kStarLetter, bundle::GlyphIcon::kStar});
    font.icons.push_back({kFansLetter, bundle::GlyphIcon::kFans});
    font.icons.push_back({kFansCapital, bundle::GlyphIcon::kFans});
    return font;
}
inline FontSpec WithInstruments(FontSpec font) {
    const bundle::GlyphIcon icons[4] = {bundle::GlyphIcon::kGuitar, bundle::GlyphIcon::kBass,
                                        bundle::GlyphIcon::kDrums, bundle::GlyphIcon::kVocals};
    for (int i = 0; i < 4; ++i) {
        font.icons.push_back({kInstrumentLetters[i], icons[i]});
    }
    return font;
}

// Popups: a panel standing on the bottom of the screen.
constexpr int16_t kPopupWidth = 320;
constexpr int16_t kPopupMargin = 20;
constexpr int16_t kPopupTextWidth = kPopupWidth - 2 * kPopupMargin;
constexpr int16_t kPromptChoiceHeight = 44;

// Soft keys: a button in each bottom corner, its label in the middle.
constexpr int16_t kSoftKeyWidth = 64;
constexpr int16_t kSoftKeyHeight = 33;
constexpr int16_t kSoftKeyLabelWidth = 40;

// Menu transitions last this long (the menus' opening end time).
constexpr int kMenuTransitionMs = 433;
// Popups open in this many milliseconds (played backwards to close).
constexpr int kPopupOpenMs = 268;

} // namespace look
