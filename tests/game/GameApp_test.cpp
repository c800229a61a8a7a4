// The game application over a real resource library written by the package writer: the
// registry built and destroyed in its orders, the boot traced tick by tick on a manual clock,
// a boot that cannot start, the application messages and the small managers of the
// application (loading indicator, input mapper, cheat codes from the settings).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GameFakes.h"
#include "audio/SoundChannelGroup.h"
#include "audio/SoundManager.h"
#include "framework/KeyManager.h"
#include "framework/Lang.h"
#include "framework/PackageLoader.h"
#include "framework/Vibration.h"
#include "game/BootAppProcess.h"
#include "game/Cheat.h"
#include "game/CheatActivationController.h"
#include "game/CheatContainer.h"
#include "game/FConstantsManager.h"
#include "game/FileHandler.h"
#include "game/GameApp.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/InputMapper.h"
#include "game/RecordingEventTracker.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "game/TarnwickEventsTracker.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Hourglass.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/MediaPlayer.h"
#include "tests/support/TestGameLibrary.h"

namespace fs = std::filesystem;

namespace {

using fakes::Log;
using fakes::TestScene;

// Writes every registry step into the shared log.
class Trace : public GameAppImpl::Observer {
public:
    // Each observer callback writes one log line with a fixed prefix ("created ", "shut down ",
    // "released "), so Lines() can pull out each kind of registry step in the order it happened.
    void OnCreated(const char* name) override { fakes::Note(std::string("created ") + name); }
    void OnShutDown(const char* step) override { fakes::Note(std::string("shut down ") + step); }
    void OnReleased(const char* name) override { fakes::Note(std::string("released ") + name); }
};

// Returns the log lines that start with prefix, with the prefix cut off, in log order; rfind with
// position 0 only looks at the start of the line, so "created Settings" with prefix "created "
// gives "Settings", and a line that merely contains the prefix later on is skipped.
std::vector<std::string> Lines(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& line : Log()) {
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line.substr(std::string(prefix).size()));
        }
    }
    return out;
}

// Position of the first log line equal to line; when the line is absent, the result is
// Log().size(), which the tests use as their "not logged" value, as in the checks against
// Log().size().
size_t IndexOf(const std::string& line) {
    return static_cast<size_t>(std::find(Log().begin(), Log().end(), line) - Log().begin());
}

// Each test builds the application over a library and a config written into its own temporary
// bundle folder. SetUp installs the process-wide hooks the application reads while it is
// constructed, and TearDown removes them after the application is gone.
class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGraphicsTypes();
        Log().clear();
        // The folder name joins the process id and the test name, so two test processes, or two
        // tests of one process, never write into the same bundle.
        bundle = fs::temp_directory_path() /
                 ("tarnwick_gameapp_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(bundle);
        // Every test starts with a library whose package 0 is a colour viewport; tests that need
        // another package 0 overwrite the library before building the app.
        WriteLibrary({{0, testlib::ColourViewportPackage(40, 40, 200, 100, 50)}});
        // The default config forces the French locale; tests that need other settings call Config
        // again before constructing the application.
        Config("Force-Locale fr\n");
        // Both folders are the bundle, so the library, config.txt and any save files are all
        // looked for in the test's own folder.
        Application::SetFolders(bundle.string().c_str(), bundle.string().c_str());
        VnLang::SetPropertyReader(&Application::GetPropertyValue);
        GameManagerFactory::Install(&factory);
        DeviceServices::Install(&services);
        // The observer and the event tracker must be installed before a GameApp is built, because
        // its constructor reports every creation to them.
        GameAppImpl::SetObserver(&trace);
        TarnwickEventsTracker::SetFrameworkTracker(&events);
    }
    void TearDown() override {
        // The application is destroyed first, while the observer, factory, services and property
        // reader are still installed, so its shutdown and releases still reach them.
        app.reset();
        GameAppImpl::SetObserver(nullptr);
        TarnwickEventsTracker::SetFrameworkTracker(nullptr);
        GameManagerFactory::Install(nullptr);
        DeviceServices::Install(nullptr);
        VnLang::SetPropertyReader(nullptr);
        // The language cache, the exit status and the vibration and sound singletons are
        // process-wide, so they are cleared here or they would carry into the next test.
        VnLang::ResetBestLangCache();
        Application::SetExitStatus(0);
        VibrationManager::Destroy();
        SoundManager::Destroy();
        fs::remove_all(bundle);
    }

    void WriteLibrary(const std::map<int, std::vector<uint8_t>>& packages) {
        ASSERT_TRUE(testlib::WriteGameLibrary(bundle.string(), packages));
    }
    void Config(const std::string& text) {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the language cache is reset and next read.
        std::ofstream(bundle / "config.txt") << text;
        VnLang::ResetBestLangCache();
    }
    // One frame tick of 15 ms on the manual clock.
    void Tick() {
        // The clock only moves here: after three ticks now is 45, and every iteration gets the
        // absolute time and a 15 ms step.
        now += 15;
        app->Iteration(now, 15);
    }
    // Lists the command of each scene from index 0 upwards; index 0 is the bottom, so the last
    // entry is the top scene. Every scene is cast to TestScene, since the fake factory makes the
    // scenes.
    std::vector<int32_t> Stack() const {
        std::vector<int32_t> commands;
        const SceneStack* stack = app->GetImpl()->GetSceneStack();
        for (int32_t i = 0; i < stack->GetCount(); ++i) {
            commands.push_back(static_cast<TestScene*>(stack->GetAt(i))->command);
        }
        return commands;
    }
    // Gives -1 when the application holds no boot process.
    int32_t Step() const {
        const BootAppProcess* boot = app->GetImpl()->GetBootProcess();
        return boot != nullptr ? boot->GetStep() : -1;
    }

    fs::path bundle;
    fakes::Factory factory;
    fakes::Services services;
    Trace trace;
    RecordingEventTracker events;
    std::unique_ptr<GameApp> app;
    int32_t now = 0;
};

// Constructing the application is enough to build the whole registry; the creation order, the
// shutdown order and the release order are each compared in full.
TEST_F(GameAppTest, TheRegistryIsBuiltAndDestroyedInItsOrders) {
    app = std::make_unique<GameApp>();
    const std::vector<std::string> created = {"LanguageManager",
                                              "MediaPlayer",
                                              "Settings",
                                              "Statistics",
                                              "GameLibrary",
                                              "Hourglass",
                                              "FileManager",
                                              "BootAppProcess",
                                              "GameModel",
                                              "InputMapper",
                                              "SceneTransitionController",
                                              "SceneStack",
                                              "GameCommandHandler",
                                              "ParticleGenerator",
                                              "PopupManager",
                                              "RequestPopup",
                                              "TutorialManager",
                                              "LeaderboardResult",
                                              "FacebookManager",
                                              "Rewards",
                                              "CheatContainer",
                                              "CheatActivationController",
                                              "TWDRXClient",
                                              "HTTPEngine",
                                              "NetworkProfile",
                                              "CircuitInbox",
                                              "NetworkPopupController",
                                              "FConstantsManager",
                                              "TWFacade",
                                              "SongManager",
                                              "TarnwickEventsTracker",
                                              "TWNetworkGameState"};
    // The comparison is on the whole list, so any added, missing or reordered creation fails here.
    EXPECT_EQ(created, Lines("created "));
    // The command handler's login flow handler comes between the rewards and the cheats; the
    // HTTP engine listens to the game-server client and runs in the global time.
    EXPECT_LT(IndexOf("created Rewards"), IndexOf("new login flow"));
    EXPECT_LT(IndexOf("new login flow"), IndexOf("created CheatContainer"));
    EXPECT_LT(IndexOf("new engine for the client"), IndexOf("created HTTPEngine"));
    EXPECT_TRUE(app->GetImpl()->GetHTTPEngine()->IsRegisteredInGlobalTime());
    EXPECT_TRUE(SoundManager::Get()->GetMixingFlag());
    EXPECT_TRUE(app->IsRegisteredInGlobalTime());
    EXPECT_NE(nullptr, app->GetImpl()->GetConstantsManager()->GetConstants());
    // The getters return unrelated types, so they are cast to void* to be checked in one loop.
    for (void* manager :
         {static_cast<void*>(MediaPlayer::Get()), static_cast<void*>(Settings::Get()),
          static_cast<void*>(Hourglass::Get()), static_cast<void*>(InputMapper::Get()),
          static_cast<void*>(GameCommandHandler::Get()),
          static_cast<void*>(TarnwickEventsTracker::Get())}) {
        EXPECT_NE(nullptr, manager);
    }

    // The log is cleared so that only what the destruction writes is left to compare.
    Log().clear();
    app.reset();
    const std::vector<std::string> shutDown = {"MediaPlayer::Terminate",
                                               "SceneStack::PopAll",
                                               "SceneTransitionController::Terminate",
                                               "Hourglass::Unload",
                                               "TarnwickEventsTracker::Terminate",
                                               "CheatActivationController::Terminate"};
    EXPECT_EQ(shutDown, Lines("shut down "));
    const std::vector<std::string> released = {"TarnwickEventsTracker",
                                               "SceneStack",
                                               "SceneTransitionController",
                                               "GameCommandHandler",
                                               "InputMapper",
                                               "GameModel",
                                               "BootAppProcess",
                                               "FileManager",
                                               "Hourglass",
                                               "PopupManager",
                                               "RequestPopup",
                                               "TutorialManager",
                                               "GameLibrary",
                                               "Statistics",
                                               "Settings",
                                               "MediaPlayer",
                                               "ParticleGenerator",
                                               "LeaderboardResult",
                                               "FacebookManager",
                                               "Rewards",
                                               "LanguageManager",
                                               "CheatActivationController",
                                               "CheatContainer",
                                               "CircuitInbox",
                                               "TWDRXClient",
                                               "NetworkProfile",
                                               "HTTPEngine",
                                               "NetworkPopupController",
                                               "FConstantsManager",
                                               "TWNetworkGameState",
                                               "TWFacade",
                                               "SongManager"};
    EXPECT_EQ(released, Lines("released "));
    EXPECT_LT(IndexOf("released GameCommandHandler"), IndexOf("login flow deleted"));
    EXPECT_LT(IndexOf("login flow deleted"), IndexOf("released InputMapper"));
    // This only checks that the line was logged somewhere during the destruction.
    EXPECT_NE(Log().size(), IndexOf("engine deleted, registered 0"));
    // The band's terminate comes before the network game state is released, and the band is
    // deleted only after that release.
    EXPECT_LT(IndexOf("band terminate"), IndexOf("released TWNetworkGameState"));
    EXPECT_LT(IndexOf("released TWNetworkGameState"), IndexOf("band deleted"));
    // After destruction each of these getters returns null again, so a later application can
    // install its own managers.
    for (void* manager :
         {static_cast<void*>(MediaPlayer::Get()), static_cast<void*>(Settings::Get()),
          static_cast<void*>(GameLibrary::Get()), static_cast<void*>(GameCommandHandler::Get()),
          static_cast<void*>(GameAppImpl::Get())}) {
        EXPECT_EQ(nullptr, manager);
    }
}

// The same boot is run for two configs: the forced French locale ends with two scenes, and the
// "menu" locale ends in English with one more scene on top.
TEST_F(GameAppTest, TheBootRunsOneStepPerTick) {
    struct Case {
        const char* config;
        VnLang::Type language;
        std::vector<int32_t> scenes;
    } const cases[] = {
        {"Force-Locale fr\n", VnLang::kFrench, {-14, -3}},
        {"Force-Locale menu\n", VnLang::kEnglish, {-14, -3, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Config(c.config);
        events = RecordingEventTracker(); // what the tracker recorded, afresh for each run
        app = std::make_unique<GameApp>();
        // The indicator is taken once the application exists, because it is created with the
        // registry.
        Hourglass* hourglass = Hourglass::Get();

        // The first tick asks for the loading indicator; while its load is pending, the boot
        // stays at its step.
        Tick();
        EXPECT_EQ(BootAppProcess::kShowHourglass, Step());
        EXPECT_FALSE(hourglass->IsVisible());
        // A count above zero means the indicator's package is waiting in the loader queue.
        EXPECT_GT(PackageLoader::GetInstance()->GetCount(), 0);
        Tick();
        EXPECT_EQ(BootAppProcess::kShowHourglass, Step());

        // The frame loads the queue; the next tick shows only the loading indicator.
        PackageLoader::GetInstance()->LoadQueuedPackages();
        Tick();
        EXPECT_TRUE(hourglass->IsVisible());
        EXPECT_EQ(app.get(), hourglass->GetIndicator()->GetViewport());
        EXPECT_EQ(BootAppProcess::kLoadSaveFiles, Step());
        EXPECT_TRUE(Stack().empty());
        EXPECT_FALSE(events.IsConfigured());

        // The tick in which the save files are loaded chooses the language, starts the
        // tracker and pushes the first scenes; the boot is over.
        Tick();
        // The language is read from the settings and from the application, and both must agree.
        EXPECT_EQ(c.language, Settings::Get()->GetApplicationLanguage());
        EXPECT_EQ(c.language, app->GetGameLanguage());
        EXPECT_TRUE(events.IsConfigured());
        // The save files were read from the data folder: there are none, so the launch is
        // a first one.
        const std::vector<int32_t> ids = events.GetEventIds();
        // The event list must hold id 10002.
        EXPECT_NE(std::find(ids.begin(), ids.end(), 10002), ids.end());
        EXPECT_EQ(FileHandler::kMissing, app->GetCurrentGameFile()->GetReadState());
        EXPECT_EQ(c.scenes, Stack());
        // The top scene is the one the transition controller is bringing in.
        EXPECT_EQ(app->GetImpl()->GetSceneStack()->GetTop(),
                  app->GetImpl()->GetSceneTransitionController()->GetIncomingScene());
        EXPECT_TRUE(app->IsBooted());
        EXPECT_FALSE(app->HasBootFailed());
        // The application stays registered in global time until the boot ends, and once booted it
        // is no longer registered.
        EXPECT_FALSE(app->IsRegisteredInGlobalTime());
        Tick(); // nothing more happens
        EXPECT_EQ(c.scenes, Stack());
        app.reset();
    }
}

// Two ways a boot fails: the library file is missing, or it is present but its package 0 is
// corrupt. Each must set exit status 1, write an error naming the library file and push no scene.
TEST_F(GameAppTest, ABootThatCannotStartEndsWithAMessage) {
    struct Case {
        bool libraryPresent;
        const char* message;
    } const cases[] = {
        {false, "cannot open the game library"},
        {true, "the loading indicator (package 0) of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.libraryPresent) {
            WriteLibrary({{0, testlib::CorruptPackage()}});
        } else {
            // Removing gamelib.rlb leaves the bundle with only the config.
            fs::remove(bundle / "gamelib.rlb");
        }
        // The previous case leaves the exit status at 1, so it is set back to 0 before each run.
        Application::SetExitStatus(0);
        events = RecordingEventTracker();
        app = std::make_unique<GameApp>();
        ::testing::internal::CaptureStderr();
        // At most three ticks, each followed by loading the queue, which covers the indicator
        // request, its load and the next step; the loop stops early if the boot succeeds.
        for (int i = 0; i < 3 && !app->IsBooted(); ++i) {
            Tick();
            PackageLoader::GetInstance()->LoadQueuedPackages();
        }
        // Stderr is captured around the ticks only, so the error holds just the boot's messages.
        const std::string error = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(app->HasBootFailed());
        EXPECT_EQ(1, Application::GetExitStatus());
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        EXPECT_NE(std::string::npos, error.find("gamelib.rlb")) << error;
        EXPECT_TRUE(Stack().empty());
        EXPECT_FALSE(events.IsConfigured());
        app.reset();
    }
}

TEST_F(GameAppTest, ApplicationMessages) {
    // Push support must be on before construction: the constructor asks for registration once,
    // with argument "3".
    services.push = true;
    app = std::make_unique<GameApp>();
    EXPECT_EQ(1u, Lines("push register ").size());
    EXPECT_EQ("3", Lines("push register ")[0]);
    SceneStack* stack = app->GetImpl()->GetSceneStack();

    // Registration accepted: remembered, not handled.
    EXPECT_EQ(0, app->SendMsg(nullptr, FrameworkMsg::kPushNotification, 0));
    EXPECT_TRUE(app->GetImpl()->IsPushRegistered());

    // A notification while running: the badge, and the message to an active top scene only.
    struct Push {
        int32_t badge;
        bool active;
        const char* badgeLine;
        bool reachesScene;
    } const pushes[] = {{7, true, "badge 7", true}, {-1, false, "badge 0", false}};
    stack->Push(factory.CreateScene(CommandIds::cmdGotoMainMenu));
    for (const Push& p : pushes) {
        Log().clear();
        services.badge = p.badge;
        // State 5 is any state other than the active one, which is enough to keep the message from
        // the scene.
        stack->GetTop()->SetTransitionState(p.active ? BaseScene::kActiveState : 5);
        EXPECT_EQ(1, app->SendMsg(nullptr, FrameworkMsg::kPushNotification, 2));
        EXPECT_EQ(p.badgeLine, Log().front());
        // The scene is reached when "scene msg -97 2" appears anywhere in the log.
        EXPECT_EQ(p.reachesScene, IndexOf("scene msg -97 2") < Log().size());
    }

    // The usage events are sent unless a game scene is on top.
    const int32_t kSendTracking = -95;
    // With the non-game scene on top, the message returns 1 and the tracker counts one send
    // request.
    EXPECT_EQ(1, app->SendMsg(nullptr, kSendTracking, 0));
    EXPECT_EQ(1, events.GetSendRequests());
    stack->Push(factory.CreateScene(CommandIds::cmdGotoInstrumentsGameScene));
    // With a game scene pushed on top, the same message returns 0 and the count stays at 1.
    EXPECT_EQ(0, app->SendMsg(nullptr, kSendTracking, 0));
    EXPECT_EQ(1, events.GetSendRequests());

    // Suspend and resume go to the media player and then to the top scene.
    Log().clear();
    app->Suspend();
    EXPECT_FALSE(MediaPlayer::Get()->GetMusicGroup()->IsEnabled());
    EXPECT_EQ(std::vector<int32_t>({-14, 14, -18}), Stack()); // the pause menu over the song
    app->Resume();
    EXPECT_TRUE(MediaPlayer::Get()->GetMusicGroup()->IsEnabled());
    // The last log line shows that the resume reached the pause menu at the top.
    EXPECT_EQ("resume -18", Log().back());

    // Only a local band's session goes on while another window holds the focus.
    for (const int32_t session : {-1, static_cast<int32_t>(TWTypes::kQuickPlay),
                                  static_cast<int32_t>(TWTypes::kMultiplayerLive)}) {
        TWFacade::Get()->SetCurrentSession(session);
        EXPECT_EQ(app->RunsWithoutFocus(), session == TWTypes::kMultiplayerLive) << session;
    }
    // The session is cleared so the low-memory check below starts from no session.
    TWFacade::Get()->SetCurrentSession(-1);

    // The low-memory warning queues its popup; the game reset empties the current session.
    app->OnLowMemoryWarning();
    // The popup is only queued here, so it shows up in the pending count.
    EXPECT_EQ(1, PopupManager::Get()->GetPendingCount());
    TWFacade::Get()->SetCurrentSession(TWTypes::kQuickPlay);
    // Setting song 40 first shows that the reset really clears it, back to -1.
    TWFacade::Get()->GetCurrentSession()->SetSongId(40);
    GameCommandHandler::Get()->Execute(CommandIds::cmdResetGame);
    EXPECT_EQ(-1, TWFacade::Get()->GetCurrentSession()->GetSongId());
}

TEST_F(GameAppTest, TheLoadingIndicatorAndTheInputMapper) {
    // An indicator whose viewport and shape take touches, as the bundle's does.
    WriteLibrary({{0, testlib::ColourViewportPackage(40, 40, 200, 100, 50, false)}});
    app = std::make_unique<GameApp>();
    Hourglass* hourglass = Hourglass::Get();
    // The scene container and the black backdrop of the transitions are the app's children.
    const int16_t children = app->GetChildCount();
    // Before its package is loaded, showing the indicator has no effect.
    hourglass->SetVisible(true); // no package yet: nothing
    EXPECT_FALSE(hourglass->IsVisible());
    hourglass->Load();
    PackageLoader::GetInstance()->LoadQueuedPackages();
    hourglass->SetVisible(true);
    EXPECT_TRUE(hourglass->IsVisible());
    hourglass->SetVisible(false);
    EXPECT_FALSE(hourglass->IsVisible());
    // Shown, it takes the touches over its area, unless shown letting them through; shown or
    // hidden in any other way after that, it takes them again.
    Viewport* indicator = hourglass->GetIndicator();
    ASSERT_NE(indicator, nullptr);
    // The probe point is the centre of the indicator, e.g. left 40 and width 200 give x = 140.
    const auto x = static_cast<int16_t>(indicator->GetLeft() + indicator->GetWidth() / 2);
    const auto y = static_cast<int16_t>(indicator->GetTop() + indicator->GetHeight() / 2);
    // Walks up from the component hit at the probe point through each parent viewport; the
    // indicator takes the touch if it is the hit component or one of its parents.
    const auto takesTouch = [&] {
        for (Component* c = app->GetHitTestComponent(x, y); c != nullptr; c = c->GetViewport()) {
            if (c == indicator) {
                return true;
            }
        }
        return false;
    };
    // The check runs twice: once showing the indicator again directly, once after hiding it first.
    // Both must end the let-through mode.
    for (const bool hideBetween : {false, true}) {
        SCOPED_TRACE(hideBetween);
        hourglass->SetVisible(true);
        EXPECT_TRUE(takesTouch());
        Hourglass::ShowLettingTouchesThrough();
        EXPECT_TRUE(hourglass->IsVisible());
        EXPECT_TRUE(hourglass->LetsTouchesThrough());
        EXPECT_FALSE(takesTouch());
        if (hideBetween) {
            hourglass->SetVisible(false);
        }
        hourglass->SetVisible(true);
        EXPECT_FALSE(hourglass->LetsTouchesThrough());
        EXPECT_TRUE(takesTouch());
    }
    // Unload is called while the let-through mode is on, and must still remove everything the
    // indicator added.
    Hourglass::ShowLettingTouchesThrough();
    hourglass->Unload();
    EXPECT_EQ(children, app->GetChildCount());
    EXPECT_FALSE(hourglass->IsLoaded());

    // The cases are chained: each previous mapping is the one the case before set, and the first
    // previous is kMenu, the mapping the application starts with.
    struct Case {
        InputMapper::Mapping mapping;
        InputMapper::Mapping previous;
        int16_t select;
        int16_t clear;
    } const cases[] = {
        {InputMapper::kSplash, InputMapper::kMenu, Key::kSelect, 0},
        {InputMapper::kGameScene, InputMapper::kSplash, Key::kSelect, Key::kBack},
        {InputMapper::kSplash, InputMapper::kGameScene, Key::kSelect, 0},
        {InputMapper::kCheatEntry, InputMapper::kSplash, Key::kSelect, Key::kBack},
    };
    InputMapper* mapper = InputMapper::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapping);
        // A right key is held before each change, so the check can show that changing the mapping
        // releases it.
        app->OnKeyFromOS(Key::kRight, false); // a held key
        ASSERT_NE(0, app->GetHeldKey());
        // ChangeMapping returns the mapping it replaces.
        EXPECT_EQ(c.previous, mapper->ChangeMapping(c.mapping));
        EXPECT_EQ(0, app->GetHeldKey());
        // Keys 26 and 27 are remapped by each mapping; 0 means no remap, as with the splash
        // mapping for key 27.
        EXPECT_EQ(c.select, app->GetKeyRemap(26));
        EXPECT_EQ(c.clear, app->GetKeyRemap(27));
    }
}

// The entry sequence and the unlock-all-songs code come from config.txt. Each digit maps to digit
// plus 7, so "0000" gives 7,7,7,7 and "123" gives 8,9,10. The entry sequence needs four characters
// and the unlock code three.
TEST_F(GameAppTest, CheatCodesComeFromTheSettingsWithTheirDefaults) {
    struct Case {
        const char* config;
        std::vector<int32_t> entry;
        std::vector<int32_t> unlockAll;
    } const cases[] = {
        // The defaults.
        {"", {8, 10, 14, 16}, {14, 15, 13}},
        // Codes of the right length replace them.
        {"CheatEntrySequence 0000\nCheatCodeUnlockAllSongs 123\n", {7, 7, 7, 7}, {8, 9, 10}},
        // Anything else keeps the defaults.
        {"CheatEntrySequence 12a4\nCheatCodeUnlockAllSongs 1234\n", {8, 10, 14, 16}, {14, 15, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Config(c.config);
        events = RecordingEventTracker(); // what the tracker recorded, afresh for each run
        app = std::make_unique<GameApp>();
        EXPECT_EQ(c.entry, CheatActivationController::Get()->GetActivationSequence());
        const Cheat* unlock = CheatContainer::Get()->GetCheat(Cheat::kUnlockAllSongs);
        ASSERT_NE(nullptr, unlock);
        EXPECT_EQ(c.unlockAll, std::vector<int32_t>(unlock->GetCode(),
                                                    unlock->GetCode() + unlock->GetCodeLength()));
        const Cheat* language = CheatContainer::Get()->GetCheat(Cheat::kLanguage);
        ASSERT_NE(nullptr, language);
        // The language cheat keeps a code of 4 and a parameter of 2 whatever the config says.
        EXPECT_EQ(4, language->GetCodeLength());
        EXPECT_EQ(2, language->GetParamLength());
        // These cheats must be registered in the container in every case.
        for (int32_t id : {Cheat::kAutoPlay, Cheat::kCompleteCircuit, Cheat::kTipViewer}) {
            EXPECT_NE(nullptr, CheatContainer::Get()->GetCheat(id)) << id;
        }
        app.reset();
    }
}

} // namespace
