/*
 * Drives AnimatedBackground through its tick handler and its static lookups, checking the frame
 * counter, the clock carried between frames and the sequence requests posted through a
 * GameplayEventSender into a MessageLog.
 */
#include "gameplay/hud/AnimatedBackground.h"

#include <gtest/gtest.h>

#include "gameplay/GameplayEventSender.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/gameplay/GameplayTestSupport.h"

// The background's frame clock and sequence requests without its packages.
namespace {

using gameplaytest::CurrentSession;
using gameplaytest::FixedBand;
using gameplaytest::MessageLog;

TEST(AnimatedBackground, OneFrameATickAtMostWithTheRestCarried) {
    CurrentSession session(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kEasy);
    MessageLog log;
    GameplayEventSender sender;
    sender.SetBaseScene(&log);
    AnimatedBackground background;
    background.SetGameplayEventSender(&sender);
    background.Initialize();
    background.SetBackgroundSequenceType(2, 5000);
    // Each tick adds elapsed to the clock and takes at most one frame once it reaches 83 ms,
    // subtracting 83: at -100 the clock goes 50 + 200 = 250 to 167, and at 4990 it goes 99 + 200 =
    // 299 to 216 instead of taking two frames.
    struct Row {
        int32_t songTime, elapsed, frame, clock, requests;
    } rows[] = {
        {-300, 50, 0, 50, 0},   // below a frame: nothing
        {-100, 200, 1, 167, 0}, // one frame, the rest kept
        {0, 15, 2, 99, 0},      {4990, 200, 3, 216, 0},
        {5000, 15, 4, 148, 1}, // the stretch is over: the next sequence is asked for
        {5020, 15, 5, 80, 2},
    };
    for (const Row& row : rows) {
        background.OnTime(row.songTime, row.elapsed);
        EXPECT_EQ(background.GetFrame(), row.frame) << row.songTime;
        EXPECT_EQ(background.GetFrameClock(), row.clock) << row.songTime;
        EXPECT_EQ(log.Params(TWTypes::kMsgBackgroundChanged).size(),
                  static_cast<size_t>(row.requests))
            << row.songTime;
    }
    // A new sequence restarts the frame count at 0.
    background.SetBackgroundSequenceType(4, 9000);
    EXPECT_EQ(background.GetFrame(), 0);
    // A type of 7 is refused, so the earlier type, 4, stays.
    background.SetBackgroundSequenceType(7, 1);
    EXPECT_EQ(background.GetSequenceType(), 4);
}

TEST(AnimatedBackground, VenuePackagesAndChartBackgrounds) {
    EXPECT_EQ(AnimatedBackground::GetVenuePackageId(0, 1), PackageIds::kVenue01);
    EXPECT_EQ(AnimatedBackground::GetVenuePackageId(2, 0), PackageIds::kVenue20);
    EXPECT_EQ(AnimatedBackground::GetVenuePackageId(-1, 0), 0);
    // Each pair is a background number and its expected sequence type; 60 and -1 both map to 0.
    const int32_t types[][2] = {{63, 1}, {61, 2}, {62, 3}, {64, 4}, {60, 0}, {-1, 0}};
    for (const auto& row : types) {
        EXPECT_EQ(AnimatedBackground::GetSequenceTypeOfBackground(row[0]), row[1]);
    }
    // A live band always shows variant 0 of its venue (venue 1).
    CurrentSession live(TWTypes::kMultiplayerLive, TWTypes::kGuitar, TWTypes::kEasy);
    FixedBand band;
    // Four fresh backgrounds load the same venue package, so the live choice does not vary from
    // one load to the next.
    for (int i = 0; i < 4; ++i) {
        AnimatedBackground background;
        background.Load();
        EXPECT_TRUE(background.IsLoaded());
        EXPECT_EQ(background.GetVenuePackageId(), PackageIds::kVenue10);
    }
}

} // namespace
