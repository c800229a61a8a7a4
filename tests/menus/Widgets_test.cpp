// The menu widgets over the bundle's pictures: sliders bound to the settings, the vibration
// check box and the scrollbar beside a list built in code.

#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "game/Settings.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/BitmapMap.h"
#include "menus/widgets/CheckBox.h"
#include "menus/widgets/SliderBar.h"

namespace {

using menutest::TestList;

// Each test builds its own Settings after the bundle is set up. The widgets then read and write
// that object. The check box and options packages are held so the widgets can find their pictures.
class WidgetsTest : public menutest::BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        // Both packages are held before any widget's Initialize, because the tests check that the
        // slider segments and the check box sprite get a bitmap map from them.
        Hold({CheckBox::kPackage, SliderBar::kOptionsPackage});
    }
    Settings settings;
};

// The lit count is the setting scaled to 15 segments and truncated. So 128 x 15 / 255 = 7.5 gives
// 7, and 17 x 15 / 255 = 1 exactly. Lit segments show frame 0 and the rest show frame 1.
TEST_F(WidgetsTest, SlidersLightSegmentsInProportionToTheirSetting) {
    struct Case {
        const char* what;
        int32_t value;
        int32_t lit;
    } const cases[] = {
        {"music 128", 128, 7},
        {"music 0", 0, 0},
        {"music 255", 255, 15},
        {"music 17", 17, 1},
    };
    for (const Case& c : cases) {
        settings.SetMusicVolume(static_cast<int16_t>(c.value));
        // A fresh bar is built for each case, since Initialize is what turns the setting into a
        // lit count.
        MusicVolumeBar bar;
        bar.Initialize();
        EXPECT_EQ(c.lit, bar.GetLitCount()) << c.what;
        EXPECT_EQ(SliderBar::kWidth, bar.GetWidth());
        EXPECT_EQ(SliderBar::kHeight, bar.GetHeight());
        ASSERT_NE(nullptr, bar.GetSegment(14)->GetBitmapMap()) << "the options package's atlas";
        EXPECT_EQ(84, bar.GetSegment(14)->GetLeft());
        for (int32_t i = 0; i < SliderBar::kSegmentCount; ++i) {
            EXPECT_EQ(i < c.lit ? 0 : 1, bar.GetSegment(i)->GetCurrentFrame()) << c.what << i;
        }
    }
}

// The angle scale runs backwards. 50 lies (75 - 50) / 50 of the way along, which is 7.5 segments,
// truncated to 7. The right key lowers the angle by 3 and the left key raises it by 3. Any other
// key code is refused.
TEST_F(WidgetsTest, TheOverdriveAngleRunsFromSeventyFiveDownToTwentyFive) {
    settings.SetOverdriveDetectionAngle(50);
    OverdriveSliderBar bar;
    bar.Initialize();
    EXPECT_EQ(7, bar.GetLitCount());
    EXPECT_TRUE(bar.OnKeyDownOrRepeat(SliderBar::kRightKey));
    EXPECT_EQ(47, settings.GetOverdriveDetectionAngle());
    settings.SetOverdriveDetectionAngle(50);
    EXPECT_TRUE(bar.OnKeyDownOrRepeat(SliderBar::kLeftKey));
    EXPECT_EQ(53, settings.GetOverdriveDetectionAngle());
    EXPECT_FALSE(bar.OnKeyDownOrRepeat(5));
    // Twenty steps of 3 would pass either end, so these loops show the angle is clamped to 25 and
    // 75.
    for (int i = 0; i < 20; ++i) {
        bar.Increase();
    }
    EXPECT_EQ(25, settings.GetOverdriveDetectionAngle());
    // Increase changes only the setting. Synchronize is what brings the lit count to 15 at the 25
    // end.
    EXPECT_EQ(15, (bar.Synchronize(), bar.GetLitCount()));
    for (int i = 0; i < 20; ++i) {
        bar.Decrease();
    }
    EXPECT_EQ(75, settings.GetOverdriveDetectionAngle());
}

// The pen position along the bar picks one of 15 steps of 17 (255 / 15). So x 145 lands on step 8,
// volume 136. Positions left or right of the bar clamp to 0 and 255.
TEST_F(WidgetsTest, ThePenSnapsTheValueToTheFifteenSteps) {
    Viewport screen;
    screen.SetRect(0, 0, 320, 480);
    MusicVolumeBar bar;
    bar.Initialize();
    bar.SetTopLeft(100, 200);
    bar.SetViewport(&screen);
    struct Case {
        int16_t x;
        int16_t volume;
        int32_t lit;
    } const cases[] = {{100, 0, 0}, {145, 136, 8}, {190, 255, 15}, {40, 0, 0}, {300, 255, 15}};
    for (const Case& c : cases) {
        bar.SetValueFromPenPos(Vector2<short>(c.x, 210));
        EXPECT_EQ(c.volume, settings.GetMusicVolume()) << c.x;
        EXPECT_EQ(c.lit, bar.GetLitCount()) << c.x;
    }
    // Unloading also drops the viewport pointer set above.
    bar.Unload();
    EXPECT_EQ(nullptr, bar.GetViewport());
}

// Volume 0 switches sound effects off as a setting, not just silencing them. A nonzero value
// switches them back on and is stored as given.
TEST_F(WidgetsTest, TheSoundEffectSliderSwitchesEffectsOffAtZero) {
    SoundsFXVolumeBar bar;
    bar.SetValue(0);
    EXPECT_FALSE(settings.IsSoundFxEnabled());
    bar.SetValue(34);
    EXPECT_TRUE(settings.IsSoundFxEnabled());
    EXPECT_EQ(34, settings.GetSoundFxVolume());
}

TEST_F(WidgetsTest, TheVibrationCheckBoxTogglesTheSetting) {
    settings.SetVibrationEnabled(false);
    VibrationCheckBox box;
    // The box starts from the setting, which is off here, so it shows the unchecked frame.
    box.Initialize(false);
    EXPECT_EQ(CheckBox::kSize, box.GetWidth());
    ASSERT_NE(nullptr, box.GetSprite().GetBitmapMap());
    EXPECT_EQ(CheckBox::kUncheckedFrame, box.GetSprite().GetCurrentFrame());
    // Toggle writes the setting and changes the sprite frame together.
    box.Toggle();
    EXPECT_TRUE(settings.IsVibrationEnabled());
    EXPECT_EQ(CheckBox::kCheckedFrame, box.GetSprite().GetCurrentFrame());
    box.Toggle();
    EXPECT_FALSE(settings.IsVibrationEnabled());
    // Synchronize works the other way round, reading a setting changed elsewhere back into the
    // box.
    settings.SetVibrationEnabled(true);
    box.Synchronize();
    EXPECT_TRUE(box.IsChecked());
}

// Only the bundle fixture is needed here; TestList supplies the screen, the scroller and the
// content.
class ScrollbarTest : public menutest::BundleTest {};

// Four rows of 50 make content 200 high in a view 100 high. So the thumb is 100 x 100 / 200 = 50
// tall, and an offset of 100 moves it 100 x 100 / 200 = 50 down the track.
TEST_F(ScrollbarTest, TheThumbShowsTheVisiblePartOfTheList) {
    TestList list(4, 50, 100, 40);
    Scrollbar bar;
    bar.Load();
    ASSERT_TRUE(bar.IsLoaded());
    // Calling GetEntryPoints after Load is what makes the thumb and track available.
    bar.GetEntryPoints();
    ASSERT_NE(nullptr, bar.GetThumb());
    bar.SetViewport(&list.screen);
    bar.SetScroller(&list.scroller, 0);
    EXPECT_EQ(320, bar.GetRoot()->GetLeft());
    EXPECT_EQ(40, bar.GetRoot()->GetTop());
    EXPECT_EQ(50, bar.GetThumb()->GetHeight());
    EXPECT_EQ(100, bar.GetTrack()->GetHeight());
    EXPECT_EQ(0, bar.GetThumb()->GetTop());
    list.content.OffsetTo(0, 100);
    bar.UpdateActivePosition();
    EXPECT_EQ(50, bar.GetThumb()->GetTop());
    list.content.OffsetTo(0, 120); // stretched past the end: the thumb is not clamped
    bar.UpdateActivePosition();
    EXPECT_EQ(60, bar.GetThumb()->GetTop());
    bar.SetVisibleIfNeeded(true);
    EXPECT_TRUE(bar.GetRoot()->IsVisible());
    bar.Unload();
    EXPECT_EQ(nullptr, bar.GetRoot());
    EXPECT_EQ(nullptr, bar.GetScroller());
}

// The bar shows only when the content is taller than the view less the cut. Two rows of 50 fill
// the 100 view exactly, but with a cut of 28 only 72 remains. Empty lists and zero-height rows
// give zero content, which must not become a divisor.
TEST_F(ScrollbarTest, ListsThatFitOrAreEmptyShowNoScrollbarAndNeverDivideByZero) {
    struct Case {
        const char* what;
        int rows;
        int16_t rowHeight;
        int32_t cut;
    } const cases[] = {
        {"fits", 2, 50, 0},
        {"empty", 0, 50, 0},
        {"rows of height 0", 3, 0, 0},
        {"fits only without the cut", 2, 50, 28},
    };
    for (const Case& c : cases) {
        TestList list(c.rows, c.rowHeight, 100);
        Scrollbar bar;
        bar.Load();
        bar.GetEntryPoints();
        bar.SetViewport(&list.screen);
        bar.SetScroller(&list.scroller, c.cut);
        bar.UpdateActivePosition();
        bar.SetVisibleIfNeeded(true);
        const bool shown = c.cut > 0;
        EXPECT_EQ(shown, bar.GetRoot()->IsVisible()) << c.what;
        EXPECT_EQ(shown, bar.GetThumb()->IsVisible()) << c.what;
    }
}

} // namespace
