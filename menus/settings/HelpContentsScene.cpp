/*
 * Builds the text of a help, about or credits page and shows it in a vertical text scroller.
 * GetEntryPoints fetches the title, body and right-bar entries, then UpdateTitleAndContentText
 * sets the title caption and builds a new content string that the scene owns in mContent.
 * Initialize hands that string to the scroller and scrolls back to the top. The string is dropped
 * before each rebuild, on Unload and in the destructor.
 */
#include "menus/settings/HelpContentsScene.h"

#include "application/Application.h"
#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "game/PackageEntries.h"
#include "game/widgets/Scrollbar.h"
#include "game/widgets/ScrollerParts.h"
#include "game/widgets/VerticalTextScroller.h"
#include "graphics/Font.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/lists/ScrollbarPlacement.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"

namespace {

constexpr int32_t kTitleEntry = 4;
constexpr int32_t kBodyEntry = 5;
constexpr int32_t kRightBarEntry = 6;
constexpr int32_t kBodyFonts[3] = {MenuFontsEntries::kBody, MenuFontsEntries::kBodyAccent,
                                   MenuFontsEntries::kTipAccent};
constexpr int32_t kAboutHead = 113;
constexpr int32_t kAboutVersion = 111;
constexpr int32_t kAboutTail = 114;
constexpr int32_t kCreditsHead = 116;
constexpr int32_t kCreditsTail = 117;
constexpr int32_t kBuiltInPack = 0;
constexpr int32_t kInstalledPack = 3;

// Adds menu text index to the end of the string. A missing text adds nothing, so a built page goes
// on without that piece.
void AppendText(String& to, int32_t index) {
    if (const String* text = EntryPoint::GetString(PackageIds::kMenuTexts, index)) {
        to += *text;
    }
}

} // namespace

HelpContentsScene::HelpContentsScene(int32_t sceneId, PackageId packageId)
    : ScrollerMenu(sceneId, packageId) {
    SetScrollbar(new Scrollbar());
    SetScrollerVisibleHeightCut(kVisibleHeightCut);
}

HelpContentsScene::~HelpContentsScene() {
    ReleaseContent();
}

// SafeRelease on the owned page text. UpdateTitleAndContentText calls it before building, so a
// second build does not leave the first string behind.
void HelpContentsScene::ReleaseContent() {
    SafeRelease(mContent);
}

String* HelpContentsScene::BuildAboutText() {
    // Loads the song list first if it was never built, so that GetSong below finds the songs on a
    // first visit.
    if (SongManager* songs = SongManager::Get()) {
        if (!songs->HasSongListBeenInitialized()) {
            songs->UpdateSongList();
        }
    }
    auto* text = new String();
    AppendText(*text, kAboutHead);
    AppendText(*text, kAboutVersion);
    *text += Application::GetKorvelBuildString();
    AppendText(*text, kAboutTail);
    const SongManager* songs = SongManager::Get();
    // Song ids 0 to 255 are walked in order, and the loop ends at once without a SongManager. Only
    // a song whose pack has type 0 (built-in) or 3 (installed) adds two line feeds and its credit.
    // A missing song, a song with no pack, or a pack of type 1 adds nothing.
    for (int32_t id = 0; songs != nullptr && id <= 255; ++id) {
        const Song* song = songs->GetSong(id);
        const SongPack* pack = song != nullptr ? song->GetSongPack() : nullptr;
        if (pack == nullptr ||
            (pack->GetType() != kBuiltInPack && pack->GetType() != kInstalledPack)) {
            continue;
        }
        *text += u"\n\n";
        *text += song->GetCredit();
    }
    return text;
}

String* HelpContentsScene::BuildCreditsText() {
    auto* text = new String();
    AppendText(*text, kCreditsHead);
    AppendText(*text, kCreditsTail);
    return text;
}

void HelpContentsScene::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    mTitle = PackageEntries::As<Text>(GetPackage(), kTitleEntry);
    mBody = PackageEntries::As<Text>(GetPackage(), kBodyEntry);
    mRightBar = PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
    UpdateTitleAndContentText();
}

// The scene id chooses the page: 75 and 76 are built from several texts, and any other id uses
// menu text 2 x id - 39. For example, id 30 gives body text 21 and title text 20.
void HelpContentsScene::UpdateTitleAndContentText() {
    const int32_t id = GetSceneId();
    if (mTitle != nullptr) {
        const String* title = EntryPoint::GetString(PackageIds::kMenuTexts, TitleTextOf(id));
        mTitle->SetCaption(title != nullptr ? new String(*title) : nullptr, false);
    }
    ReleaseContent();
    if (id == kAboutSceneId) {
        mContent = BuildAboutText();
    } else if (id == kCreditsSceneId) {
        mContent = BuildCreditsText();
    } else {
        const String* body = EntryPoint::GetString(PackageIds::kMenuTexts, BodyTextOf(id));
        // A missing body text gives an empty string rather than null, so mContent is always set
        // once this has run.
        mContent = new String(body != nullptr ? *body : String());
    }
    if (mBody != nullptr) {
        const Font* fonts[3];
        int16_t count = 0;
        for (int32_t index : kBodyFonts) {
            if (const Font* font = EntryPoint::GetFont(PackageIds::kMenuFonts, index)) {
                fonts[count++] = font;
            }
        }
        // The fonts are applied only when all three were found. With two found, count is 2 and the
        // body keeps its own fonts.
        if (count == 3) {
            mBody->SetMultipleFonts(fonts, count);
        }
    }
}

void HelpContentsScene::Initialize() {
    ScrollerMenu::Initialize();
    // The scroller gets the string built in GetEntryPoints. Text is the only field holding it, and
    // this scene still owns it.
    VerticalTextScroller::Initialize(GetScroller(), mContent, false);
    if (Viewport* content = ScrollerParts::ContentOf(GetScroller())) {
        // Moves the content viewport back to its origin, so the page opens at its top even if it
        // was scrolled earlier.
        content->OffsetTo(0, 0);
    }
    FollowScroller(*this, GetScroller());
}

// The text and the pointers into the package are cleared before the base unload, so none of them
// outlive the package entries.
void HelpContentsScene::Unload() {
    ReleaseContent();
    mTitle = nullptr;
    mBody = nullptr;
    mRightBar = nullptr;
    ScrollerMenu::Unload();
}
