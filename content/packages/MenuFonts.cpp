// Package 0x805e8088 (five languages): the fonts of every menu, taken by index. A few looks
// are rasterised once; every index names one of them. Indexes in pairs are (not selected /
// selected) unless noted.

#include <map>

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(menu_fonts) {
    Description p("menu-fonts", packages::kMenuFonts);
    p.DependsOn({packages::kPackage9});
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
    using F = MenuFontsEntries;
    const std::map<int, Obj> roles = {
        // Tickers, text buttons, list items; "new" markers (rows, score line).
        {F::kItem, menu},
        {F::kItemSelected, selected},
        {F::kMarker, marker},
        // Login selections, name entry, the name entry's name, sub-menu items.
        {F::kLoginItemSelected, selected},
        {F::kLoginItem, menu},
        {F::kNameEntryItemSelected, selected},
        {F::kNameEntryItem, menu},
        {F::kNameEntryNameSelected, selected},
        {F::kNameEntryName, menu},
        {F::kSubMenuItemSelected, selected},
        {F::kSubMenuItem, menu},
        // Message popups (plain / highlighted), prompt choices.
        {F::kMessage, body},
        {F::kMessageHighlight, accent},
        {F::kPromptChoiceSelected, selected},
        {F::kPromptChoice, menu},
        // Main menu, unavailable item, more-games item, titles (the main menu's label).
        {F::kMainMenuItemSelected, selected},
        {F::kMainMenuItem, menu},
        {F::kUnavailableItem, disabled},
        {F::kMoreGamesItemSelected, selected},
        {F::kMoreGamesItem, menu},
        {F::kTitle, title},
        // Musician rows.
        {F::kMusicianScoreSelected, smallSelected},
        {F::kMusicianScore, small},
        {F::kMusicianNameSelected, selected},
        {F::kMusicianName, menu},
        {F::kMusicianNameDisabled, disabled},
        {F::kMusicianLocalDevice, menu},
        {F::kMusicianOtherDevice, small},
        // Difficulty selection, tips, pause menu, help content.
        {F::kDifficultyItemSelected, selected},
        {F::kDifficultyItem, menu},
        {F::kTip, body},
        {F::kTipAccent, accent},
        {F::kPauseMenuItemSelected, selected},
        {F::kPauseMenuItem, menu},
        {F::kBodyAccent, accent},
        {F::kBody, body},
        // Terms page selections (not selected / selected), results text selections.
        {F::kTermsItem, menu},
        {F::kTermsItemSelected, selected},
        {F::kResultsItemSelected, selected},
        {F::kResultsItem, menu},
        // Score (stars as "s") and completion lines, co-op set-up.
        {F::kScore, score},
        {F::kCompletionSuffix, body},
        {F::kCompletion, accent},
        {F::kCoopItemSelected, selected},
        {F::kCoopItem, menu},
        // Leaderboard name, rank and score; achievements; progression items.
        {F::kLeaderboardName, menu},
        {F::kLeaderboardFigures, figures},
        {F::kAchievementName, accent},
        {F::kAchievementNameLocked, small},
        {F::kAchievementDescription, body},
        {F::kAchievementDescriptionLocked, small},
        {F::kProgressionItemSelected, selected},
        {F::kProgressionItem, menu},
        // Invitation paragraphs; statistics rows and the instruments' icon glyphs.
        {F::kInvitationHighlight, accent},
        {F::kInvitationParagraph, body},
        {F::kStatisticsRow, body},
        {F::kStatisticsAccent, accent},
        {F::kInstrumentIcons, instruments},
    };
    for (int i = 0; i < 160; ++i) {
        const auto role = roles.find(i);
        p.Add(role != roles.end() ? role->second : body);
    }
    return p;
}
