/*
 * Drives the frame bridge end to end with a headless GL surface and a manual clock. Each fixture
 * test builds a BridgeApp through the application factory, queues OS events with AddEvent, runs
 * frames with IPhone_Iteration, and checks what reached the application through the shared gLog
 * and gElapsed records. SetUp installs the factory before InitializeFrameworkApplication, and
 * TearDown terminates the framework before clearing the factory, so each test starts with no
 * application. The last two suites run without the fixture: one in a child process that exits with
 * things still loaded, and one before any framework exists.
 */
#include "host/FrameBridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/SoundManager.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/GlobalTime.h"
#include "framework/MemoryStream.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/TimeSystem.h"
#include "framework/VideoPlayer.h"
#include "graphics/DisplayContext.h"
#include "graphics/DisplayManager.h"
#include "graphics/Messages.h"
#include "host/GLSurface.h"
#include "host/MoviePlayer.h"
#include "host/PhoneApp.h"
#include "tests/support/PackageWriter.h"

namespace {

// Messages the application logged, in order; cleared in SetUp so each test sees only its own.
std::vector<std::string> gLog;
// Elapsed milliseconds passed to each OnTime call, one entry per tick of the time tree.
std::vector<int32_t> gElapsed;

// Records each tick's elapsed time; owned by the time tree.
class ElapsedRecorder : public TimeControlled {
public:
    void OnTime(int32_t, int32_t elapsed) override { gElapsed.push_back(elapsed); }
};

class BridgeApp : public Application {
public:
    // Registering at construction means the recorder is ticked from the application's first frame
    // onward.
    BridgeApp() { (new ElapsedRecorder())->RegisterInGlobalTime(); }
    // Logs whether the display and sound managers still exist at destruction; the termination test
    // expects both alive, so the application must go before them.
    ~BridgeApp() override {
        gLog.push_back(std::string("destroyed, display ") +
                       (DisplayManager::GetInstance() != nullptr ? "alive" : "gone") + ", sound " +
                       (SoundManager::Peek() != nullptr ? "alive" : "gone"));
    }
    void OnDraw(DisplayContext& context) const override {
        // A fixed colour so the first-frame test can read it back from the kept pixels: bytes 0, 1
        // and 2 of the first pixel are 0x80, 0x40 and 0x20.
        context.ClearFullscreen(Color888{0x80, 0x40, 0x20});
    }
    // Logs only the four framework messages the tests look for and returns 1 for them; every other
    // message goes on to Application::OnMsg.
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kQuitRequest) {
            gLog.push_back("quit request");
            return 1;
        }
        if (id == FrameworkMsg::kSocialLoginFinished) {
            gLog.push_back("social login " + std::to_string(param));
            return 1;
        }
        if (id == FrameworkMsg::kPushNotification) {
            // The badge is read while the push message is being handled, which is how the payload
            // test sees each payload only during its own message.
            gLog.push_back("push " + std::to_string(param) + " badge " +
                           std::to_string(IPhoneApp_GetNotificationIntValueWithKey("badge")));
            return 1;
        }
        if (id == FrameworkMsg::kVideoEnded) {
            gLog.push_back("video ended " + std::to_string(param));
            return 1;
        }
        return Application::OnMsg(sender, id, param);
    }
    void SaveGame() override { gLog.push_back("save"); }
    void OnLowMemoryWarning() override { gLog.push_back("low memory"); }
};

// The factory SetUp installs; InitializeFrameworkApplication builds the application through it.
Application* NewBridgeApp() {
    return new BridgeApp();
}

class FrameBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The disk driver writing to /dev/null lets the sound manager start without an audio
        // device; overwrite 0 keeps any driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
        gLog.clear();
        gElapsed.clear();
        ClearEvents();
        // A 320 by 480 surface with no window; keeping the last frame makes its pixels readable
        // after it is presented.
        ASSERT_TRUE(surface.CreateHeadless(320, 480)) << surface.Error();
        surface.SetKeepLastFrame(true);
        SetApplicationFactory(&NewBridgeApp);
        ASSERT_TRUE(InitializeFrameworkApplication(&surface));
        ASSERT_NE(nullptr, Application::GetInstance());
    }
    void TearDown() override {
        // The termination and movie tests terminate on their own, so this call can reach a
        // framework that is already down.
        TerminateFrameworkApplication();
        SetApplicationFactory(nullptr);
        ClearEvents();
    }

    // Each Advance(n) moves the framework's time n milliseconds, which is what the next frame
    // reports as elapsed (15 after Advance(15)).
    ManualTimeSource clock{1000};
    GLSurface surface;
};

TEST_F(FrameBridgeTest, FramesRenderAndPresentOnlyWhenSomethingWasInvalidated) {
    IPhone_Iteration(); // the first frame draws the whole tree
    EXPECT_EQ(1, surface.GetPresentCount());
    const std::vector<uint8_t>& pixels = surface.GetLastFrame();
    ASSERT_EQ(320u * 480u * 4u, pixels.size());
    EXPECT_EQ(0x80, pixels[0]);
    EXPECT_EQ(0x40, pixels[1]);
    EXPECT_EQ(0x20, pixels[2]);
    // Five frames 15 ms apart with nothing invalidated must not present again.
    for (int i = 0; i < 5; ++i) {
        clock.Advance(15);
        IPhone_Iteration();
    }
    EXPECT_EQ(1, surface.GetPresentCount()); // nothing changed: nothing drawn
    // Invalidating the application is enough for the next frame to draw and present, raising the
    // count to 2.
    Application::GetInstance()->Invalidate();
    clock.Advance(15);
    IPhone_Iteration();
    EXPECT_EQ(2, surface.GetPresentCount());
}

TEST_F(FrameBridgeTest, ResumeResetsTheElapsedTime) {
    IPhone_Iteration();
    clock.Advance(15);
    IPhone_Iteration();
    // Suspending takes effect inside AddEvent: IsSuspended already holds before any frame runs.
    AddEvent(kEventSuspend, 0, 0);
    EXPECT_TRUE(Application::GetInstance()->IsSuspended());
    // A minute passes while suspended; without the reset on resume, the next tick would report
    // 60000 instead of 0.
    clock.Advance(60000);
    IPhone_Iteration(); // suspended: no frame
    const size_t before = gElapsed.size();
    // Resume plus one frame gives exactly one tick, with elapsed 0; the next 15 ms step reports 15
    // again.
    AddEvent(kEventResume, 0, 0);
    IPhone_Iteration();
    ASSERT_EQ(before + 1, gElapsed.size());
    EXPECT_EQ(0, gElapsed.back());
    clock.Advance(15);
    IPhone_Iteration();
    EXPECT_EQ(15, gElapsed.back());
}

TEST_F(FrameBridgeTest, QuitRequestRunsAtOnceAndIsNeverQueued) {
    // The request reaches OnMsg inside AddEvent itself: it is logged at once and the queue stays
    // empty.
    EXPECT_EQ(0, AddEvent(kEventQuitRequest, 0, 0));
    ASSERT_EQ(1u, gLog.size());
    EXPECT_EQ("quit request", gLog[0]);
    EXPECT_EQ(0, GetEventCount());
}

TEST_F(FrameBridgeTest, OrientationAndLowMemoryReachTheApplication) {
    // The third argument packs width 320 in the high 16 bits and height 480 in the low 16;
    // orientation 2 ends as kUpsideDown.
    AddEvent(kEventOrientation, 2, (320 << 16) | 480);
    AddEvent(kEventOrientation, 5, (320 << 16) | 480); // face up: nothing
    AddEvent(kEventLowMemory, 0, 0);
    IPhone_Iteration();
    EXPECT_EQ(Application::kUpsideDown, Application::GetInstance()->GetCurrentGameOrientation());
    // Only the low-memory warning is logged; BridgeApp does not log orientation changes.
    ASSERT_EQ(1u, gLog.size());
    EXPECT_EQ("low memory", gLog[0]);
}

TEST_F(FrameBridgeTest, TerminationSavesThenDestroysApplicationDisplayAndSound) {
    // Saving comes before destruction, and the destructor still sees display and sound alive;
    // afterwards every global is null and the framework reports itself uninitialized.
    TerminateFrameworkApplication();
    ASSERT_EQ(2u, gLog.size());
    EXPECT_EQ("save", gLog[0]);
    EXPECT_EQ("destroyed, display alive, sound alive", gLog[1]);
    EXPECT_EQ(nullptr, Application::GetInstance());
    EXPECT_EQ(nullptr, DisplayManager::GetInstance());
    EXPECT_EQ(nullptr, SoundManager::Peek());
    EXPECT_EQ(nullptr, GetFrameDisplayManager());
    EXPECT_FALSE(IsFrameworkInitialized());
}

TEST_F(FrameBridgeTest, SuspendingStopsAMovieWhoseEndReachesTheFocusOnce) {
    namespace fs = std::filesystem;
    // A temporary bundle named after the process id holds a placeholder clip file.
    const fs::path bundle =
        fs::temp_directory_path() / ("tarnwick_bridge_movie_" + std::to_string(::getpid()));
    fs::create_directories(bundle);
    std::ofstream(bundle / "clip.m4v") << "a movie";
    const std::string folder = bundle.string() + "/";
    Application::SetFolders(folder.c_str(), folder.c_str());
    // An hour-long movie cannot end on its own during the test, so only the suspend can stop it.
    MoviePlayer::SetDuration(60 * 60 * 1000);

    PackageWriter w;
    // A one-entry package whose inline entry is a VnVideo naming the clip, loaded synchronously
    // from memory.
    w.Entry().Inline(VnVideo::kTypeId).Int32(0).StringBody(u"clip.m4v");
    std::vector<uint8_t> bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());
    auto* video = static_cast<VnVideo*>(package.GetEntryPoint(0));

    Application* app = Application::GetInstance();
    // The application is made the focus so that the video-ended message reaches BridgeApp::OnMsg.
    app->SetCurrentFocus(app);
    // Playing switches the music mode from own to others; the end of the movie is expected to
    // switch it back.
    SoundManager::Peek()->SetMusicMode(SoundManager::kMusicModeOwn);
    VnVideoPlayer::GetInstance()->Play(video);
    EXPECT_TRUE(MoviePlayer::IsPlaying());
    EXPECT_EQ(SoundManager::kMusicModeOthers, SoundManager::Peek()->GetMusicMode());

    AddEvent(kEventSuspend, 0, 0);
    EXPECT_FALSE(MoviePlayer::IsPlaying());
    EXPECT_EQ(1, GetEventCount()); // the end of the movie waits for the next frame
    AddEvent(kEventResume, 0, 0);
    // After the resume, one frame delivers the end once with parameter -1, stops the player and
    // restores the music mode.
    IPhone_Iteration();
    EXPECT_EQ(std::vector<std::string>{"video ended -1"}, gLog);
    EXPECT_FALSE(VnVideoPlayer::GetInstance()->IsPlaying());
    EXPECT_EQ(SoundManager::kMusicModeOwn, SoundManager::Peek()->GetMusicMode());

    package.Unload();
    // The application's end releases the player; the movie layer is disconnected.
    TerminateFrameworkApplication();
    // Termination releases the player and clears its host, so Peek and GetHost both return null.
    EXPECT_EQ(nullptr, VnVideoPlayer::Peek());
    EXPECT_EQ(nullptr, VnVideoPlayer::GetHost());
    // Resets the duration and removes the bundle so later tests see neither.
    MoviePlayer::SetDuration(0);
    fs::remove_all(bundle);
}

// A notification's payload is readable while its message is handled and gone afterwards.
TEST_F(FrameBridgeTest, PushPayloadIsReadDuringItsMessageAndDroppedAfter) {
    // Each accepted payload queues its own push event; the log then shows three messages in queue
    // order, the last with parameter 0 and a badge of -1.
    ASSERT_TRUE(IPhoneApp_AddPushNotificationPayload(2, R"({"aps":{"badge":3}})"));
    ASSERT_TRUE(IPhoneApp_AddPushNotificationPayload(3, R"({"badge":5})"));
    AddEvent(kEventPushNotification, 1, 0); // registered: no payload of its own
    IPhone_Iteration();
    EXPECT_EQ((std::vector<std::string>{"push 2 badge 3", "push 3 badge 5", "push 0 badge -1"}),
              gLog);
    // After the frame every payload has been dropped, so the badge lookup finds nothing.
    EXPECT_EQ(-1, IPhoneApp_GetNotificationIntValueWithKey("badge"));
}

// A cancelled social login is reported a second later while the frames go on; the other
// outcomes at once.
TEST_F(FrameBridgeTest, CancelledLoginIsReportedASecondLaterWithoutHoldingFrames) {
    // After 999 ms nothing is logged; at 1000 ms the outcome 1 arrives, while the frames run in
    // between.
    AddEvent(kEventSocialLogin, 1, 0);
    IPhone_Iteration();
    clock.Advance(999);
    IPhone_Iteration();
    EXPECT_TRUE(gLog.empty());
    clock.Advance(1);
    IPhone_Iteration();
    // A second frame after the report shows that it is logged only once.
    IPhone_Iteration();
    EXPECT_EQ(gLog, std::vector<std::string>{"social login 1"});
    gLog.clear();
    // Outcomes 2 and 0 are both reported in the same frame, in queue order.
    AddEvent(kEventSocialLogin, 2, 0);
    AddEvent(kEventSocialLogin, 0, 0);
    IPhone_Iteration();
    EXPECT_EQ(gLog, (std::vector<std::string>{"social login 2", "social login 0"}));
}

// What is still loaded when the process ends is unloaded by the exit-time teardown: the
// objects' destructors run (they may close files or hand back resources).
struct ExitProbe {
    // EXPECT_EXIT matches this text, which proves the destructor ran during exit.
    ~ExitProbe() { std::fputs("probe released at exit\n", stderr); }
    void OnSerialize(Package&) {}
};

void LoadAndExit() {
    constexpr int kProbeType = 28;
    // Registers ExitProbe under kProbeType so that the package's inline entry builds one.
    TypeTable::RegisterClass<ExitProbe>(kProbeType);
    PackageWriter w;
    w.Entry().Inline(kProbeType);
    // Static, so the bytes, the stream and the package outlive this function and are still loaded
    // when std::exit runs the teardown.
    static std::vector<uint8_t> bytes = w.Finish();
    static MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                               static_cast<int32_t>(bytes.size()));
    static Package* package = new Package();
    package->SyncLoad(stream);
    // Exit code 2 marks a failed setup, apart from the 0 the test expects; the push payload is
    // added and never released before exit.
    if (!package->IsLoaded() || !IPhoneApp_AddPushNotificationPayload(2, "{}")) {
        std::exit(2);
    }
    std::exit(0);
}

TEST(FrameBridgeExit, TheTeardownUnloadsWhatIsStillLoaded) {
    // The child must start with no framework running, so every earlier fixture must have
    // terminated.
    ASSERT_FALSE(IsFrameworkInitialized());
    // A fresh process for the child: other tests of this program leave threads behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoadAndExit(), ::testing::ExitedWithCode(0), "probe released at exit");
}

TEST(FrameBridgeBeforeStart, EventsBeforeTheFrameworkExistAreHandledSafely) {
    ClearEvents();
    ASSERT_EQ(nullptr, Application::GetInstance());
    AddEvent(kEventResume, 0, 0);      // no sound manager yet: its back end is skipped
    AddEvent(kEventOrientation, 1, 0); // no application: dropped
    AddEvent(kEventLowMemory, 0, 0);
    // A pen press at (10, 10) with no application to receive it.
    AddEvent(kEventPenDown, PackPenEventPosition(10, 10), 0);
    EXPECT_EQ(0, AddEvent(kEventQuitRequest, 0, 0));
    EXPECT_EQ(0, AddEvent(kEventSuspend, 0, 0));
    // The frame empties the queue even with nothing there to take the events.
    IPhone_Iteration();
    EXPECT_EQ(0, GetEventCount());
}

} // namespace
