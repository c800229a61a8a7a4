/*
 * Tests key mapping, typed characters, the on-screen keyboard, tilt input and vibration through
 * the installed phone hosts. For each test the fixture clears the event queue, installs the hosts
 * and creates a KeyApp, which logs every message it receives and returns 1. TearDown undoes these
 * steps in reverse. The tests read that log to see which messages keys, the keyboard and queued
 * events produce, and they share the singleton key manager, accelerometer, tilt source and
 * vibration manager.
 */
#include "framework/Accelerometer.h"
#include "framework/KeyManager.h"
#include "framework/Vibration.h"

#include <gtest/gtest.h>

#include <vector>

#include "application/Application.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "graphics/Messages.h"
#include "host/FrameBridge.h"
#include "host/PhoneApp.h"
#include "host/PhoneHosts.h"
#include "host/TouchView.h"

namespace {

// Each character code is paired with the key code AsciiToVantorKey returns, where 0 means no key.
// Some inputs share a code: 9 and ' ' both give 81, and 128 and 8364 both give 111.
TEST(AsciiToVantorKey, Table) {
    struct Case {
        int ch;
        int32_t key;
    };
    const Case cases[] = {
        {'0', 7},   {'9', 16},  {'a', 29},  {'z', 54},  {'A', 55},  {'Z', 80},   {'#', 18},
        {'*', 17},  {13, 145},  {8, 23},    {9, 81},    {' ', 81},  {'!', 82},   {'"', 83},
        {'$', 84},  {')', 89},  {'+', 90},  {'/', 94},  {':', 95},  {'@', 101},  {'[', 102},
        {'_', 106}, {'{', 107}, {'~', 110}, {96, 0},    {128, 111}, {8364, 111}, {163, 112},
        {165, 113}, {192, 115}, {214, 125}, {224, 126}, {246, 136}, {233, 130},  {0, 0},
        {127, 0},   {193, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, VnKeyManager::AsciiToVantorKey(c.ch)) << "character " << c.ch;
    }
}

struct Message {
    Component* sender;
    int32_t id;
    int32_t param;
};

class KeyApp : public Application {
public:
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        log.push_back({sender, id, param});
        return 1;
    }
    void OnLowMemoryWarning() override {}
    std::vector<Message> log;
};

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        InstallPhoneHosts(nullptr, nullptr);
        app = new KeyApp();
    }
    void TearDown() override {
        delete app;
        UninstallPhoneHosts();
        ClearEvents();
    }
    KeyApp* app = nullptr;
};

// Each typed character gives KeyDown, KeyPressed and KeyUp in that order, all with the code after
// the remap. 13 becomes key 145 and is then remapped to 5; 8 becomes 23, then 6. 'x' (52) and '7'
// (14) have no remap.
TEST_F(KeysTest, TypedCharactersArriveAsPressAndReleaseAfterTheRemap) {
    struct Case {
        unsigned char ch;
        int32_t code;
    };
    const Case cases[] = {{'x', 52}, {8, 6}, {13, 5}, {'7', 14}};
    for (const Case& c : cases) {
        app->log.clear();
        IPhone_KeyboardEntry(c.ch);
        ASSERT_EQ(3u, app->log.size()) << int(c.ch);
        EXPECT_EQ(FrameworkMsg::kKeyDown, app->log[0].id);
        EXPECT_EQ(FrameworkMsg::kKeyPressed, app->log[1].id);
        EXPECT_EQ(FrameworkMsg::kKeyUp, app->log[2].id);
        for (const Message& m : app->log) {
            EXPECT_EQ(c.code, m.param) << int(c.ch);
        }
    }
}

// The 145 remap is cleared first. After GetInstance it reads 5 again, and 23 reads 6.
TEST_F(KeysTest, KeyManagerInstallsTheDefaultRemaps) {
    app->SetKeyRemap(145, 0);
    VnKeyManager::GetInstance();
    EXPECT_EQ(5, app->GetKeyRemap(145));
    EXPECT_EQ(6, app->GetKeyRemap(23));
}

TEST_F(KeysTest, HidingTheKeyboardTellsTheFocusOnceBeforeItHides) {
    VnKeyManager* keys = VnKeyManager::GetInstance();
    keys->EnableOnScreenKeyboard(false); // already hidden: nothing
    EXPECT_TRUE(app->log.empty());
    keys->EnableOnScreenKeyboard(true);
    EXPECT_TRUE(IPhoneApp_IsKeyboardEnabled());
    EXPECT_TRUE(app->log.empty());
    // The keyboard-closed event of the return key goes through the queue.
    AddEvent(kEventKeyboardClosed, 0, 0);
    ProcessEvents();
    ASSERT_EQ(1u, app->log.size());
    EXPECT_EQ(FrameworkMsg::kKeyboardClosed, app->log[0].id);
    // The close message has no sender and carries -1 as its parameter.
    EXPECT_EQ(-1, app->log[0].param);
    EXPECT_EQ(nullptr, app->log[0].sender);
    EXPECT_FALSE(keys->IsOnScreenKeyboardEnabled());
    EXPECT_FALSE(IPhoneApp_IsKeyboardEnabled());
    // The keyboard is already hidden, so disabling it again sends nothing.
    keys->EnableOnScreenKeyboard(false);
    EXPECT_EQ(1u, app->log.size());
}

// Losing focus turns the tilt source off and gaining focus turns it back on. An accelerometer
// disabled while unfocused stays off after the focus returns.
TEST_F(KeysTest, AccelerometerFollowsTheApplicationsFocus) {
    VnAccelerometer* accelerometer = VnAccelerometer::Get();
    EXPECT_TRUE(accelerometer->IsEnabled());
    EXPECT_TRUE(GetTiltSource().IsEnabled());
    app->FocusLost();
    EXPECT_FALSE(GetTiltSource().IsEnabled());
    app->FocusGained();
    EXPECT_TRUE(GetTiltSource().IsEnabled());
    // Paused while disabled: stays disabled after the resume.
    accelerometer->Disable();
    app->FocusLost();
    app->FocusGained();
    EXPECT_FALSE(accelerometer->IsEnabled());
    EXPECT_FALSE(GetTiltSource().IsEnabled());
}

// Tick returns the number of readings it produced and ProcessEvents delivers them. A tilted
// reading has z = -1 and an untilted one has y = -1. Ticks every 15 ms over one second give 10
// readings at rate 10 and 40 at rate 40.
TEST_F(KeysTest, TiltReachesTheListenerAtTheSetRate) {
    VnAccelerometer* accelerometer = VnAccelerometer::Get();
    EXPECT_FLOAT_EQ(10.0f, GetTiltSource().GetRate());
    TiltSource& tilt = GetTiltSource();
    tilt.SetTilted(true);
    int readings = 0;
    // One second of 15 ms frames.
    for (int32_t now = 100000; now < 101000; now += 15) {
        readings += tilt.Tick(now);
        ProcessEvents();
    }
    EXPECT_EQ(10, readings);
    EXPECT_FLOAT_EQ(-1.0f, accelerometer->GetAcceleration().z);
    tilt.SetTilted(false);
    tilt.SetRate(40.0f);
    readings = 0;
    for (int32_t now = 101000; now < 102000; now += 15) {
        readings += tilt.Tick(now);
        ProcessEvents();
    }
    EXPECT_EQ(40, readings);
    EXPECT_FLOAT_EQ(-1.0f, accelerometer->GetAcceleration().y);
    // The tilt source is shared between tests, so its rate is set back to 10.
    tilt.SetRate(10.0f);
}

// A tap of the tilt key shorter than the time between two readings still tilts the device for
// one reading; a key held is read tilted until it is let go.
TEST_F(KeysTest, AQuickTiltBetweenTwoReadingsIsReadOnce) {
    VnAccelerometer* accelerometer = VnAccelerometer::Get();
    TiltSource& tilt = GetTiltSource();
    std::vector<float> read; // z of each reading, -1 tilted
    // Records z for each reading the frames produce.
    auto frames = [&](int32_t from, int32_t to) {
        for (int32_t now = from; now < to; now += 15) {
            if (tilt.Tick(now) > 0) {
                ProcessEvents();
                read.push_back(accelerometer->GetAcceleration().z);
            }
        }
    };
    frames(200000, 200300);
    tilt.SetTilted(true);
    tilt.SetTilted(false); // pressed and let go within a frame
    frames(200300, 200600);
    tilt.SetTilted(true);
    frames(200600, 200900);
    tilt.SetTilted(false);
    frames(200900, 201200);
    // At 10 readings per second, each 300 ms span gives three readings: untilted, then the quick
    // tap read once followed by two untilted, then held for three, then released for three.
    const std::vector<float> expected{0, 0, 0, -1, 0, 0, -1, -1, -1, 0, 0, 0};
    EXPECT_EQ(read, expected);
}

TEST_F(KeysTest, VibrationLeavesGlobalTimeWhenDoneStoppedOrDisabled) {
    // The clock starts at 1000, so Start(200) runs until 1200.
    ManualTimeSource clock(1000);
    VibrationManager* vibration = VibrationManager::Get();
    // Vibration is reported as unsupported, yet Start still registers with the global time and
    // tracks how long is left.
    EXPECT_FALSE(vibration->IsVibrationSupported());
    vibration->SetEnabled(true);
    vibration->Start(200);
    EXPECT_TRUE(vibration->GetImp().IsRegisteredInGlobalTime());
    clock.Set(1100);
    app->Iteration(1100, 100);
    EXPECT_TRUE(vibration->GetImp().IsVibrating());
    clock.Set(1200);
    app->Iteration(1200, 100);
    // At 1200 the full 200 ms have passed, so vibration ends and leaves the global time.
    EXPECT_FALSE(vibration->GetImp().IsVibrating());
    EXPECT_FALSE(vibration->GetImp().IsRegisteredInGlobalTime());

    vibration->Start(500);
    vibration->SetEnabled(false); // disabling stops it at once
    EXPECT_FALSE(vibration->GetImp().IsVibrating());
    EXPECT_FALSE(vibration->GetImp().IsRegisteredInGlobalTime());
    vibration->SetEnabled(true); // and enabling does not restart it
    EXPECT_FALSE(vibration->GetImp().IsVibrating());

    vibration->Start(500);
    AddEvent(kEventSuspend, 0, 0); // suspension stops it too
    EXPECT_FALSE(vibration->GetImp().IsVibrating());
    // Focus is given back after the suspend event, and Destroy removes the singleton so that later
    // tests start from a new one.
    app->FocusGained();
    VibrationManager::Destroy();
}

} // namespace
