// Tickers driven through the global time on a manual clock: the moving text's place after
// every tick is read back from the component itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "graphics/Viewport.h"
#include "menus/widgets/TextTickerView.h"

namespace {

// A text stand-in: a component of the given width (the ticker moves any first child).
struct Window {
    Viewport viewport;
    Viewport text;
    Window(int16_t windowWidth, int16_t textWidth) {
        viewport.SetClipping(true);
        viewport.SetRect(30, 4, windowWidth, 23);
        text.SetRect(0, 0, textWidth, 23);
        text.SetViewport(&viewport);
    }
    ~Window() { text.SetViewport(nullptr); }
};

// Counts the moves and the stops at an end.
class ProbeTicker : public TextTickerView {
public:
    ProbeTicker(int32_t interval = 33, int32_t step = 1)
        : TextTickerView(false, false, 1000, interval, step) {}
    void OnMove() override { ++moves; }
    void OnStopFromConstraint() override {
        ++stops;
        TextTickerView::OnStopFromConstraint();
    }
    int moves = 0;
    int stops = 0;
};

class TickerTest : public ::testing::Test {
protected:
    TickerTest() { SetGlobalTime(&root); }
    ~TickerTest() override { SetGlobalTime(nullptr); }
    void Tick(int32_t ms) {
        now += ms;
        root.OnTime(now, ms);
    }
    // Ticks 1 ms at a time and writes down each run of equal x as "x@duration".
    std::vector<std::string> Trace(const Viewport& text, int32_t ms) {
        std::vector<std::string> runs;
        int16_t x = text.GetLeft();
        int32_t since = 0;
        for (int32_t t = 1; t <= ms; ++t) {
            Tick(1);
            if (text.GetLeft() != x) {
                runs.push_back(std::to_string(x) + "@" + std::to_string(t - since));
                x = text.GetLeft();
                since = t;
            }
        }
        return runs;
    }
    TimeSystem root;
    int32_t now = 0;
};

TEST_F(TickerTest, LongTitleWaitsSlidesToItsEndWaitsLongerAndSlidesBack) {
    Window w(272, 300);
    ProbeTicker ticker;
    ticker.SetTickerViewport(&w.viewport);
    ASSERT_EQ(TickerView::kWaiting, ticker.GetState());
    EXPECT_TRUE(ticker.NeedsToTick());
    const std::vector<std::string> runs = Trace(w.text, 1000 + 27 * 33 + 33 + 1033);
    // 1000 ms at 0, then one pixel every 33 ms down to -28: the 29th move, to -29, is pulled
    // back to -28, where the text waits the pause plus one interval before moving right.
    ASSERT_EQ(29u, runs.size());
    EXPECT_EQ("0@1000", runs.front());
    for (size_t i = 1; i < 28; ++i) {
        EXPECT_EQ("-" + std::to_string(i) + "@33", runs[i]);
    }
    EXPECT_EQ("-28@" + std::to_string(33 + 1033), runs.back());
    EXPECT_EQ(-27, w.text.GetLeft());
    EXPECT_EQ(1, ticker.stops);
    EXPECT_EQ(29 + 1, ticker.moves);
    EXPECT_EQ(1, ticker.GetStep());
    // Back at 0 it stops again and turns left.
    Trace(w.text, 28 * 33);
    EXPECT_EQ(0, w.text.GetLeft());
    EXPECT_EQ(2, ticker.stops);
    EXPECT_EQ(-1, ticker.GetStep());
}

TEST_F(TickerTest, TextsThatFitOrOverhangByOnePixelNeverTick) {
    for (int16_t width : {100, 272, 273}) {
        Window w(272, width);
        ProbeTicker ticker;
        ticker.SetTickerViewport(&w.viewport);
        EXPECT_EQ(TickerView::kStopped, ticker.GetState()) << width;
        EXPECT_FALSE(ticker.IsRegisteredInGlobalTime()) << width;
        Tick(5000);
        EXPECT_EQ(0, w.text.GetLeft()) << width;
    }
}

TEST_F(TickerTest, ALongTickMakesEveryDueMoveAtOnce) {
    Window w(272, 400);
    ProbeTicker ticker;
    ticker.SetTickerViewport(&w.viewport);
    Tick(999);
    EXPECT_EQ(0, ticker.moves);
    Tick(100); // the moves due at 1000, 1033, 1066 and 1099 ms
    EXPECT_EQ(4, ticker.moves);
    Tick(99); // 1132, 1165, 1198
    EXPECT_EQ(7, ticker.moves);
    EXPECT_EQ(-7, w.text.GetLeft());
}

TEST_F(TickerTest, MovingToAnotherViewportPutsTheTextBackAndStops) {
    Window first(272, 400);
    Window second(272, 100);
    ProbeTicker ticker;
    ticker.SetTickerViewport(&first.viewport);
    Tick(1000);
    Tick(330);
    ASSERT_LT(first.text.GetLeft(), 0);
    ticker.SetTickerViewport(&second.viewport);
    EXPECT_EQ(0, first.text.GetLeft());
    EXPECT_EQ(TickerView::kStopped, ticker.GetState());
    ticker.SetTickerViewport(nullptr);
    EXPECT_FALSE(ticker.IsRegisteredInGlobalTime());
}

TEST_F(TickerTest, AStepOfZeroStopsAtTheFirstMove) {
    Window w(272, 400);
    ProbeTicker ticker(33, 0);
    ticker.SetTickerViewport(&w.viewport);
    Tick(1000);
    EXPECT_EQ(1, ticker.stops);
    EXPECT_EQ(0, w.text.GetLeft());
}

TEST_F(TickerTest, AnIntervalOfZeroOrLessStillEndsEveryTick) {
    for (int32_t interval : {0, -5}) {
        Window w(272, 300);
        ProbeTicker ticker(interval);
        ticker.SetTickerViewport(&w.viewport);
        Tick(1000);
        Tick(10); // a bounded number of moves, each a pixel; the text stops at its end
        EXPECT_GE(w.text.GetLeft(), -28) << interval;
        EXPECT_GT(ticker.moves, 0) << interval;
    }
}

TEST_F(TickerTest, WrapBringsTheTextBackOnTheOtherSide) {
    Window w(100, 50);
    TickerView ticker;
    ticker.SetTickerViewport(&w.viewport);
    ticker.SetScrollSpeed(10, -20);
    ticker.Start(0);
    Tick(25); // three moves: -20, -40, then -60 leaves the window and comes back at 90
    EXPECT_EQ(90, w.text.GetLeft());
    ticker.SetX(-400); // far past the left edge: back by whole periods of 150
    EXPECT_EQ(50, w.text.GetLeft());
    ticker.SetTickerViewport(nullptr);
}

} // namespace
