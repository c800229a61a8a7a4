/*
 * Results screen for a live multiplayer song. Each of the kSlots player slots has its own
 * viewport, instrument icon, difficulty, hit-percent and streak texts, taken from consecutive
 * package entries. The screen also has one completion line, one score line and the failure
 * background, colours and decorations. UpdateResultLayout reads the current session, which must be
 * a live multiplayer session, and adjusts slot positions for two or four players. It then fills
 * slots in instrument order for the players that have scores, sets the passed or failed title, and
 * applies the failure look when the song failed. A failed song shows the band's completion
 * percentage instead of per-player scores. Unload clears the session's score and every pointer
 * before the base unloads.
 */
#include "menus/results/MultiplayerLiveResultsScreen.h"

#include <cstdio>

#include "framework/String.h"
#include "game/PackageEntries.h"
#include "game/TWUtils.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Palette.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/store/PackageText.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/texts/MenuText.h"

namespace {

// Slot entries are consecutive per kind. Slot 2, for example, uses viewport 9, icon 13, difficulty
// 17, hit percent 21 and streak 27.
constexpr int32_t kFirstSlotEntry = 7;
constexpr int32_t kFirstIconEntry = 11;
constexpr int32_t kFirstDifficultyEntry = 15;
constexpr int32_t kFirstHitPercentEntry = 19;
constexpr int32_t kCompletionEntry = 23;
constexpr int32_t kScoreEntry = 24;
constexpr int32_t kFirstStreakEntry = 25;
constexpr int32_t kBackgroundEntry = 29;
constexpr int32_t kFailureColoursEntry = 30;
constexpr int kPaletteType = 33;
// Three decoration entries, 31 to 33, are read in GetEntryPoints.
constexpr int32_t kFirstDecorationEntry = 31;
constexpr int32_t kPassedTitleEntry = 34;
constexpr int32_t kFailedTitleEntry = 35;
constexpr int32_t kCompletionSuffixEntry = 36;
constexpr int32_t kCompletionFont = MenuFontsEntries::kCompletion;
constexpr int32_t kCompletionSuffixFont = MenuFontsEntries::kCompletionSuffix;
// Guitar, bass, drums, vocals.
constexpr int32_t kInstrumentOrder[4] = {0, 1, 2, 3};

// Null unless the current session is a live multiplayer one; every update and Unload goes through
// this check.
MultiplayerLiveSession* LiveSession() {
    const TWFacade* facade = TWFacade::Get();
    TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    return session != nullptr && session->IsMultiplayerLiveSession()
               ? static_cast<MultiplayerLiveSession*>(session)
               : nullptr;
}

String Number(int32_t value) {
    // Sixteen bytes hold any int32 in decimal, up to 11 characters plus the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return String::DecodeUTF8(buffer);
}

void Show(Component* component, bool shown) {
    if (component != nullptr) {
        component->SetVisible(shown);
    }
}

} // namespace

void MultiplayerLiveResultsScreen::GetEntryPoints() {
    ResultsScreen::GetEntryPoints();
    Package* package = GetPackage();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        mSlots[slot] = PackageEntries::As<Viewport>(package, kFirstSlotEntry + slot);
        mIcons[slot] = PackageEntries::As<IndexedSprite>(package, kFirstIconEntry + slot);
        mDifficulties[slot] = PackageEntries::As<Text>(package, kFirstDifficultyEntry + slot);
        mHitPercents[slot] = PackageEntries::As<Text>(package, kFirstHitPercentEntry + slot);
        mStreaks[slot] = PackageEntries::As<Text>(package, kFirstStreakEntry + slot);
    }
    mCompletionLine = PackageEntries::As<Text>(package, kCompletionEntry);
    mScoreLine = PackageEntries::As<Text>(package, kScoreEntry);
    mBackground = PackageEntries::As<Bitmap>(package, kBackgroundEntry);
    // The palette is requested with type 33 as well as its entry number.
    mFailureColours = PackageEntries::As<Palette>(package, kFailureColoursEntry, kPaletteType);
    for (int32_t i = 0; i < 3; ++i) {
        mDecorations[i] = PackageEntries::As<Sprite>(package, kFirstDecorationEntry + i);
    }
}

void MultiplayerLiveResultsScreen::Initialize() {
    ResultsScreen::Initialize();
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        // Logs the usage event once per Initialize, with -1 and empty strings for the other
        // arguments.
        tracker->LogEvent(kUsageEvent, -1, String(), -1, String());
    }
}

void MultiplayerLiveResultsScreen::UpdateResultLayout() {
    MultiplayerLiveSession* session = LiveSession();
    const int32_t players = session != nullptr ? session->GetPlayerCount() : 0;
    // Two players move slot 0 to kTwoPlayersTop; four players move slot 2 to the left edge. Other
    // counts keep the package layout.
    if (players == 2 && mSlots[0] != nullptr) {
        mSlots[0]->SetTopLeft(mSlots[0]->GetLeft(), kTwoPlayersTop);
    } else if (players == 4 && mSlots[2] != nullptr) {
        mSlots[2]->SetTopLeft(0, mSlots[2]->GetTop());
    }
    // Players are packed into slots without gaps. If only guitar and drums have scores, guitar
    // fills slot 0 and drums slot 1. Unfilled slots keep their package visibility.
    int32_t next = 0;
    for (const int32_t instrument : kInstrumentOrder) {
        const int32_t player = session != nullptr ? session->GetPlayer(instrument) : -1;
        // A player index of zero or more implies the session exists, because without a session the
        // index is -1.
        const TWScore* score = player >= 0 ? session->GetScore(player) : nullptr;
        if (score == nullptr || next >= kSlots) {
            continue;
        }
        Show(mSlots[next], true);
        UpdatePlayerResults(next, *session, player, *score);
        ++next;
    }
    const bool passed = session != nullptr && session->IsSuccess();
    if (Text* title = GetResultTitle()) {
        // The title text comes from entry 34 when passed and 35 when failed, or is empty if that
        // text is missing.
        const String* caption =
            PackageText(GetPackage(), passed ? kPassedTitleEntry : kFailedTitleEntry);
        title->SetCaption(new String(caption != nullptr ? *caption : String()), false);
    }
    if (!passed) {
        ShowFailureLook(mBackground, mFailureColours, mDecorations, 3);
    }
    // The song name is updated last, after the slots and title.
    UpdateSongName();
}

void MultiplayerLiveResultsScreen::UpdatePlayerResults(int32_t slot,
                                                       const MultiplayerLiveSession& session,
                                                       int32_t player, const TWScore& score) {
    if (mIcons[slot] != nullptr) {
        mIcons[slot]->SetCurrentFrame(session.GetInstrument(player));
    }
    if (mDifficulties[slot] != nullptr) {
        String* difficulty = TWUtils::GetDifficultyString(session.GetDifficulty(player));
        mDifficulties[slot]->SetCaption(difficulty != nullptr ? difficulty : new String(), false);
    }
    // On failure each filled slot rewrites the same completion line and hides its own streak and
    // hit percent, as well as the shared score line.
    if (!session.IsSuccess()) {
        if (mCompletionLine != nullptr) {
            // The line is shared by every slot and tells how far the band got, the same on
            // every device: not the last row's own score, which is empty when that player
            // left mid-song.
            auto* line = new String(Number(session.GetBandCompletePercent()));
            *line += TWUtils::GetPercentSymbol();
            *line += String(u"<1>");
            // The suffix goes inside the <1>…</> markup. With the two fonts set, a band at 75
            // percent reads "75%" followed by the suffix.
            const String* suffix = PackageText(GetPackage(), kCompletionSuffixEntry);
            *line += suffix != nullptr ? *suffix : String();
            *line += String(u"</>");
            const Font* a = PackageEntries::As<Font>(PackageIds::kMenuFonts, kCompletionFont);
            const Font* b = PackageEntries::As<Font>(PackageIds::kMenuFonts, kCompletionSuffixFont);
            // The fonts are set only when both are found; otherwise the line keeps its current
            // fonts.
            if (a != nullptr && b != nullptr) {
                const Font* fonts[2] = {a, b};
                mCompletionLine->SetMultipleFonts(fonts, 2);
            }
            mCompletionLine->SetCaption(line, true);
            mCompletionLine->SetVisible(true);
        }
        Show(mScoreLine, false);
        Show(mStreaks[slot], false);
        Show(mHitPercents[slot], false);
        return;
    }
    if (mHitPercents[slot] != nullptr) {
        // A 92 percent gem hit rate shows as "92" followed by the percent symbol.
        auto* percent = new String(Number(score.GetGemSuccessPercent()));
        *percent += TWUtils::GetPercentSymbol();
        mHitPercents[slot]->SetCaption(percent, false);
    }
    if (mStreaks[slot] != nullptr) {
        const String* streak = MenuText::Get(kStreakText);
        // The "[x.xxx]" marker in the streak text is replaced by the formatted max streak; a
        // missing text gives an empty caption.
        mStreaks[slot]->SetCaption(new String(Utilities::Replace(
                                       streak != nullptr ? *streak : String(), String(u"[x.xxx]"),
                                       TWUtils::GetScoreString(score.GetMaxStreak()))),
                                   false);
    }
    if (mScoreLine != nullptr) {
        auto* line = new String(TWUtils::GetScoreString(score.GetPoints()));
        // One "s" is appended per star, so a three-star score ends in "sss" after the formatted
        // points.
        for (int32_t star = 0; star < static_cast<int32_t>(score.GetStars()); ++star) {
            *line += String(u"s");
        }
        mScoreLine->SetCaption(line, false);
    }
}

void MultiplayerLiveResultsScreen::Unload() {
    if (MultiplayerLiveSession* session = LiveSession()) {
        // The session's score is cleared when the screen unloads, so the scores shown here are
        // gone afterwards.
        session->ClearScore();
    }
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        mSlots[slot] = nullptr;
        mIcons[slot] = nullptr;
        // Every slot pointer is cleared so nothing refers to package components after unload;
        // GetEntryPoints fills them again.
        mDifficulties[slot] = mHitPercents[slot] = mStreaks[slot] = nullptr;
    }
    mCompletionLine = mScoreLine = nullptr;
    mBackground = nullptr;
    mFailureColours = nullptr;
    for (Sprite*& decoration : mDecorations) {
        decoration = nullptr;
    }
    ResultsScreen::Unload();
}
