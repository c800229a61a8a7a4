// The options screen in the whole game over the built bundle: the three bars of 16 positions,
// the touch slack left of a bar, the sound-effects switch, the vibration row, the social row
// answering "not connected", the rows left out over the pause menu, settings kept across a
// restart, and a save that fails when the screen is left; frames kept as artefacts.

#include "ScreenWorld.h"

#include <set>

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "framework/Vibration.h"
#include "game/FileManager.h"
#include "game/Settings.h"
#include "game/Utilities.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "menus/settings/OptionsMenu.h"
#include "menus/widgets/CheckBox.h"
#include "menus/widgets/SliderBar.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/support/ScreenPens.h"

namespace {

using namespace screenworld;

std::u16string U(const String* s) {
    return s != nullptr ? std::u16string(s->GetData()) : u"<null>";
}

// The text of the popup on show, "<none>" without one.
std::u16string ShownPopupText() {
    const Popup* popup = PopupManager::Get()->GetActivePopup();
    return popup != nullptr && popup->IsShown() ? U(popup->GetMessage()) : u"<none>";
}

class OptionsScreenTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        ASSERT_TRUE(RunUntilActive(16));
        Settings::Get()->SetSoundFxEnabled(false);
    }
    OptionsMenu* OpenOptions() { return Open<OptionsMenu>(C::cmdGotoOptionsMenu, 22); }
    // A touch at x on the middle of a bar's row, through the pen input at screen coordinates.
    static void Touch(OptionsMenu* menu, SliderBar* bar, int x) {
        const Component* row = bar->GetViewport()->GetViewport();
        const auto y = static_cast<int16_t>(row->GetAbsoluteTop() + row->GetHeight() / 2);
        (void)menu;
        test::ScreenPens pens;
        pens.Down(x, y);
        pens.Up(x, y);
    }
};

TEST_F(OptionsScreenTest, BarsTakeSixteenPositionsFromThePen) {
    Settings::Get()->SetOverdriveDetectionAngle(50);
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(nullptr, menu);
    SliderBar* overdrive = menu->GetOverdriveBar();
    EXPECT_EQ(7, overdrive->GetLitCount()) << "the default 50 degrees";
    EXPECT_EQ(15, menu->GetMusicBar()->GetLitCount()) << "full music volume";
    Screenshot("options");
    const int left = overdrive->GetAbsoluteLeft();
    std::set<int32_t> angles;
    for (int x = left - 15; x <= left + SliderBar::kWidth + 10; ++x) {
        Touch(menu, overdrive, x);
        angles.insert(Settings::Get()->GetOverdriveDetectionAngle());
    }
    EXPECT_EQ((std::set<int32_t>{75, 71, 68, 65, 61, 58, 55, 51, 48, 45, 41, 38, 35, 31, 28, 25}),
              angles);
    struct Case {
        const char* what;
        SliderBar* bar;
        int x;
        int32_t value;
        int32_t lit;
    } const cases[] = {
        {"overdrive, 15 px left of the bar", overdrive, left - 15, 75, 0},
        {"overdrive, right end", overdrive, left + SliderBar::kWidth, 25, 15},
        {"effects, left end", menu->GetEffectsBar(), menu->GetEffectsBar()->GetAbsoluteLeft(), 0,
         0},
        {"music, right end", menu->GetMusicBar(),
         menu->GetMusicBar()->GetAbsoluteLeft() + SliderBar::kWidth, 255, 15},
    };
    for (const Case& c : cases) {
        Touch(menu, c.bar, c.x);
        EXPECT_EQ(c.value, c.bar->GetValue()) << c.what;
        EXPECT_EQ(c.lit, c.bar->GetLitCount()) << c.what;
    }
    EXPECT_FALSE(Settings::Get()->IsSoundFxEnabled()) << "effects at 0 are off";
    Touch(menu, menu->GetEffectsBar(), menu->GetEffectsBar()->GetAbsoluteLeft() + 40);
    EXPECT_TRUE(Settings::Get()->IsSoundFxEnabled());
    EXPECT_GT(Settings::Get()->GetSoundFxVolume(), 0);
    // A touch 16 pixels left of the bar is not the bar's.
    const int32_t before = Settings::Get()->GetOverdriveDetectionAngle();
    Touch(menu, overdrive, left - 16);
    EXPECT_EQ(before, Settings::Get()->GetOverdriveDetectionAngle());
}

TEST_F(OptionsScreenTest, TheVibrationRowFollowsTheDevice) {
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(nullptr, menu);
    const bool supported = VibrationManager::Get()->IsVibrationSupported();
    EXPECT_EQ(supported, menu->HasRowWithCommand(OptionsMenu::kToggleCommand));
    if (supported) {
        const bool was = Settings::Get()->IsVibrationEnabled();
        const int32_t index = Utilities::GetSelectionIndexFromCommand(menu->GetScroller(),
                                                                      OptionsMenu::kToggleCommand);
        menu->GetScroller()->GetElementAt(index)->TakeFocus();
        static_cast<Selection*>(menu->GetScroller()->GetElementAt(index))
            ->SetSelectedState(true, false, true);
        EXPECT_EQ(1, menu->OnCommand(OptionsMenu::kToggleCommand));
        EXPECT_NE(was, Settings::Get()->IsVibrationEnabled());
        EXPECT_EQ(!was, menu->GetVibrationBox()->IsChecked());
    }
}

TEST_F(OptionsScreenTest, TheSocialRowAnswersNotConnected) {
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(OptionsMenu::kLoginCommand, menu->GetSocialRow()->GetCommand());
    EXPECT_EQ(U(EntryPoint::GetString(PackageIds::kOptions, 13)),
              U(menu->GetSocialCaption()->GetCaption()));
    EXPECT_EQ(u"Log In", U(menu->GetSocialCaption()->GetCaption()));
    EXPECT_EQ(1, menu->OnCommand(OptionsMenu::kLoginCommand));
}

TEST_F(OptionsScreenTest, OverThePauseMenuTheResetRowStaysAbsent) {
    Execute(C::cmdGotoPauseMenu);
    ASSERT_TRUE(RunUntilActive(39));
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->HasRowWithCommand(OptionsMenu::kResetCommand));
    EXPECT_FALSE(menu->HasRowWithCommand(OptionsMenu::kLogoutCommand));
    menu->OnPopupHidden();
    EXPECT_FALSE(menu->HasRowWithCommand(OptionsMenu::kResetCommand));
    Execute(C::cmdBack);
    ASSERT_TRUE(RunUntilActive(39));
    Execute(C::cmdBack);
    ASSERT_TRUE(RunUntilActive(16));
    menu = OpenOptions();
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(menu->HasRowWithCommand(OptionsMenu::kResetCommand)) << "from the main menu";
}

TEST_F(OptionsScreenTest, ChangedOptionsAreKeptAfterARestart) {
    // The main menu enables save writing when it initialises (its screen stands in here).
    FileManager::Get()->EnableWriteObject();
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(nullptr, menu);
    SliderBar* overdrive = menu->GetOverdriveBar();
    Touch(menu, overdrive, overdrive->GetAbsoluteLeft() + SliderBar::kWidth);
    Touch(menu, menu->GetMusicBar(), menu->GetMusicBar()->GetAbsoluteLeft() + 30);
    const int16_t music = Settings::Get()->GetMusicVolume();
    ASSERT_EQ(25, Settings::Get()->GetOverdriveDetectionAngle());
    ASSERT_LT(music, 255);
    Execute(C::cmdBack);
    ASSERT_TRUE(RunUntilActive(16));
    Start();
    ASSERT_TRUE(RunUntilActive(16));
    EXPECT_EQ(25, Settings::Get()->GetOverdriveDetectionAngle());
    EXPECT_EQ(music, Settings::Get()->GetMusicVolume());
}

// While no save is written in the run (a save file could not be read at start-up; here a link
// that leads back to itself, which no one may open, not even the superuser), leaving the
// screen with a change promises no retry that never comes: the first main menu has told that
// nothing is saved in this run.
TEST_F(OptionsScreenTest, LeavingWithAChangeWhileNoSaveIsWrittenPromisesNoRetry) {
    namespace fs = std::filesystem;
    app.reset();
    fs::remove_all(data / "a1");
    fs::remove_all(data / "a2");
    ASSERT_EQ(::symlink("a1", (data / "a1").c_str()), 0);
    Start();
    ASSERT_TRUE(RunUntilActive(16));
    Settings::Get()->SetSoundFxEnabled(false);
    FileManager::Get()->EnableWriteObject();
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(nullptr, menu);
    Touch(menu, menu->GetMusicBar(), menu->GetMusicBar()->GetAbsoluteLeft() + 30);
    Execute(C::cmdBack);
    ASSERT_TRUE(RunUntilActive(16, 200)) << "the screen leaves";
    Ticks(60); // a popup's opening
    EXPECT_EQ(u"<none>", ShownPopupText());
    EXPECT_FALSE(fs::exists(data / "a2")) << "nothing is written";
}

// Leaving the screen saves; when that save fails the player is told in a message popup what
// was not saved, why and what becomes of the change, and the screen leaves all the same, the
// change kept in memory for the next save. Leaving again while the saves still fail tells
// nothing more; the first save that holds afterwards tells that saving works again. A folder
// that stands at the path of the run's saves, beside a loaded file that can be replaced, takes
// no save: the save goes over the loaded file, and nothing is told.
TEST_F(OptionsScreenTest, AFailedSaveIsToldAndTheScreenLeavesWithTheChangeKept) {
    namespace fs = std::filesystem;
    FileManager::Get()->EnableWriteObject();
    {
        // A first save: this run saves to "a2".
        OptionsMenu* menu = OpenOptions();
        ASSERT_NE(nullptr, menu);
        Touch(menu, menu->GetOverdriveBar(), menu->GetOverdriveBar()->GetAbsoluteLeft());
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(16));
        ASSERT_TRUE(fs::is_regular_file(data / "a2"));
    }
    const std::u16string told =
        U(EntryPoint::GetString(PackageIds::kPopupTexts, OptionsMenu::kSaveFailedText)) +
        u" The save folder cannot be written to. The changes are saved "
        u"as soon as a save succeeds; if the game is closed before that, "
        u"they are lost.";
    ASSERT_EQ(u"Your settings could not be saved.",
              U(EntryPoint::GetString(PackageIds::kPopupTexts, OptionsMenu::kSaveFailedText)));
    // Leaves the Options after a touch of the Music bar at x; the popup then shown.
    const auto leaveWithAChange = [&](int x) {
        OptionsMenu* menu = OpenOptions();
        EXPECT_NE(nullptr, menu);
        if (menu == nullptr) {
            return std::u16string(u"<no options>");
        }
        Touch(menu, menu->GetMusicBar(), menu->GetMusicBar()->GetAbsoluteLeft() + x);
        Execute(C::cmdBack);
        EXPECT_TRUE(RunUntilActive(16, 200)) << "the screen leaves";
        Ticks(60); // a popup's opening
        return ShownPopupText();
    };
    const auto closePopup = [&] {
        Execute(C::cmdSelectAndHidePopup);
        for (int i = 0; i < 100 && PopupManager::Get()->GetActivePopup() != nullptr; ++i) {
            Tick();
        }
        EXPECT_EQ(nullptr, PopupManager::Get()->GetActivePopup()) << "closed by its key";
    };
    struct Case {
        const char* what;
        bool loadedBecomesFolder;
        int x; // where the music bar is touched
    } const cases[] = {
        {"a folder at both paths", true, 30},
        {"a folder at the older file's path beside the loaded file", false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The newest file is "a1" and a folder stands at "a2": the restart loads "a1" and its
        // saves are for "a2".
        fs::remove_all(data / "a1");
        fs::rename(data / "a2", data / "a1");
        fs::create_directories(data / "a2" / "kept");
        Start();
        ASSERT_TRUE(RunUntilActive(16));
        FileManager::Get()->EnableWriteObject();
        if (c.loadedBecomesFolder) {
            fs::rename(data / "a1", data / "a1-aside");
            fs::create_directories(data / "a1" / "kept");
        }
        OptionsMenu* menu = OpenOptions();
        ASSERT_NE(nullptr, menu);
        Touch(menu, menu->GetMusicBar(), menu->GetMusicBar()->GetAbsoluteLeft() + c.x);
        const int16_t chosen = Settings::Get()->GetMusicVolume();
        Execute(C::cmdBack);
        ASSERT_TRUE(RunUntilActive(16, 200)) << "the screen leaves";
        Ticks(60); // a popup's opening
        EXPECT_EQ(c.loadedBecomesFolder ? told : u"<none>", ShownPopupText());
        EXPECT_EQ(chosen, Settings::Get()->GetMusicVolume()) << "the change stays in effect";
        if (c.loadedBecomesFolder) {
            Screenshot("options-save-failed");
            closePopup();
            EXPECT_EQ(u"<none>", leaveWithAChange(c.x + 10)) << "told once";
            // Files can be written again: the next save writes the kept changes to "a2".
            fs::remove_all(data / "a1");
            fs::remove_all(data / "a2");
            fs::rename(data / "a1-aside", data / "a1");
            EXPECT_EQ(u"Saving works again: all your changes are saved.", leaveWithAChange(c.x));
            closePopup();
            EXPECT_EQ(u"<none>", leaveWithAChange(c.x + 10)) << "a save that holds";
            EXPECT_EQ(u"<none>", leaveWithAChange(c.x));
        } else {
            // The loaded file took the save, and "a2" is the folder it was; "a2" is made the
            // newest file again for the next case.
            EXPECT_TRUE(fs::is_directory(data / "a2" / "kept"));
            fs::remove_all(data / "a2");
            fs::copy_file(data / "a1", data / "a2");
        }
        Start();
        ASSERT_TRUE(RunUntilActive(16));
        EXPECT_EQ(chosen, Settings::Get()->GetMusicVolume()) << "read back after a restart";
    }
}

} // namespace
