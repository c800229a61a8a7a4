/*
 * Fills a read-only scrolling statistics page. GetEntryPoints caches the fourteen texts at package
 * entries 4 to 17 and the best-song viewport. Initialize creates a fresh ticker, runs
 * UpdateResults to write each text from Statistics and TWFacade, then sizes the scroller's content
 * to the scroller and scrolls back to the top. Rows that pair an icon with a value use the
 * two-part markup built by SetupMultiFontString. The ticker holds the best-song viewport, so
 * ReleaseTicker detaches it before releasing, and Unload does this before clearing the cached
 * pointers and calling ScrollerMenu.
 */
#include "menus/settings/StatisticsMenu.h"

#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "game/PackageEntries.h"
#include "game/Statistics.h"
#include "game/TWUtils.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/ScrollerParts.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "menus/tour/TourRowParts.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWFacade.h"

namespace {

// Package entry numbers. GetText subtracts kFirstText (4), so kFavourite reads mTexts[0] and
// kBestSong (16) reads mTexts[12]. kFirstStreak starts four streak texts, 11 to 14, one per
// instrument 0 to 3.
enum Entry : int32_t {
    kFavourite = 4,
    kObsession = 5,
    kCompletion = 6,
    kTotalFans = 7,
    kOnlineFans = 8,
    kDifficulty = 9,
    kAchievements = 10,
    kFirstStreak = 11,
    kBestScore = 15,
    kBestSong = 16,
    kBestInstrument = 17,
    kBestSongViewport = 18,
};
// Font pairs for SetMultiFont. Instrument rows pair the row font with the instrument-icon font;
// streak rows pair the accent font with it.
constexpr int32_t kInstrumentFonts[2] = {MenuFontsEntries::kStatisticsRow,
                                         MenuFontsEntries::kInstrumentIcons};
constexpr int32_t kStreakFonts[2] = {MenuFontsEntries::kStatisticsAccent,
                                     MenuFontsEntries::kInstrumentIcons};

// The fonts are applied only when both resolve; otherwise the text keeps its current fonts but
// still receives the markup caption.
void SetMultiFont(Text* text, const String& a, const String& b, const int32_t (&fonts)[2]) {
    if (text == nullptr) {
        return;
    }
    const Font* list[2] = {tourrows::MenuFont(fonts[0]), tourrows::MenuFont(fonts[1])};
    if (list[0] != nullptr && list[1] != nullptr) {
        text->SetMultipleFonts(list, 2);
    }
    text->SetCaption(StatisticsMenu::SetupMultiFontString(a, b), true);
}

// Instruments outside 0..3 leave the text untouched, including the -1 that UpdateResults passes
// when there is no best song. A missing icon or name becomes an empty string.
void SetInstrument(Text* text, int32_t instrument) {
    if (instrument < 0 || instrument > 3) {
        return;
    }
    const String* icon = TWUtils::GetInstrumentIcon(instrument);
    const String* name = TWUtils::GetInstrumentString(instrument);
    SetMultiFont(text, icon != nullptr ? *icon : String(), name != nullptr ? *name : String(),
                 kInstrumentFonts);
}

void SetPlain(Text* text, const String& caption) {
    if (text != nullptr) {
        text->SetCaption(new String(caption), false);
    }
}

} // namespace

StatisticsMenu::StatisticsMenu(int32_t sceneId, PackageId packageId)
    : ScrollerMenu(sceneId, packageId) {
    SetScrollbar(new Scrollbar());
}

// Releasing here covers a scene destroyed without Unload having run.
StatisticsMenu::~StatisticsMenu() {
    ReleaseTicker();
}

// For example, a = "X" and b = "Y" give "<1>X</>Y".
String* StatisticsMenu::SetupMultiFontString(const String& a, const String& b) {
    auto* text = new String(u"<1>");
    *text += a;
    *text += u"</>";
    *text += b;
    return text;
}

void StatisticsMenu::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    for (int32_t i = 0; i < kTextCount; ++i) {
        mTexts[i] = PackageEntries::As<Text>(GetPackage(), kFirstText + i);
    }
    mBestSongViewport = PackageEntries::As<Viewport>(GetPackage(), kBestSongViewport);
}

// Any earlier ticker is released first, so a repeated Initialize keeps only one. UpdateResults
// must run after the ticker exists, because it hands the ticker the best-song viewport. The
// content is then made exactly the scroller's size and its offset is reset to the top.
void StatisticsMenu::Initialize() {
    ScrollerMenu::Initialize();
    ReleaseTicker();
    mTicker = new TextTickerView(false, false, 1000, 33, 1, 0);
    UpdateResults();
    if (Scroller* scroller = GetScroller()) {
        if (Viewport* content = ScrollerParts::ContentOf(scroller)) {
            content->SetSize(scroller->GetWidth(), scroller->GetHeight());
            scroller->ResetScroller();
            content->OffsetTo(0, 0);
        }
    }
    FollowScroller(*this, GetScroller());
}

void StatisticsMenu::UpdateResults() {
    const Statistics* stats = Statistics::Get();
    const TWFacade* facade = TWFacade::Get();
    // Without statistics nothing is written, and every text keeps its package caption. A missing
    // facade only turns the two fan counts into 0.
    if (stats == nullptr) {
        return;
    }
    SetInstrument(GetText(kFavourite), stats->GetFavoriteInstrument());
    // -1 means no value. In that case the obsession text, like the difficulty text below, keeps
    // its package caption.
    if (stats->GetObsessionLevel() != -1) {
        if (const String* level = TWUtils::GetObsessionLevelString(stats->GetObsessionLevel())) {
            SetPlain(GetText(kObsession), *level);
        }
    }
    SetPlain(GetText(kCompletion),
             String(stats->GetCircuitCompletionRatio()) + TWUtils::GetPercentSymbol());
    SetPlain(GetText(kTotalFans),
             TWUtils::GetScoreString(facade != nullptr ? facade->GetTotalFans() : 0));
    SetPlain(GetText(kOnlineFans),
             TWUtils::GetScoreString(facade != nullptr ? facade->GetOnlineFansCount() : 0));
    if (stats->GetAverageDifficulty() != -1) {
        if (const String* difficulty =
                TWUtils::GetDifficultyString(stats->GetAverageDifficulty())) {
            SetPlain(GetText(kDifficulty), *difficulty);
        }
    }
    // For example, 7 completed achievements read "7/22".
    SetPlain(GetText(kAchievements),
             String(stats->GetCompletedAchievementCount()) + u"/" + String(kAchievementCount));
    for (int32_t i = 0; i < 4; ++i) {
        const String* icon = TWUtils::GetInstrumentIcon(i);
        SetMultiFont(GetText(kFirstStreak + i), icon != nullptr ? *icon : String(),
                     TWUtils::GetScoreString(stats->GetLongestNoteStreak(i)), kStreakFonts);
    }
    // With no best song (-1), the score reads 0, the song text keeps its caption, and the
    // instrument stays -1, which leaves the instrument text untouched.
    const int32_t song = stats->GetBestSong();
    int32_t best = 0;
    int32_t instrument = -1;
    Text* songText = GetText(kBestSong);
    if (song != -1) {
        best = stats->GetBestScoreOnSong(song);
        SetPlain(songText, stats->GetBestScoreSongNameAndBandName());
        instrument = stats->GetBestInstrumentForSong(song);
    }
    SetPlain(GetText(kBestScore), TWUtils::GetScoreString(best));
    // The caption is fitted and the text placed at x 0 before the ticker sees the viewport. If the
    // ticker reports no need to tick, the text is centred instead. For example, a 300-wide
    // viewport with a 200-wide text puts it at x 50.
    if (songText != nullptr && mBestSongViewport != nullptr) {
        const String caption =
            songText->GetCaption() != nullptr ? *songText->GetCaption() : String();
        tourrows::SetCaptionAndFit(*songText, &caption);
        songText->SetTopLeft(0, songText->GetTop());
        mTicker->SetTickerViewport(mBestSongViewport);
        if (!mTicker->NeedsToTick()) {
            songText->SetTopLeft(
                static_cast<int16_t>((mBestSongViewport->GetWidth() - songText->GetWidth()) / 2),
                songText->GetTop());
        }
    }
    SetInstrument(GetText(kBestInstrument), instrument);
}

// The viewport is detached before the release, so the ticker no longer points into the package.
void StatisticsMenu::ReleaseTicker() {
    if (mTicker != nullptr) {
        mTicker->SetTickerViewport(nullptr);
        SafeRelease(mTicker);
    }
}

// The ticker goes first, while its viewport still exists. The cached pointers are then cleared
// before the base class unloads the package.
void StatisticsMenu::Unload() {
    ReleaseTicker();
    for (Text*& text : mTexts) {
        text = nullptr;
    }
    mBestSongViewport = nullptr;
    ScrollerMenu::Unload();
}
