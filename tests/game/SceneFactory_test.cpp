// The scene factory's table and the commands that open no screen, with the real scene stack,
// sessions, leaderboard store, usage events and cheats, text packages made with the package
// writer, and recording stand-ins of the services above the game; and the stand-in scenes of
// the screens, which the game library alone makes as plain scenes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameFakes.h"
#include "GameTestSupport.h"
#include "ProfileTestSupport.h"
#include "framework/LanguageManager.h"
#include "game/Cheat.h"
#include "game/CheatContainer.h"
#include "game/GameCommandHandler.h"
#include "game/LeaderboardResult.h"
#include "game/PackageScene.h"
#include "game/SceneFactory.h"
#include "game/SceneStack.h"
#include "game/TarnwickEventsTracker.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"

namespace {

using C = CommandIds;

// Records what the factory asks of the services above the game.
class Services : public fakes::Services {
public:
    void LaunchURI(const String& address) override {
        std::string text;
        for (int32_t i = 0; i < address.GetLength(); ++i) {
            text.push_back(static_cast<char>(address.GetCharAt(i)));
        }
        fakes::Note("browser " + text);
    }
};
// The social manager as the factory's social commands see it: each request leaves one log line,
// and logout gives the result the test chose.
class Social : public FacebookManager {
public:
    void SendRequest(int32_t command) override {
        fakes::Note("social request " + std::to_string(command));
    }
    // The factory's logout command picks its popup by this result: true gives popup 231, then the
    // badge and the profile logout, while false gives popup 232 alone.
    bool Logout() override { return logoutWorks; }
    // Set by the social test before each case; true by default.
    bool logoutWorks = true;
};
class Profile : public NetworkProfile {
public:
    // Logged so the test can check that the profile logout comes after the badge when the social
    // logout works.
    void LogOut() override { fakes::Note("profile logout"); }
};
// Every scene the table describes, as a stand-in scene.
class Factory : public GameManagerFactory {};
// Records the commands scenes give the handler.
class Handler : public GameCommandHandler {
public:
    // Returns 1 for every command; the focus test compares these "execute" lines, in order, with
    // what each scene should give on focus.
    int32_t Execute(int32_t command) override {
        fakes::Note("execute " + std::to_string(command));
        return 1;
    }
};

class SceneFactoryTest : public ::testing::Test {
protected:
    // The log is shared by all tests, so it is emptied first; the factory and the services are
    // installed before any Create runs.
    void SetUp() override {
        fakes::Log().clear();
        GameManagerFactory::Install(&factory);
        DeviceServices::Install(&services);
    }
    // The stack is emptied before both installs are reset to null, so the next test starts with no
    // scenes and nothing installed.
    void TearDown() override {
        stack.PopAll();
        GameManagerFactory::Install(nullptr);
        DeviceServices::Install(nullptr);
    }
    // Makes the command's scene and keeps it on the stack; null when none.
    PackageScene* Create(int32_t command) {
        // Unknown commands give null here, and the cast keeps it null.
        auto* scene = static_cast<PackageScene*>(SceneFactory::CreateScene(command, &stack));
        stack.Push(scene);
        return scene;
    }
    // The id of the usage event logged since the last call, 0 for none.
    int32_t LastEvent() {
        // Only the newest event is reported, even when several were logged since the last call;
        // mEvents then moves to the current count, so a second call with nothing new returns 0.
        // Example: with 2 events seen and one with id 157 logged, the count 3 > 2 gives 157 and
        // mEvents becomes 3.
        const size_t count = events.GetEvents().size();
        const int32_t id = count > mEvents ? events.GetEvents().back().id : 0;
        mEvents = count;
        return id;
    }
    // The number of usage events seen at the last LastEvent call.
    size_t mEvents = 0;

    Factory factory;
    Services services;
    LanguageManager languages;
    TWFacade facade;
    LeaderboardResult board;
    SongManager songs;
    TarnwickEventsTracker tracker;
    profiletest::TestTracker events;
    CheatContainer cheats;
    Social social;
    Profile profile;
    fakes::NetworkPopups networkPopups;
    SceneStack stack;
};

// Each row gives, for one command, the screen, scene id, package and flags, the command the
// scene's order carries on with (0 for none) and the usage event its making logs (0 for none).
TEST_F(SceneFactoryTest, TheTableGivesEachCommandItsScreen) {
    struct Row {
        int32_t command;
        SceneOrder::Screen screen;
        int32_t sceneId;
        uint32_t package;
        int32_t flags;
        int32_t next;
        int32_t event;
    } const rows[] = {
        {C::cmdGotoHelpMenu, SceneOrder::kHelpMenu, 21, PackageIds::kHelpMenu, 2, 0, 0},
        {C::cmdGotoExtrasMenu, SceneOrder::kExtrasMenu, 25, PackageIds::kExtrasMenu, 2, 0, 157},
        {C::cmdGotoMainMenu, SceneOrder::kMainMenu, 16, PackageIds::kMainMenu, 0x42, 0, 0},
        {C::cmdGotoLanguageMenuFromBootProcess, SceneOrder::kLanguageMenu, 12,
         PackageIds::kLanguageMenu, 2, 0, 0},
        {C::cmdGotoMakerSplash, SceneOrder::kMakerSplash, 3, PackageIds::kMakerSplash, 1, 0, 0},
        {C::cmdGotoInstrumentsGameScene, SceneOrder::kInstrumentsGameScene, 82,
         PackageIds::kInstrumentScene, 4, 0, 0},
        {C::cmdGotoVocalGameScene, SceneOrder::kVocalGameScene, 81, PackageIds::kVocalScene, 4, 0,
         0},
        {C::cmdGotoClaimsToFameMenu, SceneOrder::kClaimsToFameMenu, 23,
         PackageIds::kClaimsToFameMenu, 2, 0, 151},
        {C::cmdGotoProgressionMenu, SceneOrder::kProgressionMenu, 28, PackageIds::kProgressionMenu,
         2, 0, 152},
        {C::cmdGotoMusicStore, SceneOrder::kStoreListMenu, 59, PackageIds::kStoreList, 2, 0, 0},
        {C::cmdGotoDownloadingPackMenu, SceneOrder::kDownloadingPackMenu, 62,
         PackageIds::kLoadingScreens, 0x22, C::cmdBack, 0},
        {C::cmdGotoLeaderboardMenu, SceneOrder::kLeaderboardMenu, 35, PackageIds::kLeaderboardMenu,
         0x42, 0, 155},
        {C::cmdGotoQuickPlayResultScreen, SceneOrder::kQuickPlayResultsScreen, 43,
         PackageIds::kQuickPlayResults, 0x42, 0, 0},
        {C::cmdGotoInitSongListLoadingMenuAndStudioMenu, SceneOrder::kInitSongListLoadingMenu, 62,
         PackageIds::kLoadingScreens, 0x22, C::cmdGotoStudioMenu, 0},
        {C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu,
         SceneOrder::kInitSongListLoadingMenu, 62, PackageIds::kLoadingScreens, 0x22,
         C::cmdGotoCompleteSongListMenu, 0},
        {C::cmdGotoOptInOptOutMenu, SceneOrder::kOptInOptOutMenu, 78, PackageIds::kTrackingPage, 2,
         0, 0},
        {C::cmdGotoHelpContentsIntroductionScene, SceneOrder::kHelpContentsScene, 63,
         PackageIds::kHelpPage, 2, 0, 0},
        {150, SceneOrder::kHelpContentsScene, 68, PackageIds::kHelpPage, 2, 0, 0},
        {C::cmdGotoHelpContentsCreditsScene, SceneOrder::kHelpContentsScene, 76,
         PackageIds::kHelpPage, 2, 0, 0},
    };
    // Scenes stay on the stack across rows, so each row's scene is made with the earlier ones
    // below it; LastEvent after each Create ties an event to that row's command only.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        PackageScene* scene = Create(r.command);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(r.screen, scene->GetOrder().screen);
        EXPECT_EQ(r.sceneId, scene->GetSceneId());
        EXPECT_EQ(static_cast<PackageId>(r.package), scene->GetPackageId());
        EXPECT_EQ(r.flags, scene->GetFlags());
        EXPECT_EQ(r.next, scene->GetOrder().nextCommand);
        EXPECT_EQ(r.event, LastEvent());
    }
    // Every value in neither table: nothing, and no side effect.
    for (int32_t command : {0, 1, 13, 25, 99, 144, 159, 500, -1, -100}) {
        EXPECT_EQ(nullptr, Create(command)) << command;
    }
    // None of the unknown commands called a service.
    EXPECT_TRUE(fakes::Log().empty());
    // 0 here means none of the unknown commands logged an event; the last row's event was already
    // taken.
    EXPECT_EQ(0, LastEvent());
}

TEST_F(SceneFactoryTest, SideEffectsRunBeforeTheSceneIsMade) {
    // 38 leaves the menu on top with sound 52; 36 does not touch it.
    auto* menu = Create(C::cmdGotoCompleteSongListMenu);
    // Cleared first, so a 52 later can only come from the command made after it.
    menu->SetMenuTransitionSoundId(0);
    Create(C::cmdDifficultyChangeMenu);
    // Popping the difficulty scene leaves the song list on top again before its sound is read.
    stack.Pop();
    EXPECT_EQ(0, menu->GetMenuTransitionSoundId());
    Create(C::cmdGotoMusicianSelectMenu);
    EXPECT_EQ(52, menu->GetMenuTransitionSoundId());

    // 46 and 24 both make the song list, scene 29; only 46 chooses the leaderboard session
    // and the board-choice mode.
    facade.SetCurrentSession(TWTypes::kQuickPlay);
    // Set false, so a true afterwards can only come from the leaderboard song list.
    board.isSongLeaderboard = false;
    EXPECT_EQ(29, Create(C::cmdGotoCompleteSongListMenu)->GetSceneId());
    EXPECT_EQ(TWTypes::kQuickPlay, facade.GetCurrentSessionType());
    EXPECT_FALSE(board.isSongLeaderboard);
    PackageScene* list = Create(C::cmdGotoLeaderboardSelectSongMenu);
    EXPECT_EQ(29, list->GetSceneId());
    EXPECT_TRUE(list->GetOrder().usesSongPool);
    EXPECT_EQ(TWTypes::kLeaderboard, facade.GetCurrentSessionType());
    EXPECT_TRUE(board.isSongLeaderboard);

    // The band's lobbies choose the live session; the studio keeps the kind chosen before it.
    Create(C::cmdGotoMenuMultiplayerLiveLobbyServer);
    EXPECT_EQ(TWTypes::kMultiplayerLive, facade.GetCurrentSessionType());
    // Circuit is set after the lobby chose live, so the studio check can tell keeping the chosen
    // kind apart from choosing one.
    facade.SetCurrentSession(TWTypes::kCircuit);
    Create(C::cmdGotoStudioMenu);
    EXPECT_EQ(TWTypes::kCircuit, facade.GetCurrentSessionType());

    // The download-and-load screen takes the session's song and instrument.
    facade.SetCurrentSession(TWTypes::kQuickPlay);
    // Song 12 and instrument 2 are set on the session so the check below can show that the loading
    // screen's order took them.
    facade.GetCurrentSession()->SetSongId(12);
    facade.GetCurrentSession()->SetInstrument(2);
    PackageScene* loading = Create(C::cmdGotoMTLoadingMenuDLSong);
    EXPECT_EQ(12, loading->GetOrder().songId);
    EXPECT_EQ(2, loading->GetOrder().instrument);
    EXPECT_EQ(C::cmdCheckForFirstTimePlaying, loading->GetOrder().nextCommand);
}

TEST_F(SceneFactoryTest, TheTipViewerOpensOnlyFromTheMainMenu) {
    auto* viewer = new Cheat();
    const int32_t keys[1] = {8};
    viewer->Initialize(Cheat::kTipViewer, keys, 1, 0);
    cheats.AddCheat(viewer);
    struct Case {
        int32_t top; // the command of the scene on top, 0 for an empty stack
        bool opens;
    } const cases[] = {{0, false}, {C::cmdGotoOptionsMenu, false}, {C::cmdGotoMainMenu, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        // Each case starts from an empty stack, with only the case's top scene pushed.
        stack.PopAll();
        if (c.top != 0) {
            Create(c.top);
        }
        viewer->Activate(0);
        PackageScene* scene = Create(C::cmdGoToTipViewer);
        // The scene is made, and the cheat counts as activated, only when the main menu is on top:
        // not on an empty stack and not under the options menu.
        EXPECT_EQ(c.opens, scene != nullptr);
        EXPECT_EQ(c.opens, viewer->IsActivated());
        if (scene != nullptr) {
            EXPECT_EQ(SceneOrder::kTipViewerScene, scene->GetOrder().screen);
            EXPECT_EQ(62, scene->GetSceneId());
            EXPECT_EQ(PackageIds::kLoadingScreens, scene->GetPackageId());
        }
    }
}

// The menu texts and the application texts, with one address in the places of the web pages.
class AddressTexts : public PreLoadedPackageSource {
public:
    // Builds a menu-text package (id 320) with the address at entry 77 and an app-text package (id
    // 85) with it at entries 82 to 84, then installs itself as the entry point's package source
    // until it is destroyed.
    explicit AddressTexts(const std::u16string& address)
        : mMenu(gametest::TextPackage(320, {{77, address}})),
          mApp(gametest::TextPackage(85, {{82, address}, {83, address}, {84, address}})) {
        EntryPoint::SetPackageSource(this);
    }
    ~AddressTexts() override { EntryPoint::SetPackageSource(nullptr); }
    // Any other package id gets null, as if it were not preloaded.
    Package* GetPreLoadedPackage(PackageId id) override {
        if (id == PackageIds::kMenuTexts) {
            return &mMenu.package;
        }
        return id == PackageIds::kAppTexts ? &mApp.package : nullptr;
    }

private:
    LoadedPackage mMenu;
    LoadedPackage mApp;
};

TEST_F(SceneFactoryTest, WebPagesOpenOnlyWebAddresses) {
    struct Case {
        int32_t command;
        std::u16string address;
        bool opens;
    } const cases[] = {
        {C::cmdGotoMakerChannel, u"http://example.org/channel", true},
        {C::cmdGotoEULAWebPage, u"HTTPS://example.org/eula", true},
        {C::cmdGotoPPWebPage, u"https://example.org/privacy", true},
        {C::cmdGotoTSWebPage, u"https://example.org/terms?lang=en", true},
        {C::cmdGotoPPWebPage, u"javascript:alert(1)", false},
        {C::cmdGotoTSWebPage, u"file:///etc/passwd", false},
        {C::cmdGotoMakerChannel, u"https://example.org/a b", false},
        {C::cmdGotoMakerChannel, u"https://", false},
        {C::cmdGotoEULAWebPage, u"mailto:someone@example.org", false},
        {C::cmdGotoTSWebPage, u"https://example.org/\x01", false},
        {C::cmdGotoTSWebPage, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        fakes::Log().clear();
        // Called once to drop events from earlier cases, so the check below sees only this
        // command's events.
        LastEvent();
        // Lives for this case only; its destructor removes the package source, which is why
        // nothing opens after the loop.
        AddressTexts texts(c.address);
        EXPECT_EQ(nullptr, Create(c.command));
        std::vector<std::string> expected;
        if (c.opens) {
            // Narrowed per unit, like the browser note, so the two strings match for these ASCII
            // addresses.
            std::string narrow(c.address.begin(), c.address.end());
            expected.push_back("browser " + narrow);
        }
        EXPECT_EQ(expected, fakes::Log());
        EXPECT_EQ(c.command == C::cmdGotoMakerChannel ? 158 : 0, LastEvent());
    }
    // Without the texts loaded nothing opens.
    fakes::Log().clear();
    // With no package source installed the texts are missing, so neither the browser nor any log
    // line is reached.
    EXPECT_EQ(nullptr, Create(C::cmdGotoEULAWebPage));
    EXPECT_TRUE(fakes::Log().empty());
}

TEST_F(SceneFactoryTest, SocialCommandsActAtOnce) {
    struct Case {
        int32_t command;
        bool logoutWorks;
        std::vector<std::string> log;
    } const cases[] = {
        {C::cmdFacebookRequestLogin, true, {"social request 227"}},
        {C::cmdFacebookOnPopupShownRequestLogin, true, {"network popup 228"}},
        {C::cmdFacebookRequestLogout, true, {"network popup 231", "badge 0", "profile logout"}},
        {C::cmdFacebookRequestLogout, false, {"network popup 232"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        fakes::Log().clear();
        // Set before Create, because the logout command reads it through Logout while the command
        // runs.
        social.logoutWorks = c.logoutWorks;
        // These commands act at once and make no scene, so Create returns null.
        EXPECT_EQ(nullptr, Create(c.command));
        EXPECT_EQ(c.log, fakes::Log());
    }
}

TEST_F(SceneFactoryTest, StandInScenesEndTheWayTheirScreenWould) {
    Handler handler;
    struct Case {
        int32_t command;
        std::vector<std::string> onFocus;
    } const cases[] = {
        {C::cmdGotoMakerSplash, {"execute -83"}},
        {C::cmdGotoLanguageMenuFromBootProcess, {"execute -83"}},
        {C::cmdGotoInitSongListLoadingMenuAndStudioMenu, {"execute 39"}},
        {C::cmdGotoDownloadingPackMenu, {"execute -68"}},
        {C::cmdGotoLanguageMenuFromOptionsMenu, {}},
        {C::cmdGotoMainMenu, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PackageScene* scene = Create(c.command);
        ASSERT_NE(nullptr, scene);
        // Cleared after Create, so only what the focus triggers is compared.
        fakes::Log().clear();
        scene->ReceiveFocus();
        scene->ReceiveFocus(); // back from a popup: only once
        EXPECT_EQ(c.onFocus, fakes::Log());
    }
}

} // namespace
