// The splash and the main menu over the bundle's real packages: when a splash ends (its time,
// a resume, a package without a video; never a key, never twice), the tour context the maker's
// splash prepares, and what showing the main menu does (no session, no band, save writes
// allowed, the band row's unavailable look without a peer-to-peer link, the badge, the store
// row's usage event, the rows' commands).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LocalBandSupport.h"
#include "MenuTestSupport.h"
#include "application/Application.h"
#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/FileManager.h"
#include "game/GameCommandHandler.h"
#include "game/TarnwickEventsTracker.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "graphics/Messages.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/front/MainMenu.h"
#include "menus/front/MakerSplash.h"
#include "menus/front/Splash.h"
#include "services/InProcessPeerNetwork.h"
#include "services/PeerMedium.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "tests/game/ProfileTestSupport.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/HeldDataFolder.h"
#include "tests/support/SongFiles.h"

namespace {

using C = CommandIds;

class TestApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

class Commands : public GameCommandHandler {
public:
    int32_t Execute(int32_t command) override {
        executed.push_back(command);
        return 1;
    }
    std::vector<int32_t> executed;
};

class Badge : public DeviceServices {
public:
    int32_t GetIconBadgeNumber() override { return number; }
    int32_t number = 0;
};

class FrontScreens : public menutest::BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        DeviceServices::Install(&badge);
    }
    void TearDown() override {
        if (scene != nullptr) {
            scene->Unload();
            scene->DeleteView();
            scene.reset();
        }
        DeviceServices::Install(nullptr);
        popups.reset();
        BundleTest::TearDown();
    }
    // Loads, builds and initialises the scene as the transitions do.
    void Show(BaseScene* s) {
        scene.reset(s);
        menutest::ShowScene(*scene, app);
    }
    size_t Ends() const {
        return static_cast<size_t>(std::count(commands.executed.begin(), commands.executed.end(),
                                              C::cmdPopToNextBootSequenceScene));
    }

    TestApp app;
    Commands commands;
    Badge badge;
    TWFacade facade;
    songtest::TempFolder data{"front-data"};
    FileManager files{String::DecodeUTF8(data.Path().c_str())};
    SongManager songs;
    TarnwickEventsTracker tracker;
    profiletest::TestTracker events;
    std::unique_ptr<PopupManager> popups = std::make_unique<PopupManager>();
    std::unique_ptr<BaseScene> scene;
};

TEST_F(FrontScreens, ASplashEndsOnceWhenItsTimeIsUpAndNeverByAKey) {
    struct Case {
        int32_t durationMs;
        int32_t tickedMs;
        size_t ends;
    };
    const Case cases[] = {{100, 90, 0}, {100, 100, 1}, {100, 400, 1}, {0, 5000, 0}, {-5, 5000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durationMs);
        commands.executed.clear();
        auto* splash = new Splash(3, PackageIds::kMakerSplash, c.durationMs);
        Show(splash);
        EXPECT_FALSE(splash->OnKeyUp(5));
        for (int32_t t = 0; t < c.tickedMs; t += 10) {
            Tick(10);
        }
        EXPECT_EQ(Ends(), c.ends);
        scene->Unload();
        scene->DeleteView();
        scene.reset();
    }
}

TEST_F(FrontScreens, TheMakerSplashPreparesTheTourAndEndsAtTheVideoEndOrAResume) {
    ASSERT_FALSE(facade.GetCircuitContext().IsInitialized());
    auto* splash = new MakerSplash(3, PackageIds::kMakerSplash, 0);
    Show(splash);
    // The tour data was loaded with the scene; the tour context is ready before the menu.
    EXPECT_TRUE(facade.GetCircuitContext().IsInitialized());
    EXPECT_TRUE(splash->HasFlag(BaseScene::kSplash));
    splash->ReceiveFocus();
    EXPECT_TRUE(splash->IsPlayingVideo());
    EXPECT_EQ(Ends(), 0u);
    splash->OnVideoEnd();
    EXPECT_EQ(Ends(), 1u);
    splash->Resume();
    splash->OnVideoEnd();
    EXPECT_EQ(Ends(), 1u); // ended once
}

TEST_F(FrontScreens, AMakerSplashWithoutAVideoOrResumedEndsAtOnce) {
    // A package whose entry 3 is no video (the main menu's): the splash does not wait.
    auto* noVideo = new MakerSplash(3, PackageIds::kMainMenu, 0);
    Show(noVideo);
    noVideo->ReceiveFocus();
    EXPECT_FALSE(noVideo->IsPlayingVideo());
    EXPECT_EQ(Ends(), 1u);
    scene->Unload();
    scene->DeleteView();
    commands.executed.clear();
    // Suspended and resumed during the video.
    auto* resumed = new MakerSplash(3, PackageIds::kMakerSplash, 0);
    Show(resumed);
    resumed->ReceiveFocus();
    resumed->Resume();
    EXPECT_EQ(Ends(), 1u);
}

TEST_F(FrontScreens, ShowingTheMainMenuEndsTheSessionAndTheBandAndAllowsSaving) {
    InProcessPeerNetwork net;
    PeerMedium* previous = nullptr;
    auto other = menutest::MakeBand(net, u"device-id-0", u"Lead", &facade, &songs, &commands);
    menutest::Host(*other);
    auto band = menutest::MakeBand(net, u"device-id-1", u"Bass", &facade, &songs, &commands);
    menutest::JoinLeader(net, *band);
    ASSERT_EQ(band->GetPlayerCount(), 2);
    facade.SetCurrentSession(6);
    ASSERT_FALSE(files.IsWriteObjectEnabled());
    // This device has the peer-to-peer link: the band row keeps its own look.
    previous = PeerMedium::Install(&net.AddDevice(String(u"device-id-2"), String(u"Keys")));
    badge.number = 3;

    auto* menu = new MainMenu(16, PackageIds::kMainMenu);
    Show(menu);
    net.Advance(300);
    EXPECT_EQ(facade.GetCurrentSessionType(), -1);
    EXPECT_EQ(band->GetPlayerCount(), 0);
    EXPECT_EQ(band->GetConnectionCount(), 0);
    EXPECT_TRUE(files.IsWriteObjectEnabled());
    EXPECT_TRUE(menu->HasFlag(BaseScene::kSocialScene));
    ASSERT_NE(menu->FindRow(MainMenu::kMultiplayerCommand), nullptr);
    EXPECT_NE(menu->FindRow(MainMenu::kMultiplayerCommand)->GetSubtypeCode(),
              MainMenu::kUnavailableSubtype);
    // The badge shows its number and follows a change at once.
    Viewport* badgeView = menu->GetBadgeViewport();
    ASSERT_NE(badgeView, nullptr);
    EXPECT_TRUE(badgeView->IsVisible());
    auto* number = AsKind<Text>(badgeView->GetChild(1));
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(*number->GetCaption() == String(u"3"));
    badge.number = 12;
    menu->OnMsg(nullptr, FrameworkMsg::kPushNotification, 2);
    EXPECT_TRUE(*number->GetCaption() == String(u"12"));
    PeerMedium::Install(previous);
    scene->Unload();
    scene->DeleteView();
    scene.reset();
    band.reset();
    other.reset();
}

// What the start found of the save files is told once, at the first main menu: a file that
// cannot be read holds back every save of the run, and what the player can do is told by its
// cause: its read permission when the file was refused for it (the permissions made to hold
// for the superuser too), else a restart once it can be read (a link that leads back to
// itself, which no one may open); when no file read whole and one was damaged, a new profile
// was started. A data folder that another program holds holds back every save as well, and
// the notice says how two windows play apart, whatever its files hold.
TEST_F(FrontScreens, TheFirstMainMenuTellsOnceWhatTheStartFoundOfTheSaveFiles) {
    struct Case {
        const char* what;
        // The files of the data folder: name and contents, null for a link to itself, "" for
        // a file of a save's size that no one may read.
        std::vector<std::pair<const char*, const char*>> files;
        const char16_t* told; // null: nothing
        bool held = false;    // another program holds the folder
    };
    const Case cases[] = {
        {"a save file that leads back to itself",
         {{"a1", nullptr}},
         u"The save file cannot be read, so nothing is saved this session. Restart the game "
         u"once it can be read again."},
        {"a save file the game may not read",
         {{"a1", ""}},
         u"The save file cannot be read, so nothing is saved this session. Give it back its "
         u"read permission and restart the game."},
        {"both save files damaged",
         {{"a1", "damaged"}, {"a2", "damaged as well"}},
         u"Your profile could not be read, so a new one was started."},
        {"no save file yet", {}, nullptr},
        {"a data folder another program holds",
         {{"a1", nullptr}},
         u"The profile is open in another window, so nothing is saved in this one. To play in "
         u"both, start this one with its own folder: --data DIR.",
         true},
    };
    Hold({static_cast<uint32_t>(PackageIds::kPopupTexts)}); // loaded by the game before any screen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        songtest::TempFolder folder("front-saves");
        for (const auto& [name, contents] : c.files) {
            if (contents == nullptr) {
                ASSERT_EQ(::symlink(name, folder.Path(name).c_str()), 0);
            } else if (*contents == 0) {
                ASSERT_TRUE(songtest::WriteText(folder.Path(name),
                                                std::string(FileManager::kFileSize, 'x')));
                std::filesystem::permissions(folder.Path(name), std::filesystem::perms::none);
            } else {
                ASSERT_TRUE(songtest::WriteText(folder.Path(name), contents));
            }
        }
        FileManager store(String::DecodeUTF8(folder.Path().c_str()));
        {
            std::unique_ptr<test::HeldDataFolder> other;
            if (c.held) {
                other = std::make_unique<test::HeldDataFolder>(folder.Path());
                ASSERT_TRUE(other->Held());
            }
            test::FilePermissionsHold hold;
            ASSERT_TRUE(hold.Held());
            store.OnLoad();
            EXPECT_EQ(store.AreSavesWithheld(), c.files.size() == 1) << "one file unreadable";
            EXPECT_EQ(store.IsFolderHeldElsewhere(), c.held);
        }
        for (int shown = 0; shown < 2; ++shown) {
            Show(new MainMenu(16, PackageIds::kMainMenu));
            const bool tells = c.told != nullptr && shown == 0;
            ASSERT_EQ(popups->GetPendingCount() + (popups->HasActivePopup() ? 1 : 0), tells ? 1 : 0)
                << "main menu " << shown + 1;
            if (tells) {
                const String* text = popups->GetPending(0)->GetMessage();
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(std::u16string(text->GetData()), c.told);
            }
            popups->RemovePendingPopups();
            scene->Unload();
            scene->DeleteView();
            scene.reset();
        }
    }
}

TEST_F(FrontScreens, TheMainMenuRowsRunTheirCommandsAndTheStoreLogsItsEvent) {
    PeerMedium* previous = PeerMedium::Install(nullptr); // no peer-to-peer link here
    auto* menu = new MainMenu(16, PackageIds::kMainMenu);
    Show(menu);
    Selection* band = menu->FindRow(MainMenu::kMultiplayerCommand);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetSubtypeCode(), MainMenu::kUnavailableSubtype);
    EXPECT_TRUE(band->IsEnabled()); // still selectable
    for (int32_t command :
         {C::cmdGotoQuickPlaySession, C::cmdGotoCircuitSession, C::cmdGotoMenuMultiplayerLive,
          C::cmdGotoMusicStore, C::cmdGotoMoreGamesMenuFromMainMenu, C::cmdGotoOptionsMenu}) {
        EXPECT_NE(menu->FindRow(command), nullptr) << command;
    }
    events.Mark();
    menu->OnCommand(C::cmdGotoMusicStore);
    menu->OnCommand(C::cmdGotoMoreGamesMenuFromMainMenu);
    EXPECT_EQ(events.NewIds(), std::vector<int32_t>{40000});
    EXPECT_EQ(commands.executed,
              (std::vector<int32_t>{C::cmdGotoMusicStore, C::cmdGotoMoreGamesMenuFromMainMenu}));
    PeerMedium::Install(previous);
}

TEST_F(FrontScreens, TheMainMenuBackgroundMovesEachAnimatedNodeOnTheClock) {
    auto* menu = new MainMenu(16, PackageIds::kMainMenu);
    Show(menu);
    // The transform of a node as four numbers: a translation's place, a rotation's turn.
    const auto transform = [](Node* node) -> std::vector<float> {
        if (auto* moved = AsKind<TranslationNode>(node)) {
            const auto& p = moved->GetPosition();
            return {p.x.ToFloat(), p.y.ToFloat(), p.z.ToFloat(), 0};
        }
        if (auto* turned = AsKind<RotationNode>(node)) {
            const auto& q = turned->GetOrientation();
            return {q.w.ToFloat(), q.x.ToFloat(), q.y.ToFloat(), q.z.ToFloat()};
        }
        return {};
    };
    std::vector<std::vector<float>> before;
    for (int32_t i = 0; i < MainMenu::kAnimationCount; ++i) {
        const VnNodeAnimation* animation = menu->GetNodeAnimation(i);
        ASSERT_NE(animation, nullptr) << i;
        ASSERT_NE(animation->GetNode(), nullptr) << i;
        ASSERT_NE(animation->GetTimeSystem(), nullptr) << i;
        EXPECT_GT(animation->GetTimeSystem()->GetNbChildren(), 0) << i;
        before.push_back(transform(animation->GetNode()));
        ASSERT_EQ(before.back().size(), 4u) << i;
    }
    for (int32_t t = 0; t < 300; t += 10) {
        Tick(10);
    }
    for (int32_t i = 0; i < MainMenu::kAnimationCount; ++i) {
        EXPECT_NE(transform(menu->GetNodeAnimation(i)->GetNode()), before[static_cast<size_t>(i)])
            << i;
    }
    // The bars loop: after a whole number of their periods they stand where they started.
    const std::vector<float> bar = transform(menu->GetNodeAnimation(1)->GetNode());
    for (int32_t t = 0; t < 900; t += 10) {
        Tick(10);
    }
    EXPECT_EQ(transform(menu->GetNodeAnimation(1)->GetNode()), bar);
}

// The stage behind the open main menu keeps moving on screen: every tick asks for a new frame.
TEST_F(FrontScreens, TheOpenMainMenuAsksForAFrameEveryTick) {
    auto* menu = new MainMenu(16, PackageIds::kMainMenu);
    Show(menu);
    int asked = 0;
    for (int i = 0; i < 120; ++i) {
        app.ClearRedrawRequest();
        Tick(10);
        asked += app.IsRedrawNeeded() ? 1 : 0;
    }
    EXPECT_EQ(asked, 120);
}

} // namespace
