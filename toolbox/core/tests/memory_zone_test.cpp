// The zone's life (lazy creation, MemFreeZone, MemMaximize) and the rules of
// the last memory error.
#include <functional>
#include <vector>

#include "core/memory_blocks.h"
#include "memory_fixture.h"

namespace qxtest {
namespace {

using MemZoneTest = MemoryTest;

TEST_F(MemZoneTest, LastErrorRules) {
    struct Case {
        const char* name;
        int locks;
        std::function<int32_t(Handle)> call;
        int32_t result;
        OSErr after;  // the last error, which stood at -108 before the call
    };
    const Case cases[] = {
        {"lock clears", 0, [](Handle h) { return MemSetHandleLock(h, 1); }, noErr, noErr},
        {"unlock clears", 1, [](Handle h) { return MemSetHandleLock(h, -1); }, noErr, noErr},
        {"lock of a bad handle clears", 0, [](Handle) { return MemSetHandleLock(nullptr, 1); },
         noErr, noErr},
        {"get state clears", 0,
         [](Handle h) {
             int8_t s;
             return MemGetHandleState(h, &s);
         },
         noErr, noErr},
        {"move high clears", 0, [](Handle h) { return MemMoveHandleHigh(h); }, noErr, noErr},
        {"set state, lock steps keep", 0, [](Handle h) { return MemSetHandleState(h, 2); },
         memFullErr, memFullErr},
        {"set state, unlock steps keep", 3, [](Handle h) { return MemSetHandleState(h, 1); },
         memFullErr, memFullErr},
        {"set state, equal keeps", 0, [](Handle h) { return MemSetHandleState(h, 0); }, memFullErr,
         memFullErr},
        {"set state 0 clears", 3, [](Handle h) { return MemSetHandleState(h, 0); }, noErr, noErr},
        {"block move keeps", 0,
         [](Handle h) {
             MemBlockMove(*h, *h + 1, 1);
             return 0;
         },
         0, memFullErr},
        {"last error keeps", 0, [](Handle) { return int32_t{MemLastError()}; }, memFullErr,
         memFullErr},
        {"set error sets", 0, [](Handle) { return int32_t{MemSetError(-50)}; }, -50, -50},
        {"size read clears", 0,
         [](Handle h) {
             uint32_t n;
             return MemGetHandleSize(h, &n);
         },
         noErr, noErr},
        {"size of a bad handle", 0,
         [](Handle) {
             uint32_t n;
             return MemGetHandleSize(nullptr, &n);
         },
         memWZErr, memWZErr},
        {"munger clears", 0, [](Handle h) { return MemMunger(h, 0, "b", 1, nullptr, 0); }, 1,
         noErr},
        {"maximize clears", 0,
         [](Handle) {
             MemMaximize();
             return 0;
         },
         0, noErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle h = newHandle("abc");
        lock(h, c.locks);
        MemSetError(memFullErr);
        EXPECT_EQ(static_cast<int16_t>(c.call(h)), c.result);
        EXPECT_EQ(MemLastError(), c.after);
        MemDisposeHandle(h);
    }
}

TEST_F(MemZoneTest, FreeZoneReleasesEveryBlock) {
    Handle h = newHandle("abc");
    lock(h, 2);
    Handle fixedHandle = newHandle("fixed");
    MemMoveHandleHigh(fixedHandle);
    Ptr p = nullptr;
    MemNewPtr(&p, 100, 0);
    MemFreeZone();  // the leak checker fails the run if anything stays

    uint32_t size = 1;
    EXPECT_EQ(MemGetHandleSize(h, &size), memWZErr);
    EXPECT_EQ(MemGetPtrSize(p, &size), memWZErr);
    EXPECT_EQ(MemDisposePtr(p), memWZErr);
    EXPECT_EQ(MemMaximize(), 0u);

    // Without MemInitZone the first allocation makes the zone.
    Handle again = newHandle("again");
    EXPECT_EQ(contents(again), "again");
    EXPECT_EQ(MemInitZone(), noErr);  // a second start keeps the blocks
    EXPECT_EQ(contents(again), "again");
}

TEST_F(MemZoneTest, MaximizeGivesBackEmptyPages) {
    constexpr int kCount = 10000;  // several slabs of master records
    std::vector<Handle> handles(kCount);
    for (Handle& h : handles) ASSERT_EQ(MemNewHandle(&h, 8, 0), noErr);
    Handle keep = handles.front();
    for (Handle h : handles)
        if (h != keep) MemDisposeHandle(h);

    uint32_t released = MemMaximize();
    EXPECT_GE(released, 3u * 64 * 1024);
    EXPECT_EQ(MemMaximize(), 0u);

    // The kept handle lives on, and new handles come from the kept slab and new ones.
    uint32_t size = 0;
    EXPECT_EQ(MemGetHandleSize(keep, &size), noErr);
    EXPECT_EQ(size, 8u);
    for (Handle& h : handles) ASSERT_EQ(MemNewHandle(&h, 8, 0), noErr);
    for (Handle h : handles) EXPECT_EQ(MemDisposeHandle(h), noErr);
    EXPECT_EQ(MemDisposeHandle(keep), noErr);
}

// Every capacity of the cached classes maps to one class and back, so a
// waiting block is always handed out with the capacity it has.
TEST(MemBlockClasses, CapacitiesAndClassesAgree) {
    using namespace qxmem;
    unsigned last = 0;
    for (size_t n = 1; n <= kCachedMax; ++n) {
        size_t capacity = roundCapacity(n);
        ASSERT_GE(capacity, n);
        unsigned c = classOf(capacity);
        ASSERT_LT(c, kCachedClasses) << n;
        ASSERT_EQ(capacityOfClass(c), capacity) << n;
        ASSERT_GE(c, last);
        last = c;
    }
    EXPECT_EQ(last, kCachedClasses - 1);
    EXPECT_EQ(roundCapacity(4097), 4352u);    // 256-byte steps beyond the classes
    EXPECT_EQ(roundCapacity(65537), 69632u);  // whole pages beyond 64 KiB
}

}  // namespace
}  // namespace qxtest
