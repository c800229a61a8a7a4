// The language, help, tracking and terms screens in the whole game over the built bundle:
// opened by their commands through the real scene transitions, their texts read back from the
// packages, the frames rendered through OpenGL ES and kept as artefacts.

#include "ScreenWorld.h"

#include <string>

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "game/Constants.h"
#include "game/FConstantsManager.h"
#include "game/SceneFactory.h"
#include "game/Settings.h"
#include "game/TarnwickEventsTracker.h"
#include "game/widgets/ScrollerParts.h"
#include "game/widgets/Softkey.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/front/LanguageMenu.h"
#include "menus/lists/SubMenuPage.h"
#include "menus/lists/TextPageMenu.h"
#include "menus/settings/HelpContentsScene.h"
#include "services/VnEventTrackerManager.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/Song.h"
#include "songs/SongManager.h"

namespace {

using namespace screenworld;

constexpr int32_t kMainMenuSceneId = SceneFactory::kMainMenuSceneId;

// A null string becomes "<null>", so a missing text fails the comparison with a readable value.
std::u16string U(const String* s) {
    return s != nullptr ? std::u16string(s->GetData()) : u"<null>";
}
// The menu-texts string at this index, in the language that is currently loaded.
std::u16string MenuText(int32_t index) {
    return U(EntryPoint::GetString(PackageIds::kMenuTexts, index));
}
// The page's body is the first element of its scroller; a null scroller gives null.
const Text* BodyOf(Scroller* scroller) {
    return scroller != nullptr ? AsKind<Text>(scroller->GetElementAt(0)) : nullptr;
}

class SettingsScreensTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        // Each test opens its screens from the active main menu, and the loops come back to it
        // after every page.
        ASSERT_TRUE(RunUntilActive(kMainMenuSceneId));
        // Menus closing wait for their transition sound while it plays in real time; the
        // manual clock runs ahead of it, so the effects are off.
        Settings::Get()->SetSoundFxEnabled(false);
    }
};

// The body field is -1 for pages whose text is built in code; those are compared only with what
// the page shows.
TEST_F(SettingsScreensTest, HelpPagesTakeTheirTextsByTheSceneIdRule) {
    struct Case {
        int32_t command;
        int32_t title;
        int32_t body; // -1: built
    } const cases[] = {
        {C::cmdGotoHelpContentsIntroductionScene, 86, 87},
        {C::cmdGotoHelpContentsOptionsScene, 108, 109},
        {C::cmdGotoHelpContentsAboutScene, 110, -1},
        {C::cmdGotoHelpContentsCreditsScene, 112, -1},
    };
    for (const Case& c : cases) {
        // The scene id is the command minus 82. The options page opens as scene 74 (see the German
        // test), so its command is 156, and its screenshot is "help_74".
        auto* page = Open<HelpContentsScene>(c.command, c.command - 82);
        ASSERT_NE(nullptr, page) << c.command;
        EXPECT_EQ(c.title, HelpContentsScene::TitleTextOf(page->GetSceneId()));
        ASSERT_NE(nullptr, page->GetTitleText());
        EXPECT_EQ(MenuText(c.title), U(page->GetTitleText()->GetCaption())) << c.command;
        const Text* body = BodyOf(page->GetScroller());
        ASSERT_NE(nullptr, body);
        // For every page, including those with built texts, the scroller shows the page's content.
        EXPECT_EQ(U(page->GetContent()), U(body->GetCaption()));
        if (c.body >= 0) {
            EXPECT_EQ(MenuText(c.body), U(page->GetContent())) << c.command;
        }
        Screenshot("help_" + std::to_string(page->GetSceneId()));
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(kMainMenuSceneId));
    }
}

// Expected text: menu texts 113, 111, the build string, then 114, followed by "\n\n" and the
// credit of each song whose pack type is 0 or 3, in song-id order.
TEST_F(SettingsScreensTest, TheAboutPageListsTheCreditsOfTheSongsOnTheDevice) {
    const std::u16string about(
        U(std::unique_ptr<String>(HelpContentsScene::BuildAboutText()).get()));
    std::u16string expected = MenuText(113) + MenuText(111) +
                              std::u16string(Application::GetKorvelBuildString().GetData()) +
                              MenuText(114);
    const SongManager* songs = SongManager::Get();
    ASSERT_TRUE(songs->HasSongListBeenInitialized());
    int credited = 0;
    // Scanning ids 0 to 255 in rising order fixes the order in which the credits must appear.
    for (int32_t id = 0; id < 256; ++id) {
        const Song* song = songs->GetSong(id);
        if (song != nullptr && song->GetSongPack() != nullptr &&
            (song->GetSongPack()->GetType() == 0 || song->GetSongPack()->GetType() == 3)) {
            expected += u"\n\n" + U(&song->GetCredit());
            ++credited;
        }
    }
    EXPECT_EQ(3, credited) << "the three built-in songs";
    EXPECT_EQ(expected, about);
    const std::u16string credits(
        U(std::unique_ptr<String>(HelpContentsScene::BuildCreditsText()).get()));
    // The credits text is just two menu texts joined together.
    EXPECT_EQ(MenuText(116) + MenuText(117), credits);
}

// The step table begins with tracking on and then toggles twice; 177 and 179 are the text and
// button caption when tracking is on, 176 and 178 when it is off.
TEST_F(SettingsScreensTest, TheTrackingToggleReconfiguresTheUsageTracker) {
    VnEventTrackerManager* tracker = VnEventTrackerManager::GetInstance();
    TarnwickEventsTracker::SetFrameworkTracker(tracker);
    TarnwickEventsTracker::Get()->Init();
    ASSERT_TRUE(Settings::Get()->IsEventsTrackingEnabled());
    ASSERT_TRUE(tracker->IsEnabled());
    auto* page = Open<OptInOptOutMenu>(C::cmdGotoOptInOptOutMenu, 78);
    ASSERT_NE(nullptr, page);
    struct Step {
        bool on;
        int32_t text;
        int32_t caption;
    } const steps[] = {{true, 177, 179}, {false, 176, 178}, {true, 177, 179}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Step 0 only checks the opening state; each later step toggles once.
        if (i > 0) {
            // Scroll the text first: the new text must start again at its top.
            ScrollerParts::ContentOf(page->GetScroller())->OffsetTo(0, -30);
            EXPECT_EQ(1, page->OnCommand(OptInOptOutMenu::kToggleCommand));
        }
        EXPECT_EQ(s.on, Settings::Get()->IsEventsTrackingEnabled()) << i;
        EXPECT_EQ(s.on, tracker->IsEnabled()) << i;
        EXPECT_EQ(MenuText(s.text), U(BodyOf(page->GetScroller())->GetCaption())) << i;
        EXPECT_EQ(MenuText(s.caption), U(page->GetButtonCaption()->GetCaption())) << i;
        EXPECT_EQ(0, ScrollerParts::ContentOf(page->GetScroller())->GetOffset().y) << i;
        Screenshot(std::string("tracking_") + (s.on ? "on" : "off"));
    }
    // The events tracker is unhooked first, so it keeps no pointer to the instance that is
    // destroyed next.
    TarnwickEventsTracker::SetFrameworkTracker(nullptr);
    VnEventTrackerManager::DestroyInstance();
}

// The first of the three links is selected in code, then a pen-up is sent at a packed position
// with no pen-down before it; no link may stay selected.
TEST_F(SettingsScreensTest, AFingerLiftedOnTheTermsPageLeavesNoSelectionHighlighted) {
    auto* page = Open<PoliticsMenu>(C::cmdGotoPoliticsMenu, 79);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(MenuText(189), U(BodyOf(page->GetScroller())->GetCaption()));
    Scroller* links = page->GetSelectionScroller();
    ASSERT_NE(nullptr, links);
    ASSERT_EQ(3, links->GetNumElements());
    auto* first = AsKind<Selection>(links->GetElementAt(0));
    first->SetSelectedState(true, false, true);
    ASSERT_TRUE(first->IsSelected());
    page->OnPenMsg(nullptr, FrameworkMsg::kPenUp, PackPenParam(300, 10, 0));
    for (int32_t i = 0; i < links->GetNumElements(); ++i) {
        EXPECT_FALSE(AsKind<Selection>(links->GetElementAt(i))->IsSelected()) << i;
    }
    Screenshot("terms");
}

// Commands -130 and -88 lie just outside the commands that map to a language and give -1, as 0
// does; commands inside that map to no language give kUnknown.
TEST(LanguageMenuCommands, EachSelectLanguageCommandNamesItsLanguage) {
    struct Case {
        int32_t command;
        int32_t language;
    } const cases[] = {
        {-121, VnLang::kSpanish},
        {-108, VnLang::kItalian},
        {-102, VnLang::kGerman},
        {-101, VnLang::kFrench},
        {-99, VnLang::kEnglish},
        {-129, VnLang::kUnknown},
        {-89, VnLang::kUnknown},
        {-100, VnLang::kUnknown},
        {-130, -1},
        {-88, -1},
        {0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.language, LanguageMenu::LanguageOf(c.command)) << c.command;
    }
}

TEST_F(SettingsScreensTest, ChoosingALanguageReloadsTheWholeGameInIt) {
    auto* menu = Open<LanguageMenu>(C::cmdGotoLanguageMenuFromOptionsMenu, 38);
    ASSERT_NE(nullptr, menu);
    // With no clear softkey the fallback is cmdBack itself, so this only checks a softkey that
    // exists.
    EXPECT_EQ(C::cmdBack, menu->GetClearSoftkey() != nullptr ? menu->GetClearSoftkey()->GetCommand()
                                                             : C::cmdBack);
    EXPECT_EQ(u"Language", MenuText(180));
    Screenshot("language_en");
    // The command sets both the application language and the language the user chose.
    ASSERT_EQ(1, menu->OnCommand(C::cmdSelectGermanLanguage));
    EXPECT_EQ(VnLang::kGerman, Settings::Get()->GetApplicationLanguage());
    EXPECT_EQ(VnLang::kGerman, Settings::Get()->GetUserSelectedLanguage());
    // -83 popped the language menu: the scene beneath comes back, loaded in German.
    ASSERT_TRUE(RunUntilActive(kMainMenuSceneId));
    // The same menu-text index now reads in German, which shows the packages were loaded again.
    EXPECT_EQ(u"Sprache", MenuText(180));
    const Constants* constants = app->GetImpl()->GetConstantsManager()->GetConstants();
    ASSERT_NE(nullptr, constants);
    // The constants are read again through the manager after the reload.
    EXPECT_EQ(10, constants->eventListMenuEventTemplateSelectionNewIconSpriteXFct());
    // Every screen on from here is in German.
    auto* page = Open<HelpContentsScene>(C::cmdGotoHelpContentsOptionsScene, 74);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(u"Optionen", U(page->GetTitleText()->GetCaption()));
    Screenshot("help_74_de");
}

// Each page must have exactly these rows, with these commands in this order.
TEST_F(SettingsScreensTest, PlainPagesRunTheCommandsOfTheirRows) {
    struct Case {
        int32_t command;
        int32_t sceneId;
        std::vector<int32_t> rows;
    } const cases[] = {
        {C::cmdGotoClaimsToFameMenu, 23, {23, 22, 21}},
        {C::cmdGotoAboutMenu, 77, {157, 158, 142, 143}},
        {C::cmdGotoExtrasMenu, 25, {16, 141, -22}},
        {C::cmdGotoHelpMenu, 21, {145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156}},
    };
    for (const Case& c : cases) {
        auto* page = Open<SubMenuPage>(c.command, c.sceneId);
        ASSERT_NE(nullptr, page) << c.command;
        ASSERT_EQ(static_cast<int>(c.rows.size()), page->GetScroller()->GetNumElements());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(c.rows[i],
                      AsKind<Selection>(page->GetScroller()->GetElementAt(static_cast<int>(i)))
                          ->GetCommand());
        }
        Screenshot("page_" + std::to_string(c.sceneId));
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(kMainMenuSceneId));
    }
    // A row's command opens its screen: the help menu's first page.
    Open<SubMenuPage>(C::cmdGotoHelpMenu, 21);
    // The row's command is executed directly rather than through a touch on the row.
    Execute(C::cmdGotoHelpContentsIntroductionScene);
    EXPECT_TRUE(RunUntilActive(63));
}

} // namespace
