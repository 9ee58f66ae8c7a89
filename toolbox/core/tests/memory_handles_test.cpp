// Handles: sizes and their limit, the master record, lock counts, saved
// states and fixed handles.
#include <cstddef>
#include <vector>

#include "memory_fixture.h"

namespace qxtest {
namespace {

using MemHandleSizeTest = MemoryTest;

// The largest size is 0xFFFFFD; one byte more is refused with memFullErr. Sizes have to fit the
// low 24 bits of the master record's control word, whose top byte holds the lock count.
TEST_F(MemHandleSizeTest, NewHandleSizesAndLimit) {
    struct Case {
        uint32_t size;
        // Asks for zeroed bytes when its low 16 bits are not 0. In the case 0x10001 these bits are
        // 1, so the block is cleared.
        int32_t clear;
        OSErr err;
    };
    const Case cases[] = {
        {0, 0, noErr},        {10, 64, noErr},           {10, 0x10001, noErr},
        {0xFFFFFD, 0, noErr}, {0xFFFFFE, 0, memFullErr}, {0xFFFFFFFF, 1, memFullErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Starts as some value that is not null, so the null expected after a refused size proves
        // that the call itself wrote it.
        Handle h = reinterpret_cast<Handle>(&h);
        EXPECT_EQ(MemNewHandle(&h, c.size, c.clear), c.err);
        EXPECT_EQ(MemLastError(), c.err);
        if (c.err != noErr) {
            EXPECT_EQ(h, nullptr);
            continue;
        }
        // Starts at 1 so that the case of size 0 shows the call storing its result.
        uint32_t size = 1;
        EXPECT_EQ(MemGetHandleSize(h, &size), noErr);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(reinterpret_cast<MasterRecord*>(h)->control, c.size);  // lock count 0
        // Without the request the bytes are unspecified, so nothing is checked about them.
        if (c.clear & 0xFFFF) {
            EXPECT_EQ(std::string(*h, c.size), std::string(c.size, '\0'));
        }
        EXPECT_EQ(MemDisposeHandle(h), noErr);
    }
}

TEST_F(MemHandleSizeTest, MasterRecordLayout) {
    // With the data pointer first, a Handle can be read as a pointer to it: *h and master->data
    // are the same field.
    static_assert(offsetof(MasterRecord, data) == 0);
    Handle h = newHandle("abc");
    auto* master = reinterpret_cast<MasterRecord*>(h);
    EXPECT_EQ(master->data, *h);
    lock(h, 3);
    // Three locks in the top byte and three bytes of data below: (3 << 24) | 3.
    EXPECT_EQ(master->control, 0x03000003u);
    ASSERT_EQ(MemSetHandleSize(h, 0x123456), noErr);  // the size never touches the lock byte
    EXPECT_EQ(master->control, 0x03123456u);
    // The data may have moved to grow, and the master record must follow it. That is why callers
    // fetch *h again after a resize.
    EXPECT_EQ(master->data, *h);
    MemDisposeHandle(h);
}

TEST_F(MemHandleSizeTest, SetHandleSizeKeepsContents) {
    Handle h = newHandle("0123456789");
    lock(h, 1);  // a locked handle may still move to grow
    ASSERT_EQ(MemSetHandleSize(h, 100000), noErr);
    EXPECT_EQ(contents(h).substr(0, 10), "0123456789");
    ASSERT_EQ(MemSetHandleSize(h, 4), noErr);
    EXPECT_EQ(contents(h), "0123");
    // The lock count comes through both the growth and the shrinking.
    EXPECT_EQ(lockCount(h), 1u);

    Ptr before = *h;
    EXPECT_EQ(MemSetHandleSize(h, 0xFFFFFE), memFullErr);  // unchanged on failure
    EXPECT_EQ(MemLastError(), memFullErr);
    EXPECT_EQ(*h, before);
    EXPECT_EQ(contents(h), "0123");
    // The limit is the same as for a new handle: 0xFFFFFD is the last size accepted.
    ASSERT_EQ(MemSetHandleSize(h, 0xFFFFFD), noErr);
    // Only the first four bytes are compared, as those added by the growth have no defined value.
    EXPECT_EQ(std::string(*h, 4), "0123");
    MemDisposeHandle(h);
}

using MemHandleLockTest = MemoryTest;

// A request is judged by its sign alone: above 0 adds one lock, below 0 takes one away, and 0
// releases all locks of a relocatable handle. The count never drops below 0.
TEST_F(MemHandleLockTest, LockRequests) {
    struct Case {
        const char* name;
        // Applied in order to a fresh handle. For example {1, 1, 1, -32768} counts 1, 2, 3 and
        // then 2.
        std::vector<int16_t> requests;
        uint32_t count;
    };
    const Case cases[] = {
        {"three locks, full unlock", {1, 1, 1, 0}, 0},
        {"lock, unlock twice", {1, -1, -1}, 0},
        {"any positive request locks once", {7, 32767}, 2},
        {"bit 15 unlocks once", {1, 1, 1, -32768}, 2},
        {"unlock at 0", {-1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle h = newHandle("x");
        for (int16_t r : c.requests) EXPECT_EQ(MemSetHandleLock(h, r), noErr);
        EXPECT_EQ(lockCount(h), c.count);
        MemDisposeHandle(h);
    }
}

// The count has only the 8 bits above the size. Without the stop, one more lock on 0xFF000001
// would wrap round to 0x00000001, an unlocked handle.
TEST_F(MemHandleLockTest, LockBeyond255StaysAt255) {
    Handle h = newHandle("x");
    lock(h, 300);
    EXPECT_EQ(lockCount(h), 255u);
    uint32_t size = 0;
    MemGetHandleSize(h, &size);
    EXPECT_EQ(size, 1u);
    MemDisposeHandle(h);
}

// A state is a signed byte, so counts above 127 are reported as 127. Saving and restoring
// therefore does not bring back a count of 200: it ends at 127.
TEST_F(MemHandleLockTest, StatesSavedAndRestored) {
    struct Case {
        int locks;
        int8_t saved;    // what MemGetHandleState reports
        // Taken as a signed low byte: 0x104 gives 4, and 0xFF gives -1.
        int32_t state;   // what is then restored
        uint32_t count;  // lock count afterwards
    };
    const Case cases[] = {
        {0, 0, 3, 3},     {5, 5, 2, 2},     {5, 5, 5, 5},
        {127, 127, 0, 0}, {200, 127, 0, 0}, {200, 127, 127, 127},
        {255, 127, 0, 0}, {2, 2, 0x104, 4},  // only the low byte counts
        {4, 4, 0xFF, 0},                     // a negative state unlocks down to 0 and stops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locks << " locks, state " << c.state);
        Handle h = newHandle("x");
        lock(h, c.locks);
        int8_t saved = -1;
        EXPECT_EQ(MemGetHandleState(h, &saved), noErr);
        EXPECT_EQ(saved, c.saved);
        MemSetHandleState(h, c.state);
        EXPECT_EQ(lockCount(h), c.count);
        MemDisposeHandle(h);
    }
}

// Moving a handle high fixes its data and adds one lock. While it is fixed, *h is also known to
// the Ptr calls, which is how the tests tell a fixed handle from a relocatable one.
TEST_F(MemHandleLockTest, MoveHandleHighThenFullUnlock) {
    Handle h = newHandle("fixed data");
    EXPECT_EQ(MemMoveHandleHigh(h), noErr);
    EXPECT_EQ(lockCount(h), 1u);
    uint32_t size = 0;
    EXPECT_EQ(MemGetPtrSize(*h, &size), noErr);
    EXPECT_EQ(size, 10u);

    // Single locks and unlocks and a second move leave a fixed handle alone.
    MemSetHandleLock(h, 1);
    MemSetHandleLock(h, -1);
    MemMoveHandleHigh(h);
    EXPECT_EQ(lockCount(h), 1u);
    EXPECT_EQ(MemDisposePtr(*h), memWZErr);  // its handle owns the data

    EXPECT_EQ(MemSetHandleLock(h, 0), noErr);
    EXPECT_EQ(lockCount(h), 0u);
    EXPECT_EQ(MemGetPtrSize(*h, &size), memWZErr);  // relocatable again
    EXPECT_EQ(contents(h), "fixed data");
    // A megabyte cannot fit the old ten-byte block, so success here means that the data was free
    // to move. FixedHandleResizesInPlaceOnly sees the same request fail while the handle is fixed.
    ASSERT_EQ(MemSetHandleSize(h, 1 << 20), noErr);  // and free to move
    EXPECT_EQ(std::string(*h, 10), "fixed data");
    MemDisposeHandle(h);
}

// A full unlock clears a relocatable handle's locks at once but takes only one from a fixed
// handle. Two locks and the move make 3, so it needs three unlocks, and only the last makes the
// data relocatable.
TEST_F(MemHandleLockTest, FixedHandleReleasedOneCountPerFullUnlock) {
    Handle h = newHandle("abc");
    lock(h, 2);
    MemMoveHandleHigh(h);
    EXPECT_EQ(lockCount(h), 3u);
    uint32_t size = 0;
    for (uint32_t left : {2u, 1u}) {
        MemSetHandleLock(h, 0);
        EXPECT_EQ(lockCount(h), left);
        EXPECT_EQ(MemGetPtrSize(*h, &size), noErr);  // still fixed
    }
    MemSetHandleState(h, 7);  // steps cannot move a fixed handle's count
    EXPECT_EQ(lockCount(h), 1u);
    MemSetHandleLock(h, 0);
    EXPECT_EQ(lockCount(h), 0u);
    EXPECT_EQ(MemGetPtrSize(*h, &size), memWZErr);
    MemDisposeHandle(h);
}

TEST_F(MemHandleLockTest, FixedHandleResizesInPlaceOnly) {
    Handle h = newHandle("0123456789");
    MemMoveHandleHigh(h);
    Ptr data = *h;
    ASSERT_EQ(MemSetHandleSize(h, 3), noErr);
    EXPECT_EQ(*h, data);
    uint32_t size = 0;
    MemGetPtrSize(*h, &size);
    EXPECT_EQ(size, 3u);
    // Fixed data cannot move, so a size beyond its block is refused, and the address and the three
    // bytes stay as they were.
    EXPECT_EQ(MemSetHandleSize(h, 1 << 20), memFullErr);
    EXPECT_EQ(*h, data);
    EXPECT_EQ(contents(h), "012");

    // A size set through the Ptr call is what the release keeps.
    ASSERT_EQ(MemSetPtrSize(*h, 8), noErr);
    EXPECT_EQ(MemSetPtrSize(*h, 0xFFFFFE), memFullErr);
    MemSetHandleLock(h, 0);
    // The refused size has not replaced the 8 set before it. Bytes 3 to 7 are back as well, since
    // shrinking to 3 in place left them untouched in the original ten-byte block.
    EXPECT_EQ(contents(h), "01234567");
    EXPECT_EQ(lockCount(h), 0u);
    MemDisposeHandle(h);

    Handle stillFixed = newHandle("x");  // disposing of a fixed handle frees its data
    MemMoveHandleHigh(stillFixed);
    EXPECT_EQ(MemDisposeHandle(stillFixed), noErr);
}

}  // namespace
}  // namespace qxtest
