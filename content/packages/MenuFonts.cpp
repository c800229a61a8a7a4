// Package 0x805e8088 (five languages): the fonts of every menu, taken by index. A few looks
// are rasterised once; every index names one of them. Indexes in pairs are (not selected /
// selected) unless noted.

#include <map>

#include "content/Look.h"

using namespace bundle;

TARNWICK_PACKAGE(menu_fonts) {
    Description p("menu-fonts", 0x805e8088);
    p.DependsOn({0x48009});
    const Obj menu = FontObj(look::MenuFont());
    const Obj selected = FontObj(look::MenuSelectedFont());
    const Obj disabled = FontObj(look::MenuDisabledFont());
    const Obj title = FontObj(look::TitleFont());
    const Obj body = FontObj(look::BodyFont());
    const Obj accent = FontObj(look::BodyAccentFont());
    const Obj hud = FontObj(look::HudDigitFont());
    const Obj score = FontObj(look::ScoreFont());
    const Obj small = FontObj(look::SmallFont());
    const Obj marker = FontObj(look::MarkerFont());
    const Obj smallSelected = FontObj(look::SmallSelectedFont());
    const Obj figures = FontObj({look::kCondensedFace, 14, look::kText, 1});
    // The instruments' pictures for the letters the icon texts write.
    const Obj instruments = FontObj(look::WithInstruments(look::MenuFont()));

    // Every index not named below shows plain body text.
    const std::map<int, Obj> roles = {
        {0, menu},         {1, selected},          // tickers, text buttons, list items
        {4, marker},                               // "new" markers (rows, score line)
        {23, selected},    {24, menu},             // login selections
        {25, selected},    {26, menu},             // name entry
        {27, selected},    {28, menu},             // name entry name
        {32, selected},    {33, menu},             // sub-menu items
        {35, body},        {36, accent},           // message popups: plain / highlighted
        {37, selected},    {38, menu},             // prompt choices
        {41, selected},    {42, menu},  {43, disabled}, // main menu, unavailable item
        {44, selected},    {45, menu},             // more-games item
        {46, title},                               // main-menu label
        {66, smallSelected}, {67, small}, {68, selected}, {69, menu}, {70, disabled},
        {71, menu},        {72, small},            // musician rows
        {75, selected},    {76, menu},             // difficulty selection
        {77, body},        {87, accent},           // tips
        {82, selected},    {83, menu},             // pause menu
        {85, accent},      {86, body},             // help content
        {88, menu},        {89, selected},         // terms page selections
        {96, selected},    {97, menu},             // results text selections
        {99, score},       {102, body}, {104, accent}, // score (stars as "s") and completion lines
        {107, selected},   {108, menu},            // co-op set-up
        {115, menu},       {117, figures},         // leaderboard name, rank and score
        {120, accent},     {121, small}, {122, body}, {123, small}, // achievements
        {126, selected},   {127, menu},            // progression items
        {139, accent},     {140, body},            // invitation paragraphs
        {149, body},       {150, accent}, {151, instruments}, // statistics rows, icon glyphs
    };
    for (int i = 0; i < 160; ++i) {
        const auto role = roles.find(i);
        p.Add(role != roles.end() ? role->second : body);
    }
    return p;
}
