// The developer cheats' code entry: the gesture through the real pen path (the phone layer's
// pen manager telling its listeners) on a manual clock, the key sequence, typed codes and
// the time-out through the global time.

#include <gtest/gtest.h>

#include <vector>

#include "application/Application.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/GlobalTime.h"
#include "framework/KeyManager.h"
#include "framework/LanguageManager.h"
#include "framework/PenManager.h"
#include "framework/TimeSystem.h"
#include "game/CheatActivationController.h"
#include "game/CheatContainer.h"
#include "game/Cheats.h"
#include "game/InputMapper.h"
#include "game/Settings.h"
#include "host/PhoneHosts.h"

namespace {

// Digit keys: 7 is 0, 16 is 9.
int32_t Digit(int d) {
    return 7 + d;
}

// An Application whose low-memory warning does nothing; SetUp gives it a 320 by 480 rectangle.
class TestApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

// Every test starts with the pen manager active, a TimeSystem installed as the global time, three
// codes in the container and the opening sequence 1 3 7 9 in the controller. The codes 5 2 6 3, 7
// 8 6 and 8 4 7 begin with three different digits, and none begins with 9, which one case below
// relies on.
class CheatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        InstallPhoneHosts(nullptr, nullptr);
        app = new TestApp();
        app->SetRect(0, 0, 320, 480);
        pens = VnPenManager::Get();
        pens->Activate();
        // Tick feeds this TimeSystem by hand, which is how the time-out test moves time.
        SetGlobalTime(&root);
        Add(Cheat::kLanguage, {5, 2, 6, 3}, 2);
        Add(Cheat::kUnlockAllSongs, {7, 8, 6}, 0);
        Add(Cheat::kTipViewer, {8, 4, 7}, 0);
        const int32_t sequence[] = {Digit(1), Digit(3), Digit(7), Digit(9)};
        controller.Initialize(sequence, 4);
    }
    void TearDown() override {
        controller.Terminate();
        SetGlobalTime(nullptr);
        delete app;
        UninstallPhoneHosts();
        ClearEvents();
    }
    // Turns code digits into key codes, e.g. {7, 8, 6} becomes keys 14, 15, 13, and gives the new
    // cheat to the container; paramLength is how many digits are typed after the code, 2 for the
    // language cheat.
    void Add(int32_t id, std::vector<int> digits, int32_t paramLength) {
        std::vector<int32_t> keys;
        for (int d : digits) {
            keys.push_back(Digit(d));
        }
        Cheat* cheat = NewCheat(id);
        cheat->Initialize(id, keys.data(), static_cast<int32_t>(keys.size()), paramLength);
        cheats.AddCheat(cheat);
    }
    // Types digits as key-downs and key-ups; true when every key-down was taken.
    bool Type(std::vector<int> digits) {
        bool taken = true;
        for (int d : digits) {
            // The call stands before && so every key still reaches the controller after one was
            // refused; a single refusal makes the result false.
            taken = controller.OnKey(16, Digit(d), false) && taken;
            // The key-up's answer is not counted.
            controller.OnKey(16, Digit(d), true);
        }
        return taken;
    }
    void OpenByKeys() {
        Type({1, 3, 7, 9});
        // An ASSERT inside a helper only returns from the helper; the calling test goes on after a
        // failure.
        ASSERT_TRUE(controller.IsCheatInputActivated());
    }
    void Tick(int32_t ms) {
        // now is the running total handed to OnTime with the step, e.g. Tick(2999) then Tick(1)
        // calls OnTime(2999, 2999) then OnTime(3000, 1).
        now += ms;
        root.OnTime(now, ms);
    }
    void Tap(int16_t x, int16_t y, int32_t after) {
        // The clock moves before the pen goes down, so after is the gap since the previous tap;
        // down and up come at the same spot and instant, with third argument 1 while the held pen
        // in the gesture tests uses 0.
        clock.Advance(after);
        pens->OnPenDown(x, y, 1);
        pens->OnPenUp(x, y, 1);
    }

    ManualTimeSource clock{1000};
    TestApp* app = nullptr;
    VnPenManager* pens = nullptr;
    TimeSystem root;
    int32_t now = 0;
    LanguageManager languages;
    Settings settings;
    InputMapper mapper;
    CheatContainer cheats;
    CheatActivationController controller;
};

TEST_F(CheatsTest, TheKeySequenceOpensTheEntryAndACodeSwitchesItsCheatOnThenOff) {
    // At least one of 1 3 7 is not taken, and nothing opens until the fourth key of the sequence.
    EXPECT_FALSE(Type({1, 3, 7}));
    EXPECT_FALSE(controller.IsCheatInputActivated());
    Type({9});
    ASSERT_TRUE(controller.IsCheatInputActivated());
    // Opening switches input to the cheat-entry mapping, turns on the on-screen keyboard and
    // deactivates the pens; a finished code brings back the menu mapping and the pens.
    EXPECT_EQ(InputMapper::kCheatEntry, mapper.GetMapping());
    EXPECT_TRUE(VnKeyManager::GetInstance()->IsOnScreenKeyboardEnabled());
    EXPECT_FALSE(pens->IsActive());
    EXPECT_TRUE(Type({7, 8, 6}));
    Cheat* unlock = cheats.GetCheat(Cheat::kUnlockAllSongs);
    EXPECT_TRUE(unlock->IsActivated());
    EXPECT_TRUE(controller.IsCheatUsed());
    EXPECT_FALSE(controller.IsCheatInputActivated());
    EXPECT_EQ(InputMapper::kMenu, mapper.GetMapping());
    EXPECT_TRUE(pens->IsActive());
    OpenByKeys();
    // The same code typed again switches the cheat back off.
    Type({7, 8, 6});
    EXPECT_FALSE(unlock->IsActivated());
    EXPECT_TRUE(controller.IsCheatUsed()) << "a run once cheated stays cheated";
}

TEST_F(CheatsTest, AWrongDigitOrAnyOtherKeyClosesTheEntry) {
    struct Case {
        const char* what;
        std::vector<int32_t> keys;
    } const cases[] = {
        {"a digit no code starts with", {Digit(9)}},
        {"a code gone wrong", {Digit(7), Digit(8), Digit(1)}},
        {"a key that is not a digit", {Digit(7), 5}},
    };
    // Key 9 begins no code, 7 8 1 leaves 7 8 6 at its third digit, and key 5 lies below Digit(0),
    // which is 7. Every key must still be taken, and the entry is reopened for each case.
    for (const Case& c : cases) {
        OpenByKeys();
        for (int32_t key : c.keys) {
            EXPECT_TRUE(controller.OnKey(16, key, false)) << c.what;
        }
        EXPECT_FALSE(controller.IsCheatInputActivated()) << c.what;
        EXPECT_FALSE(cheats.GetCheat(Cheat::kUnlockAllSongs)->IsActivated()) << c.what;
    }
}

TEST_F(CheatsTest, TheLanguageCheatTakesTwoDigitsAndNeverStaysOn) {
    settings.SetApplicationLanguage(VnLang::kEnglish);
    OpenByKeys();
    // 5 2 6 3 is the code and 0 7 its two parameter digits; the test expects English to stay,
    // while 0 3 below sets French.
    Type({5, 2, 6, 3, 0, 7});
    EXPECT_EQ(VnLang::kEnglish, settings.GetApplicationLanguage());
    EXPECT_FALSE(controller.IsCheatInputActivated());
    OpenByKeys();
    Type({5, 2, 6, 3, 0, 3});
    EXPECT_EQ(VnLang::kFrench, settings.GetApplicationLanguage());
    // Unlike 7 8 6, the language cheat reads as off right after it ran.
    EXPECT_FALSE(cheats.GetCheat(Cheat::kLanguage)->IsActivated());
}

TEST_F(CheatsTest, KeysOpenTheEntryOnlyWithinThreeSecondsOfEachOther) {
    // Type takes no time, so keys within one call land at the same instant; the 2999 ms gap is
    // just under the limit and the sequence still opens.
    Type({1, 3});
    Tick(2999);
    Type({7, 9});
    ASSERT_TRUE(controller.IsCheatInputActivated());
    Tick(2999);
    EXPECT_TRUE(controller.IsCheatInputActivated());
    // 2999 + 1 makes 3000 ms since the last key, which closes the entry.
    Tick(1);
    EXPECT_FALSE(controller.IsCheatInputActivated()) << "closed 3000 ms after the last key";
    Type({1, 3});
    // A gap of exactly 3000 ms breaks the sequence, so 7 9 alone opens nothing.
    Tick(3000);
    Type({7, 9});
    EXPECT_FALSE(controller.IsCheatInputActivated());
}

TEST_F(CheatsTest, ThreeTapsOfASecondFingerOpenTheEntry) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> taps; // x, y, ms after the previous
        bool opens;
    } const cases[] = {
        {"three close taps", {{200, 200, 0}, {229, 171, 400}, {210, 215, 499}}, true},
        {"a tap 30 pixels away", {{200, 200, 0}, {230, 200, 100}, {200, 200, 100}}, false},
        {"a tap 600 ms late", {{200, 200, 0}, {200, 200, 100}, {200, 200, 600}}, false},
    };
    // The passing case moves up to 29 pixels on each axis and waits up to 499 ms; the failing ones
    // move 30 pixels on one axis or wait 600 ms.
    for (const Case& c : cases) {
        // A first pen held at (20, 20) makes the taps a second finger; it is lifted and the entry
        // closed after each case so no case carries into the next.
        pens->OnPenDown(20, 20, 0);
        for (const auto& t : c.taps) {
            Tap(static_cast<int16_t>(t[0]), static_cast<int16_t>(t[1]), t[2]);
        }
        EXPECT_EQ(c.opens, controller.IsCheatInputActivated()) << c.what;
        pens->OnPenUp(20, 20, 0);
        controller.DeactivateInput();
    }
}

TEST_F(CheatsTest, NothingOpensTheEntryWhileCheatingIsDisabled) {
    // With cheating off, neither the key sequence nor three taps of a second finger open the
    // entry.
    controller.SetCheatingEnabled(false);
    Type({1, 3, 7, 9});
    pens->OnPenDown(20, 20, 0);
    Tap(200, 200, 0);
    Tap(200, 200, 10);
    Tap(200, 200, 10);
    EXPECT_FALSE(controller.IsCheatInputActivated());
}

} // namespace
