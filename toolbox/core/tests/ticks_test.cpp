#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/tick_math.h"
#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "toolbox/datetime.h"
#include "win/input.h"
#include "win/systime.h"

namespace {

using Ticks = qxtest::Sandbox;

TEST(TickMath, MillisecondsToTicksWithoutOverflow) {
    struct Case {
        uint64_t ms;
        uint32_t ticks;
    } const cases[] = {
        {0, 0},
        {16, 0},
        {17, 1},
        {1000, 60},
        {864000000, 51840000},       // 10 days: the product passes 2^32
        {0xFFFFFFFFull, 257698037},  // the last reading before the counter wraps
        {0x100000000ull + 1000, 257698097},
    };
    for (const auto& c : cases) EXPECT_EQ(qxtools::TicksFromMillis(c.ms), c.ticks) << c.ms;
}

// The millisecond counter jumps back to 0 after 2^32 - 1: the ticks go on.
TEST_F(Ticks, DifferencesHoldAcrossTheCounterWrap) {
    plat::SetTickCount(0xFFFFFFFFu - 500);
    const uint32_t start = TickCount();
    uint32_t last = start;
    for (int step = 0; step < 20; ++step) {
        plat::AdvanceClock(50);
        const uint32_t now = TickCount();
        EXPECT_EQ(TicksBetween(last, now), 3u) << "step " << step;
        last = now;
    }
    EXPECT_EQ(TicksBetween(start, last), 60u);  // 1000 ms
}

TEST_F(Ticks, TenDaysOfUptimeRiseSteadily) {
    const uint32_t boot = TickCount();
    plat::AdvanceClock(864000000);
    EXPECT_EQ(TicksBetween(boot, TickCount()), 51840000u);
}

TEST_F(Ticks, CaretAndDoubleClickTimes) {
    EXPECT_EQ(GetDblTime(), 30u);    // 500 ms
    EXPECT_EQ(GetCaretTime(), 31u);  // 530 ms
    SetDoubleClickTime(1000);
    SetCaretBlinkTime(250);
    EXPECT_EQ(GetDblTime(), 60u);
    EXPECT_EQ(GetCaretTime(), 15u);
}

TEST_F(Ticks, NoDelayReturnsAtOnce) {
    for (int32_t ticks : {0, -1, INT32_MIN}) {
        int32_t elapsed = 99;
        EXPECT_EQ(Delay(ticks, &elapsed), 0) << ticks;  // the clock stands still
        EXPECT_EQ(elapsed, 0);
    }
}

// The test clock moves a millisecond at a time while Delay waits; it must
// not return before ticks * 16.5 ms have passed, here across the wrap of the
// millisecond counter too.
TEST_F(Ticks, DelayWaitsTheWholeTime) {
    for (uint32_t startMs : {0u, 0xFFFFFFFFu - 20}) {
        plat::SetTickCount(startMs);
        std::atomic<bool> done{false};
        std::atomic<uint32_t> advanced{0};
        std::thread clock([&] {
            while (!done) {
                plat::AdvanceClock(1);
                ++advanced;
                std::this_thread::yield();
            }
        });
        int32_t elapsed = 0;
        const int32_t result = Delay(3, &elapsed);
        done = true;
        clock.join();
        EXPECT_EQ(result, elapsed);
        EXPECT_GE(result, 3) << startMs;
        EXPECT_GE(advanced.load(), 50u) << startMs;  // 3 * 16.5 = 49.5 ms
    }
}

}  // namespace
