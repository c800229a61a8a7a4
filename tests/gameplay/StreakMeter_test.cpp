/*
 * Feeds a streak meter streak, multiplier and overdrive messages in order. After each step it
 * checks the wheel frame, the shown digit, the maximum flag and the box state. For example, streak
 * digit 9 puts the wheel on frame 10, and multiplier increased with 2 shows digit 2. Max
 * multiplier reached switches to the maximum box and freezes the wheel. Multiplier reset returns
 * the wheel and digit to 0 and the normal box.
 */
#include "gameplay/hud/StreakMeter.h"

#include <gtest/gtest.h>

#include "tests/gameplay/GameplayTestSupport.h"

// The streak meter's reaction to the streak and multiplier messages, without its package.
namespace {

using gameplaytest::CurrentSession;

TEST(StreakMeter, WheelDigitAndBoxFollowTheMessages) {
    // The session must exist before Initialize; the meter is used without its package.
    CurrentSession session(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kEasy);
    StreakMeter meter;
    meter.Initialize();
    struct Step {
        int32_t id, parameter;
        int32_t wheel, digit;
        bool max;
        StreakMeter::BoxState box;
    } steps[] = {
        {TWTypes::kMsgStreakDigitsCleared, 0, 0, 0, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgStreakDigit, 0, 1, 0, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgStreakDigit, 9, 10, 0, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgMultiplierIncreased, 2, 10, 2, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgStreakDigit, 3, 4, 2, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgMaxMultiplierReached, 4, 4, 4, true, StreakMeter::kMaximumBox},
        // The wheel no longer follows the streak at the maximum.
        {TWTypes::kMsgStreakDigit, 7, 4, 4, true, StreakMeter::kMaximumBox},
        {TWTypes::kMsgOverdriveMultiplierOn, 8, 4, 8, true, StreakMeter::kMaximumBox},
        {TWTypes::kMsgOverdriveMultiplierOff, 4, 4, 4, true, StreakMeter::kMaximumBox},
        {TWTypes::kMsgMultiplierReset, 1, 0, 0, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgStreakDigit, 12, 0, 0, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgMultiplierIncreased, 3, 0, 3, false, StreakMeter::kNormalBox},
        {TWTypes::kMsgStreakMeterReset, 2, 0, 2, false, StreakMeter::kNormalBox},
    };
    for (const Step& s : steps) {
        // Each step is one message with its parameter; the third argument is false throughout.
        meter.OnEvent(s.id, s.parameter, false);
        EXPECT_EQ(meter.GetWheelFrame(), s.wheel) << s.id << " " << s.parameter;
        EXPECT_EQ(meter.GetShownDigit(), s.digit) << s.id << " " << s.parameter;
        EXPECT_EQ(meter.IsMaxReached(), s.max) << s.id;
        EXPECT_EQ(meter.GetBoxState(), s.box) << s.id;
    }
    // Overdrive on shows the overdrive look, and overdrive off with parameter 1 hides it and
    // leaves digit 0.
    meter.OnEvent(TWTypes::kMsgOverdriveMultiplierOn, 4, false);
    EXPECT_TRUE(meter.IsOverdriveShown());
    meter.OnEvent(TWTypes::kMsgOverdriveMultiplierOff, 1, false);
    EXPECT_FALSE(meter.IsOverdriveShown());
    EXPECT_EQ(meter.GetShownDigit(), 0);
}

} // namespace
