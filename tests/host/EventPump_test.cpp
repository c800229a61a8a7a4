#include "host/EventPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

// SDL reads an input device at each pump of its queue and stamps the event then, as it does
// with the OS's touches and keys: a virtual joystick's button stands in for a press the OS
// holds until the program reads it.
class EventPumpTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 1, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        mStick = SDL_JoystickOpen(index);
        ASSERT_NE(mStick, nullptr) << SDL_GetError();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
    }
    void TearDown() override {
        if (mStick != nullptr) {
            SDL_JoystickClose(mStick);
        }
        SDL_Quit();
    }

    SDL_Joystick* mStick = nullptr;
};

// The frame is late (the program was busy past the deadline) and a press waits in the OS: the
// pump reads it before the late tick runs, so it keeps the moment it was made instead of taking
// the end of that tick, which here runs long on purpose.
TEST_P(EventPumpTest, APressWaitingWhenTheTickIsLateIsReadBeforeTheTick) {
    FramePacer pacer(milliseconds(15));
    pacer.Start(Clock::now() - milliseconds(40));
    EventPump pump(pacer, GetParam());
    bool active = true;
    std::vector<Uint32> stamps;
    const auto handle = [&](const SDL_Event& event) {
        if (event.type == SDL_JOYBUTTONDOWN) {
            stamps.push_back(event.jbutton.timestamp);
        }
    };

    ASSERT_EQ(SDL_JoystickSetVirtualButton(mStick, 0, SDL_PRESSED), 0) << SDL_GetError();
    pump.WaitForTick(active, handle);
    ASSERT_TRUE(pacer.IsDue(Clock::now()));

    // The tick that was due, long on purpose.
    const Uint32 tickStart = SDL_GetTicks();
    std::this_thread::sleep_for(milliseconds(60));
    pacer.OnTicked(Clock::now());
    pump.WaitForTick(active, handle);

    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_LE(stamps[0], tickStart) << "the press was read after the late tick";
}

// On time, the pump hands over a press and waits for the deadline; a handler that suspends
// the program keeps it waiting past the deadline.
TEST_P(EventPumpTest, ReturnsAtTheDeadlineAndWaitsWhileInactive) {
    FramePacer pacer(milliseconds(15));
    pacer.Start(Clock::now());
    EventPump pump(pacer, GetParam());
    bool active = true;
    int presses = 0;
    ASSERT_EQ(SDL_JoystickSetVirtualButton(mStick, 0, SDL_PRESSED), 0) << SDL_GetError();
    pump.WaitForTick(active, [&](const SDL_Event& event) {
        presses += event.type == SDL_JOYBUTTONDOWN ? 1 : 0;
    });
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(pacer.IsDue(Clock::now()));

    // Suspended by the release, resumed by the next press 40 ms on.
    pacer.OnTicked(Clock::now());
    ASSERT_EQ(SDL_JoystickSetVirtualButton(mStick, 0, SDL_RELEASED), 0);
    const auto start = Clock::now();
    std::chrono::steady_clock::time_point resumed{};
    pump.WaitForTick(
        active,
        [&](const SDL_Event& event) {
            if (event.type == SDL_JOYBUTTONUP) {
                active = false;
            } else if (event.type == SDL_JOYBUTTONDOWN) {
                active = true;
                resumed = Clock::now();
                pacer.Start(resumed);
            }
        },
        [&] {
            if (!active && Clock::now() - start >= milliseconds(40)) {
                SDL_JoystickSetVirtualButton(mStick, 0, SDL_PRESSED);
            }
        });
    ASSERT_NE(resumed, std::chrono::steady_clock::time_point{});
    EXPECT_GE(Clock::now() - resumed, milliseconds(15));
}

// Once `leave` holds the pump returns at the next read, inactive or before the deadline, and
// says that no tick is due.
TEST_P(EventPumpTest, LeavesAtOnceWhenAskedWhileInactive) {
    FramePacer pacer(milliseconds(15));
    pacer.Start(Clock::now() + std::chrono::hours(1));
    EventPump pump(pacer, GetParam());
    const bool active = false;
    int reads = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(pump.WaitForTick(
        active, [](const SDL_Event&) {}, [&] { ++reads; }, [&] { return reads >= 3; }));
    EXPECT_EQ(reads, 3);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(WindowOrHeadless, EventPumpTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WaitsOnEvents" : "Polls";
                         });

} // namespace
