// The clock behind GetTickCount and the time calls: the machine's, or a test
// clock that only moves when told.
#include "kernel/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

#include "plat/control.h"

namespace plat {
namespace {

std::mutex mu;
// Set and cleared under mu; read without it first, so that the machine clock
// (the engine reads it on every write) costs no lock.
std::atomic<bool> testClock{false};
ClockReading fixed{0, 0, 0};
// fixed.ticks, written under mu with it: the tick counter is read on every
// message posted and taken, so under the test clock too it costs no lock.
std::atomic<uint32_t> fixedTicks{0};

int32_t MachineUtcOffsetMinutes(int64_t unixMillis) {
    std::time_t t = static_cast<std::time_t>(unixMillis / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<int32_t>(local.tm_gmtoff / 60);
}

}  // namespace

ClockReading ReadClock() {
    if (testClock.load(std::memory_order_acquire)) {
        std::lock_guard lock(mu);
        if (testClock) return fixed;
    }
    using namespace std::chrono;
    int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    auto up = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return {now, MachineUtcOffsetMinutes(now), static_cast<uint32_t>(up)};
}

int64_t ReadClockMillis() {
    if (testClock.load(std::memory_order_acquire)) {
        std::lock_guard lock(mu);
        if (testClock) return fixed.unixMillis;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

uint32_t ReadTicks() {
    if (testClock.load(std::memory_order_acquire))
        return fixedTicks.load(std::memory_order_acquire);
    // The coarse clock is read without asking the hardware; its steps (a few
    // milliseconds) are finer than the tick counter's on Windows.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint32_t>(int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000);
}

void UseTestClock(int64_t unixMillis, int32_t utcOffsetMinutes, uint32_t tickCount) {
    std::lock_guard lock(mu);
    testClock = true;
    fixed = {unixMillis, utcOffsetMinutes, tickCount};
    fixedTicks.store(fixed.ticks, std::memory_order_release);
}

void AdvanceClock(uint32_t millis) {
    std::lock_guard lock(mu);
    fixed.unixMillis += millis;
    fixed.ticks += millis;  // unsigned: wraps like the real counter
    fixedTicks.store(fixed.ticks, std::memory_order_release);
}

bool SetWallClock(int64_t unixMillis) {
    std::lock_guard lock(mu);
    if (!testClock) return false;
    fixed.unixMillis = unixMillis;
    return true;
}

void SetTickCount(uint32_t ticks) {
    std::lock_guard lock(mu);
    fixed.ticks = ticks;
    fixedTicks.store(ticks, std::memory_order_release);
}

bool UsingTestClock() {
    return testClock.load(std::memory_order_acquire);
}

void UseMachineClock() {
    std::lock_guard lock(mu);
    testClock = false;
}

}  // namespace plat
