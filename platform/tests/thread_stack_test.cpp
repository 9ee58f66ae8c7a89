// The calling thread's stack limits: they hold the caller's frame, on the
// main thread and on a thread with a stack of a known size.
#include <gtest/gtest.h>
#include <pthread.h>

#include "win/process.h"

namespace {

struct Limits {
    ULONG_PTR low = 0, high = 0, frame = 0;
};

void* Measure(void* out) {
    auto* l = static_cast<Limits*>(out);
    GetCurrentThreadStackLimits(&l->low, &l->high);
    l->frame = reinterpret_cast<ULONG_PTR>(__builtin_frame_address(0));
    return nullptr;
}

TEST(ThreadStack, LimitsHoldTheCallersFrame) {
    Limits main;
    Measure(&main);
    EXPECT_LT(main.low, main.frame);
    EXPECT_LE(main.frame, main.high);

    constexpr size_t kSize = 1 << 20;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kSize);
    Limits other;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, Measure, &other), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_LT(other.low, other.frame);
    EXPECT_LE(other.frame, other.high);
    EXPECT_GE(other.high - other.low, kSize);
}

}  // namespace
