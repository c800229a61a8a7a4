// A band member's in-game state: failing, saving (the third fail cannot be saved), the
// fail count held at the wire's limit, the 15-byte form both ways, and outside forms whose
// values are out of range refused without touching the state.
#include "game/TWNetworkPlayerGameState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "songs/wire/WireBytes.h"

namespace {

using State = TWNetworkPlayerGameState;

TEST(TWNetworkPlayerGameState, TheThirdFailCannotBeSavedAndTheCountStaysOnTheWire) {
    State state;
    state.SetOverdriveState(State::kOverdriveActive);
    const int32_t expectedSavable[] = {true, true, false, false};
    for (int32_t fail = 1; fail <= 4; ++fail) {
        state.SetCrowdValue(0, 1, -50); // fails
        EXPECT_EQ(std::min(fail, State::kMaxFailCount), state.GetFailCount());
        EXPECT_TRUE(state.IsFailed(0, 1));
        EXPECT_EQ(expectedSavable[fail - 1], state.CanBeSaved(0, 1)) << fail;
        EXPECT_EQ(State::kOverdriveNone, state.GetOverdriveState());
        state.SetCrowdValue(0, 1, 4000); // saved
        EXPECT_FALSE(state.CanBeSaved(0, 1));
    }
    // Failed with a negative crowd value, it still reads as failed on the other side.
    state.SetCrowdValue(0, 1, -50);
    int8_t bytes[State::kWireSize];
    ASSERT_EQ(State::kWireSize, state.Write(bytes, 0));
    State remote;
    ASSERT_EQ(State::kWireSize, remote.Read(bytes, 0, State::kWireSize));
    EXPECT_EQ(State::kMaxFailCount, remote.GetFailCount());
    EXPECT_EQ(0, remote.GetCrowdValue());
    EXPECT_TRUE(remote.IsFailed(0, 1));
}

TEST(TWNetworkPlayerGameState, OutOfRangeFormsAreRefusedAndTheStateKept) {
    State state;
    state.SetPoints(77);
    const int8_t good[State::kWireSize] = {2, 1, 0x10, 0x27, 5, 0, 0, 0, 9, 0, 4, 0, 1, 2, 1};
    struct Bad {
        int index;
        int8_t value;
    };
    for (Bad bad : {Bad{0, 4}, Bad{12, 3}, Bad{13, 3}, Bad{14, 2}}) {
        int8_t bytes[State::kWireSize];
        std::copy(good, good + State::kWireSize, bytes);
        bytes[bad.index] = bad.value;
        EXPECT_EQ(WireBytes::kFailed, state.Read(bytes, 0, State::kWireSize)) << bad.index;
        EXPECT_EQ(77, state.GetPoints());
    }
    EXPECT_EQ(WireBytes::kFailed, state.Read(good, 0, State::kWireSize - 1));
    EXPECT_TRUE(state.IsDirty());
    ASSERT_EQ(State::kWireSize, state.Read(good, 0, State::kWireSize));
    EXPECT_FALSE(state.IsDirty());
    EXPECT_EQ(2, state.GetFailCount());
    EXPECT_EQ(10000, state.GetCrowdValue());
    EXPECT_EQ(5, state.GetPoints());
    EXPECT_EQ(9, state.GetNoteHitCount());
    EXPECT_TRUE(state.IsInSolo());
}

} // namespace
