/*
 * Tests the application's focus notifications and forwarding, key remapping, auto-repeat and
 * volume keys, animated rotation, suspend and resume, the root time system, the quit request, and
 * reading config.txt. TestApp counts lifecycle calls and records key messages. The fake sound,
 * display and shell links record what the application asks of them. LinksScope installs these
 * fakes for one test only. The ConfigFile fixture gives each test its own folder holding
 * config.txt.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/TimeSystem.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"
#include "tests/support/RecordingContext.h"

namespace {

// A message as the application saw it: the receiving component, message id and parameter, compared
// field by field through the defaulted ==.
struct Event {
    Component* at;
    int32_t id;
    int32_t param;
    bool operator==(const Event&) const = default;
};

// Counts suspend, resume and size-change calls. Records only messages from kKeyUp to kKeyPressed,
// with the application itself as the component.
struct TestApp : Application {
    std::vector<Event> keys;
    int suspends = 0;
    int resumes = 0;
    int sizeChanges = 0;
    void OnLowMemoryWarning() override {}
    void Suspend() override { ++suspends; }
    void Resume() override { ++resumes; }
    void OnScreenSizeChange() override { ++sizeChanges; }
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        if (id >= FrameworkMsg::kKeyUp && id <= FrameworkMsg::kKeyPressed) {
            keys.push_back({this, id, param});
        }
        return 0;
    }
};

// A node that records the focus notifications it receives.
struct Node : Viewport {
    std::string name;
    std::vector<std::string>* log;
    Node(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    // Logs only notifications sent to itself: its name plus "+" for a non-zero parameter (gain) or
    // "-" for zero (loss). It answers 1 for those and 0 otherwise.
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kFocusChanged && sender == this) {
            log->push_back(name + (param != 0 ? "+" : "-"));
            return 1;
        }
        return 0;
    }
};

// Tree: the application holds a, a holds a1, a1 holds a11; the application also holds b, and b
// holds b1.
TEST(Application, FocusNotificationsLossesFirstThenGainsTopDown) {
    TestApp app;
    std::vector<std::string> log;
    auto* a = new Node("a", &log);
    a->SetViewport(&app);
    auto* a1 = new Node("a1", &log);
    a1->SetViewport(a);
    auto* a11 = new Node("a11", &log);
    a11->SetViewport(a1);
    auto* b = new Node("b", &log);
    b->SetViewport(&app);
    auto* b1 = new Node("b1", &log);
    b1->SetViewport(b);

    struct Case {
        Component* target;
        std::vector<std::string> expected;
    } cases[] = {
        {a11, {"a+", "a1+", "a11+"}}, // from the application: it is an ancestor, loses nothing
        {b1, {"a11-", "a1-", "a-", "b+", "b1+"}},
        {b1, {}},           // already the focus
        {b, {"b1-", "b+"}}, // an ancestor of the old focus gains itself
        {b1, {"b1+"}},      // a descendant: the old focus hears nothing
        {&app, {"b1-", "b-"}},
    };
    // The cases run in order, each starting from the focus the one before left, and each checks
    // the exact order of notifications.
    for (const Case& c : cases) {
        log.clear();
        app.SetCurrentFocus(c.target);
        EXPECT_EQ(app.GetCurrentFocus(), c.target);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(Application, ForwardFocusHandsTheFocusOn) {
    TestApp app;
    std::vector<std::string> log;
    // Hands any focus it takes on to `to`; the log shows f told of its gain first, then the target
    // below it.
    struct Forwarding : Node {
        Component* to = nullptr;
        using Node::Node;
        Component* ForwardFocus() override { return to; }
    };
    auto* f = new Forwarding("f", &log);
    f->SetViewport(&app);
    auto* target = new Node("t", &log);
    target->SetViewport(f);
    f->to = target;
    f->TakeFocus();
    EXPECT_EQ(app.GetCurrentFocus(), target);
    EXPECT_EQ(log, (std::vector<std::string>{"f+", "t+"}));
}

// Key 5 gives kKeyDown and kKeyPressed at once; further kKeyPressed messages come only from
// frames.
TEST(Application, KeyPressAutoRepeatsAfter500ThenEvery150Milliseconds) {
    TestApp app;
    app.OnKeyFromOS(5, false);
    ASSERT_EQ(app.keys.size(), 2u);
    EXPECT_EQ(app.keys[0], (Event{&app, FrameworkMsg::kKeyDown, 5}));
    EXPECT_EQ(app.keys[1], (Event{&app, FrameworkMsg::kKeyPressed, 5}));
    app.keys.clear();

    // 15 ms frames: the first frame only arms the counter at -350.
    std::vector<int> repeatFrames;
    for (int frame = 1; frame <= 60; ++frame) {
        app.Iteration(frame * 15, 15);
        if (!app.keys.empty()) {
            EXPECT_EQ(app.keys.back(), (Event{&app, FrameworkMsg::kKeyPressed, 5}));
            repeatFrames.push_back(frame);
            app.keys.clear();
        }
    }
    // Frame 35: 34 x 15 = 510 > 500 gathered after frame 1; then every 11 frames (165 > 150).
    EXPECT_EQ(repeatFrames, (std::vector<int>{35, 46, 57}));

    // Release sends kKeyUp alone, and after it even a 1000 ms frame repeats nothing.
    app.OnKeyFromOS(5, true);
    ASSERT_EQ(app.keys.size(), 1u);
    EXPECT_EQ(app.keys[0], (Event{&app, FrameworkMsg::kKeyUp, 5}));
    app.keys.clear();
    app.Iteration(1000, 1000);
    EXPECT_TRUE(app.keys.empty());
}

TEST(Application, KeyRemapsAndOneKeyAtATime) {
    struct Case {
        int32_t key;
        int32_t code;
    } cases[] = {{145, 5}, {23, 6}, {20, 5}, {27, 6}, {7, 7}, {200, 200}};
    for (const Case& c : cases) {
        TestApp app;
        app.OnKeyFromOS(c.key, false);
        app.OnKeyFromOS(c.key, true);
        EXPECT_EQ(app.keys, (std::vector<Event>{{&app, FrameworkMsg::kKeyDown, c.code},
                                                {&app, FrameworkMsg::kKeyPressed, c.code},
                                                {&app, FrameworkMsg::kKeyUp, c.code}}))
            << c.key;
    }

    TestApp app;
    app.OnKeyFromOS(3, false); // B held
    app.keys.clear();
    app.OnKeyFromOS(4, false); // A pressed: releases B, A is dropped
    EXPECT_EQ(app.keys, (std::vector<Event>{{&app, FrameworkMsg::kKeyUp, 3}}));
    app.OnKeyFromOS(4, true); // releasing A does nothing more
    EXPECT_EQ(app.keys.size(), 1u);
    // Keys 0, 138 and 139 send nothing, and no key is held afterwards.
    for (int32_t ignored : {0, 138, 139}) {
        app.OnKeyFromOS(ignored, false);
    }
    EXPECT_EQ(app.keys.size(), 1u);
    EXPECT_EQ(app.GetHeldKey(), 0);
}

// Records every volume asked for and stores it clamped to 0 to 255, so a test sees both the raw
// request and the result.
struct FakeSound : SoundManagerLink {
    int volume = 0;
    std::vector<int> requests;
    int GetMasterVolume() const override { return volume; }
    void SetMasterVolume(int v) override {
        requests.push_back(v);
        volume = v < 0 ? 0 : (v > 255 ? 255 : v);
    }
};

// Installs the links for one test and puts back empty links on leaving, so later tests run without
// these fakes.
struct LinksScope {
    explicit LinksScope(const ApplicationLinks& links) { Application::SetLinks(links); }
    ~LinksScope() { Application::SetLinks(ApplicationLinks{}); }
};

// 230 + 51 = 281 is asked for and clamped to 255; 40 - 51 = -11 ends at 0. The release sends no
// request of its own, and volume keys send no key message.
TEST(Application, VolumeKeysStepBy51OnPressOnly) {
    FakeSound sound;
    ApplicationLinks links;
    links.sound = &sound;
    LinksScope scope(links);
    TestApp app;
    sound.volume = 230;
    app.OnKeyFromOS(24, false);
    app.OnKeyFromOS(24, true);
    EXPECT_EQ(sound.requests, (std::vector<int>{281}));
    EXPECT_EQ(sound.volume, 255);
    sound.volume = 40;
    app.OnKeyFromOS(25, false);
    EXPECT_EQ(sound.requests.back(), -11);
    EXPECT_EQ(sound.volume, 0);
    EXPECT_TRUE(app.keys.empty());
}

using test::RecordingContext;

// Starts as a 320 x 480 mode; a size change replaces the mode and later reads return the new one.
struct FakeDisplay : DisplayManagerLink {
    RecordingContext context;
    VnRect mode{0, 0, 320, 480};
    VnRect GetVideoModeRect() const override { return mode; }
    DisplayContext* GetMainContext() override { return &context; }
    void ChangeVideoModeSize(int16_t w, int16_t h) override { mode = VnRect(0, 0, w, h); }
};

struct FakeShell : PhoneShellLink {
    bool keyboard = false;
    int paused = 0;
    int resumed = 0;
    bool IsOnScreenKeyboardEnabled() const override { return keyboard; }
    void EnableOnScreenKeyboard(bool on) override { keyboard = on; }
    void OnAppPaused() override { ++paused; }
    void OnAppResumed() override { ++resumed; }
};

// From angle 0, three quarters of a turn is reached the short way: the angle jumps to about 2 pi,
// then falls by a quarter turn to about 3 pi / 2.
TEST(Application, RotationTakesTheShortWay) {
    FakeDisplay display;
    FakeShell shell;
    ApplicationLinks links;
    links.display = &display;
    links.shell = &shell;
    LinksScope scope(links);
    TestApp app;
    shell.keyboard = true;

    ASSERT_TRUE(app.SetGameOrientation(Application::kThreeQuarterTurn, true));
    EXPECT_FLOAT_EQ(display.context.GetScreenRotation().ToFloat(), 6.28317261f);
    // The on-screen keyboard is hidden at once, and it is shown again only once the turn has
    // ended.
    EXPECT_FALSE(shell.keyboard);
    // The keyboard was up: 500 ms of delay before the turn starts.
    for (int t = 0; t < 500; t += 100) {
        app.Iteration(t, 100);
    }
    EXPECT_FLOAT_EQ(display.context.GetScreenRotation().ToFloat(), 6.28317261f);
    EXPECT_EQ(display.context.fullscreenClears.size(), 0u);
    float previous = display.context.GetScreenRotation().ToFloat();
    int frames = 0;
    // The 100-frame limit ends the loop should the angle never land exactly on the target.
    while (display.context.GetScreenRotation().ToFloat() != 4.71237946f && frames < 100) {
        app.Iteration(0, 15);
        const float now = display.context.GetScreenRotation().ToFloat();
        EXPECT_LT(now, previous);
        previous = now;
        ++frames;
    }
    // A quarter turn at 0.005 rad/ms in 15 ms frames: 21 frames.
    EXPECT_EQ(frames, 21);
    // Each turning frame clears the full screen once: pi / 2 over 0.075 rad per frame is about
    // 20.9, hence 21.
    EXPECT_EQ(display.context.fullscreenClears.size(), 21u);
    EXPECT_TRUE(shell.keyboard);
    EXPECT_TRUE(app.IsRedrawNeeded());

    // Without animation the angle is set at once; unknown orientations turn to 0.
    ASSERT_TRUE(app.SetGameOrientation(Application::kQuarterTurn, false));
    // About pi / 2, set in one step.
    EXPECT_FLOAT_EQ(display.context.GetScreenRotation().ToFloat(), 1.57079315f);
    ASSERT_TRUE(app.SetGameOrientation(static_cast<Application::GameOrientation>(3), false));
    EXPECT_EQ(display.context.GetScreenRotation().ToFloat(), 0.0f);
    // The unknown orientation is kept as asked, although the angle is 0.
    EXPECT_EQ(app.GetCurrentGameOrientation(), 3);
}

TEST(Application, SuspendAndResumeHappenOnce) {
    FakeDisplay display;
    FakeShell shell;
    ApplicationLinks links;
    links.display = &display;
    links.shell = &shell;
    LinksScope scope(links);
    TestApp app;
    // Two losses suspend only once, and the held key 5 is released with kKeyUp.
    app.FocusGained(); // no loss before: nothing
    EXPECT_EQ(app.resumes, 0);
    app.OnKeyFromOS(5, false);
    app.keys.clear();
    app.FocusLost();
    app.FocusLost();
    EXPECT_TRUE(app.IsSuspended());
    EXPECT_EQ(app.suspends, 1);
    EXPECT_EQ(shell.paused, 1);
    EXPECT_EQ(app.keys, (std::vector<Event>{{&app, FrameworkMsg::kKeyUp, 5}}));
    // The mode changes to 480 x 320 while the app is suspended, so resuming reports one size
    // change.
    display.mode = VnRect(0, 0, 480, 320);
    app.FocusGained();
    EXPECT_FALSE(app.IsSuspended());
    EXPECT_EQ(app.resumes, 1);
    EXPECT_EQ(app.sizeChanges, 1);
    EXPECT_EQ(shell.resumed, 1);

    // A size equal to the current one is not reported; a different size is, and the application's
    // rect follows it.
    app.OnScreenSizeChangedFromOS(480, 320, true); // already that size
    EXPECT_EQ(app.sizeChanges, 1);
    app.OnScreenSizeChangedFromOS(320, 480, true);
    EXPECT_EQ(app.sizeChanges, 2);
    EXPECT_EQ(app.GetRect(), VnRect(0, 0, 320, 480));
}

TEST(Application, RootTimeSystemIsTheGlobalTime) {
    TestApp app;
    struct Ticked : TimeControlled {
        int32_t elapsed = 0;
        void OnTime(int32_t, int32_t delta) override { elapsed += delta; }
    };
    // Each 15 ms iteration reaches the registered object through the root time system: 15 + 15 =
    // 30.
    auto* t = new Ticked; // belongs to the time system once registered
    t->RegisterInGlobalTime();
    EXPECT_TRUE(app.GetRootTimeSystem()->IsRegistered(t));
    app.Iteration(15, 15);
    app.Iteration(30, 15);
    EXPECT_EQ(t->elapsed, 30);
}

TEST(Application, QuitRequestClimbsToTheApplicationItself) {
    struct Quitting : TestApp {
        int32_t seen = 0;
        int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
            if (id == FrameworkMsg::kQuitRequest && sender == this && param == 0) {
                ++seen;
            }
            return 0;
        }
    } app;
    // The request reaches the application itself once, with parameter 0.
    app.SendQuitRequestMsg();
    EXPECT_EQ(app.seen, 1);
    EXPECT_EQ(Application::GetInstance(), &app);
    EXPECT_EQ(Application::GetVersionString(), String(u"1.2.19"));
}

// Each test gets its own temporary folder, named after the process id and the test, used as both
// application folders and removed in TearDown. Write writes in binary mode, so "\r\n" reaches the
// file as written.
class ConfigFile : public testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tarnwick_config_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        const std::string folder = dir.string();
        Application::SetFolders(folder.c_str(), folder.c_str());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& text) {
        std::ofstream(dir / "config.txt", std::ios::binary) << text;
    }
    // Reads a key through Application::GetPropertyValue; the cases show an absent key reading as
    // "NULL".
    static std::u16string Value(const char16_t* key) {
        String v = Application::GetPropertyValue(String(key));
        return std::u16string(v.GetData());
    }
};

TEST_F(ConfigFile, KeysAreReadAsTheFileSays) {
    // The file mixes CRLF and LF line ends, tabs, blanks, "=" and ":" separators, and comment
    // lines.
    Write("# settings\r\n"
          "# Force-Locale de\n"
          " \t# Force-Locale fr\n"
          "DRX_PORT\t8080\r\n"
          "MTServerURL=  abc\n"
          "MTServerURL=second\n"
          "XMT_SellableEntityId:\t1\n"
          "MT_SellableEntityId:\t \t42 tail \n"
          " DRX_APPCODE 7\n"
          "\t \tDRX_HOST\t host\n"
          "see DRX_SECRET 1\n"
          "DRX_SECUREX on\n"
          "DRX_SECURE-2 on\n"
          "DRX_CLASSCODE\n"
          "DRX_ADDRESS");
    struct Case {
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        {u"MTServerURL", u"abc"},                // the first matching line wins
        {u"DRX_PORT", u"8080"},                  // a tab after the key is the separator
        {u"MT_SellableEntityId", u"42 tail "},   // not inside a longer word; the rest of the line
        {u"Force-Locale", u"NULL"},              // only in lines commented out, one indented
        {u"DRX_APPCODE", u"7"},                  // indented by a blank
        {u"DRX_HOST", u"host"},                  // indented by tabs and a blank
        {u"DRX_SECRET", u"NULL"},                // after other words of its line
        {u"DRX_SECURE", u"NULL"},                // only as the start of longer names
        {u"DRX_CLASSCODE", u""},                 // the key ends the line
        {u"DRX_ADDRESS", u""},                   // last line without a line feed
        {u"PushNotificationServerURL", u"NULL"}, // absent
        {u"mtserverurl", u"NULL"},               // case-sensitive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value(c.key), c.value)
            << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
    }
}

// A config.txt that is there but cannot be opened (every file descriptor in use) reads as
// one without settings, and says so once on standard error.
TEST_F(ConfigFile, AFileThatCannotBeOpenedIsToldOnceAndReadsNull) {
    Write("DRX_PORT 8080\n");
    // Read once before: what the sanitizers' runtime learns of the types on the way then
    // needs no file of its own while every descriptor is taken.
    ASSERT_EQ(Value(u"DRX_PORT"), u"8080");
    ::testing::internal::CaptureStderr();
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    struct rlimit lowered = limit;
    // The limit is lowered to at most 1024, so the loop below runs out of descriptors quickly.
    lowered.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 1024);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> held;
    // Opens /dev/null until open fails, leaving no free descriptor for config.txt.
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
        held.push_back(fd);
    }
    // Both reads fail, yet the test expects the error line on standard error only once.
    const std::u16string first = Value(u"DRX_PORT");
    const std::u16string second = Value(u"DRX_PORT");
    // The descriptors are freed and the limit restored before anything else runs, so later steps
    // and tests can open files again.
    for (const int fd : held) {
        close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &limit);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, u"NULL");
    EXPECT_EQ(second, u"NULL");
    const std::string line = "config.txt cannot be read: Too many open files";
    ASSERT_NE(told.find(line), std::string::npos) << told;
    EXPECT_EQ(told.find(line, told.find(line) + 1), std::string::npos) << "once: " << told;
    EXPECT_EQ(Value(u"DRX_PORT"), u"8080") << "read again once it can be opened";
}

TEST_F(ConfigFile, MissingFileReadsNull) {
    // No file is written here, so each key reads "NULL".
    for (const char16_t* key : {u"MTServerURL", u"DRX_ADDRESS", u"Force-Locale"}) {
        EXPECT_EQ(Value(key), u"NULL");
    }
    // The folder set in SetUp comes back with a trailing '/'.
    EXPECT_EQ(std::u16string(Application::GetDir().GetData()).back(), u'/');
}

} // namespace
