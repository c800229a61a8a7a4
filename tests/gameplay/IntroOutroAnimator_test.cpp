/*
 * Checks the animator's static title stacking on bare viewports, and its state after
 * Initialize(true), which the second test's name ties to a pause.
 */
#include "gameplay/hud/IntroOutroAnimator.h"

#include <gtest/gtest.h>

#include "graphics/Text.h"
#include "graphics/Viewport.h"

namespace {

TEST(IntroOutroAnimator, OverlappingTitlesAreStackedInTheirArea) {
    struct Case {
        int16_t titleTop, bandTop, thirdTop;
        int16_t expected[3];
    } cases[] = {
        // Heights 20, 16, 24: the package layout overlaps, centred in 230 pixels.
        {0, 10, 20, {85, 105, 121}},
        // Apart already: kept.
        {10, 40, 70, {10, 40, 70}},
    };
    // In the first case the stack is 20 + 16 + 24 = 60 pixels and starts at (230 - 60) / 2 = 85,
    // each title under the one above: 85 + 20 = 105, 105 + 16 = 121. In the second, 30 and 56 end
    // before 40 and 70, so nothing moves.
    for (const Case& c : cases) {
        Viewport title;
        Viewport band;
        Viewport third;
        title.SetRect(7, c.titleTop, 100, 20);
        band.SetRect(9, c.bandTop, 100, 16);
        third.SetRect(11, c.thirdTop, 24, 24);
        IntroOutroAnimator::StackTitles(title, band, third);
        EXPECT_EQ(title.GetTop(), c.expected[0]);
        EXPECT_EQ(band.GetTop(), c.expected[1]);
        EXPECT_EQ(third.GetTop(), c.expected[2]);
        EXPECT_EQ(title.GetLeft(), 7);
        EXPECT_EQ(third.GetLeft(), 11);
    }
}

TEST(IntroOutroAnimator, AfterAPauseTheTitlesStayHidden) {
    Text title;
    Text band;
    Viewport third;
    IntroOutroAnimator animator(4000, 967);
    animator.SetTitleElements(&title, &band, &third);
    animator.Initialize(true);
    EXPECT_FALSE(title.IsVisible());
    EXPECT_FALSE(band.IsVisible());
    EXPECT_FALSE(third.IsVisible());
    EXPECT_FALSE(animator.IsIntroPlaying());
    // The outro is over after its duration.
    animator.StartOutro();
    // 967 ms is exactly the constructor's second argument; only the extra millisecond ends the
    // outro.
    animator.OnTime(0, 967);
    EXPECT_FALSE(animator.IsOutroOver());
    animator.OnTime(0, 1);
    EXPECT_TRUE(animator.IsOutroOver());
}

} // namespace
