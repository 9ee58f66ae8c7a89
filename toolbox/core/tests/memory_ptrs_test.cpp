// Ptrs, and values that are no block of the zone.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "memory_fixture.h"

namespace qxtest {
namespace {

using MemPtrTest = MemoryTest;

TEST_F(MemPtrTest, SizesFollowTheSlackWord) {
    Ptr p = nullptr;
    ASSERT_EQ(MemNewPtr(&p, 10, 64), noErr);
    // The request for clearing, 64 here, must have zeroed all ten bytes.
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0\0\0\0\0\0", 10), 0);
    uint32_t size = 0;
    EXPECT_EQ(MemGetPtrSize(p, &size), noErr);
    EXPECT_EQ(size, 10u);

    // The steps run one after another on the same block, so each starts from the size the one
    // before left: 10, 3, 12, still 12 after the refusal, then 0.
    struct Step {
        uint32_t size;
        OSErr err;
        uint32_t after;
    };
    // 12 is more than the 10 asked for at first, yet it fits, so the block has a little room
    // beyond its size. 100000 does not fit, and a Ptr cannot move to grow, as its address is what
    // the caller holds.
    const Step steps[] = {{3, noErr, 3}, {12, noErr, 12}, {100000, memFullErr, 12}, {0, noErr, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.size);
        EXPECT_EQ(MemSetPtrSize(p, s.size), s.err);
        EXPECT_EQ(MemLastError(), s.err);
        MemGetPtrSize(p, &size);
        EXPECT_EQ(size, s.after);
    }
    EXPECT_EQ(MemDisposePtr(p), noErr);
    // A second disposal is answered with an error, since the address is no longer a block of the
    // zone.
    EXPECT_EQ(MemDisposePtr(p), memWZErr);
}

TEST_F(MemPtrTest, ShrinkFarBelowCapacityAndGrowBack) {
    Ptr p = nullptr;
    ASSERT_EQ(MemNewPtr(&p, 300000, 0), noErr);
    p[0] = 'a';
    uint32_t size = 0;
    // The unused rest is 300000 - 1 = 299999 bytes, above the 65535 that 16 bits can hold, so the
    // size must be kept correctly in another way.
    ASSERT_EQ(MemSetPtrSize(p, 1), noErr);  // slack would not fit 16 bits
    MemGetPtrSize(p, &size);
    EXPECT_EQ(size, 1u);
    ASSERT_EQ(MemSetPtrSize(p, 300000), noErr);  // in place, within the capacity
    MemGetPtrSize(p, &size);
    EXPECT_EQ(size, 300000u);
    // The first byte was inside the block at every size, so it must still be there.
    EXPECT_EQ(p[0], 'a');
    MemDisposePtr(p);
}

// Many blocks disposed of in a scattered order: the registry still knows
// exactly the live ones.
TEST_F(MemPtrTest, RegistryKeepsManyBlocks) {
    constexpr uint32_t kCount = 5000;
    std::vector<Ptr> ptrs(kCount);
    // The sizes run from 0 to 299, so blocks of size 0 are among those that must be told apart by
    // their addresses.
    for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(MemNewPtr(&ptrs[i], i % 300, 0), noErr);
    std::vector<bool> live(kCount, true);
    for (uint32_t i = 0; i < kCount; ++i) {
        uint32_t k = (i * 7919u) % kCount;  // 7919 is prime: a permutation of 0..kCount-1
        // Every third index stays live. The first steps visit 0, 2919 and 838: the first two are
        // multiples of 3 and stay, and 838 is disposed of.
        if (k % 3 != 0) {
            ASSERT_EQ(MemDisposePtr(ptrs[k]), noErr);
            live[k] = false;
        }
    }
    for (uint32_t i = 0; i < kCount; ++i) {
        uint32_t size = 0;
        if (live[i]) {
            ASSERT_EQ(MemGetPtrSize(ptrs[i], &size), noErr) << i;
            EXPECT_EQ(size, i % 300);
            MemDisposePtr(ptrs[i]);
        } else {
            // No block is allocated after the disposals, so no new one can have taken over a
            // disposed address and made it valid again.
            EXPECT_EQ(MemGetPtrSize(ptrs[i], &size), memWZErr) << i;
        }
    }
}

// Every call that takes a block answers -111 for a value that is none of the
// zone's, without reading through it.
TEST_F(MemPtrTest, ForeignValuesAreBadBlocks) {
    // Filled with zeros, so that a write through this address by a call that takes it for a block
    // would show in the check at the end.
    char onStack[64] = {};
    char* heap = static_cast<char*>(std::malloc(64));
    std::memset(heap, 0, 64);
    Handle live = newHandle("live");
    Ptr ptr = nullptr;
    MemNewPtr(&ptr, 8, 0);
    Handle disposed = newHandle("gone");
    Handle fixedHandle = newHandle("fixed");
    MemMoveHandleHigh(fixedHandle);
    // Disposed of only after the last allocation of the test; otherwise a later handle could take
    // over its master record and make the value valid again.
    MemDisposeHandle(disposed);

    struct Case {
        const char* name;
        void* value;
        // These two flags choose the calls to try. A real block is given only to the calls of the
        // other kind: "live" as a Ptr and "ptr" as a handle, since its own calls would succeed and
        // dispose of it.
        bool asHandle;
        bool asPtr;
    };
    const Case cases[] = {
        {"stack address", onStack, true, true},
        {"malloc'd block", heap, true, true},
        {"null", nullptr, true, true},
        {"a Ptr as a handle", ptr, true, false},
        {"a handle as a Ptr", live, false, true},
        {"inside a master record", reinterpret_cast<char*>(live) + 8, true, true},
        {"disposed handle", disposed, true, false},
        {"relocatable handle's data", *live, true, true},
        {"fixed handle's data as a handle", *fixedHandle, true, false},
        {"inside a Ptr", ptr + 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 1 to show that the failing call stores 0 and does not leave the variable as it
        // was.
        uint32_t size = 1;
        if (c.asHandle) {
            auto h = static_cast<Handle>(c.value);
            EXPECT_EQ(MemGetHandleSize(h, &size), memWZErr);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(MemSetHandleSize(h, 4), memWZErr);
            // The result is the same -1 as for no match, so the bad block shows only in the last
            // error.
            EXPECT_EQ(MemMunger(h, 0, nullptr, 0, "x", 1), -1);
            EXPECT_EQ(MemLastError(), memWZErr);
            EXPECT_EQ(MemDisposeHandle(h), memWZErr);
            // Locking and moving high are the exceptions: for a bad handle they report noErr and
            // do nothing.
            EXPECT_EQ(MemSetHandleLock(h, 1), noErr);
            EXPECT_EQ(MemMoveHandleHigh(h), noErr);
            int8_t state = 0;
            MemGetHandleState(h, &state);
            // The state call gives 127 for a bad handle, the same value as for one with 127 or
            // more locks, so it cannot serve as a test of validity.
            EXPECT_EQ(state, 127);
        }
        if (c.asPtr) {
            auto p = static_cast<Ptr>(c.value);
            size = 1;
            EXPECT_EQ(MemGetPtrSize(p, &size), memWZErr);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(MemSetPtrSize(p, 4), memWZErr);
            EXPECT_EQ(MemDisposePtr(p), memWZErr);
        }
    }
    // The refused calls wrote nothing to the foreign memory, and the live handle kept its data
    // although its address, its data and a spot inside its master record were all passed in.
    EXPECT_EQ(std::string(onStack, 64), std::string(64, '\0'));
    EXPECT_EQ(contents(live), "live");
    std::free(heap);
    MemDisposeHandle(live);
    MemDisposePtr(ptr);
    MemDisposeHandle(fixedHandle);
}

}  // namespace
}  // namespace qxtest
