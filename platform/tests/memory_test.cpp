/*
 * Checks the Win32 global and local memory functions by their visible effects: returned handles,
 * sizes, flags, lock counts, last-error values and block contents. Each test follows handles
 * through allocation, locking, resizing or discarding, and release. The expectations rest on one
 * distinction: a fixed block's handle is its address, while a moveable block has a separate handle
 * that must be locked to reach its bytes. Calls depend on the lock count left by earlier ones, so
 * their order within a test matters.
 */
#include "win/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/errors.h"

namespace {

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST(GlobalMemory, AllocLockUnlockFree) {
    struct Case {
        UINT flags;
        bool moveable;
        bool zeroed;
    } cases[] = {
        {GMEM_FIXED, false, false},
        {GPTR, false, true},
        {GMEM_MOVEABLE, true, false},
        {GHND, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        HGLOBAL h = GlobalAlloc(c.flags, 100);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GlobalSize(h), 100u);
        auto* p = static_cast<char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p == h, !c.moveable);  // a fixed block's handle is its pointer
        if (c.zeroed) {
            EXPECT_TRUE(AllZero(p, 100));
        }
        std::memset(p, 'x', 100);
        EXPECT_EQ(GlobalHandle(p), h);
        // Only moveable blocks count locks, so a locked fixed block still reports 0.
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, c.moveable ? 1u : 0u);

        EXPECT_EQ(GlobalLock(h), p);
        if (c.moveable) {
            // Two locks are held here. The first unlock leaves 1 and returns TRUE, the second
            // reaches 0 and returns FALSE with NO_ERROR, and the third returns FALSE with
            // ERROR_NOT_LOCKED. The last error is set to another value beforehand so that NO_ERROR
            // must come from the call itself.
            EXPECT_TRUE(GlobalUnlock(h));  // still locked once
            SetLastError(ERROR_INVALID_DATA);
            EXPECT_FALSE(GlobalUnlock(h));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
            EXPECT_FALSE(GlobalUnlock(h));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
        } else {
            EXPECT_TRUE(GlobalUnlock(h));
        }
        EXPECT_EQ(GlobalFree(h), nullptr);
        // Gone: every call says so.
        EXPECT_EQ(GlobalFree(h), h);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GlobalSize(h), 0u);
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
    }
}

TEST(GlobalMemory, ResizeThatMustStayInPlaceFailsWhenItCannot) {
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 100);
    HGLOBAL locked = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(locked, nullptr);
    auto* lp = static_cast<char*>(GlobalLock(locked));
    std::memset(fixed, 'f', 100);
    std::memset(lp, 'm', 100);

    for (HGLOBAL h : {fixed, locked}) {
        SCOPED_TRACE(h == fixed ? "fixed" : "locked");
        void* p = h == fixed ? fixed : lp;
        SetLastError(0);
        // Flags of 0 give no leave to move a fixed or locked block, so growing from 100 bytes to 1
        // MiB fails and leaves the block as it was.
        EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(GlobalSize(h), 100u);
        // Shrinking, and growing back into the room it had, stays in place.
        EXPECT_EQ(GlobalReAlloc(h, 10, 0), h);
        EXPECT_EQ(GlobalSize(h), 10u);
        // Growing from 10 back to 100 bytes clears only the 90 regained ones: byte 9 keeps its
        // letter, and bytes 10 to 99 lose theirs.
        EXPECT_EQ(GlobalReAlloc(h, 100, GMEM_ZEROINIT), h);
        // For the moveable block this raises the count to 2, so the unlock below brings it back to
        // 1 and the block stays locked for the steps after the loop.
        EXPECT_EQ(GlobalLock(h), p);
        GlobalUnlock(h);
        EXPECT_EQ(static_cast<char*>(p)[9], h == fixed ? 'f' : 'm');
        EXPECT_TRUE(AllZero(static_cast<char*>(p) + 10, 90));
    }

    // Allowed to move, both grow and keep their contents and lock count.
    HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // Moving a fixed block changes its handle too, so only the returned one may be used from here
    // on.
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GlobalSize(moved), 1u << 20);
    EXPECT_EQ(static_cast<char*>(moved)[0], 'f');
    EXPECT_TRUE(AllZero(static_cast<char*>(moved) + 100, (1 << 20) - 100));
    EXPECT_NE(moved, fixed);
    EXPECT_EQ(GlobalSize(fixed), 0u);  // the old address names nothing now

    EXPECT_EQ(GlobalReAlloc(locked, 1 << 20, GMEM_MOVEABLE), locked);
    EXPECT_EQ(GlobalFlags(locked) & GMEM_LOCKCOUNT, 1u);
    // The handle outlives the move but the address may not, so the pointer is fetched again
    // instead of reusing lp.
    auto* np = static_cast<char*>(GlobalLock(locked));
    EXPECT_EQ(np[9], 'm');
    GlobalUnlock(locked);
    // The second unlock releases the lock taken at the start of the test. With the count at 0, the
    // next resize may move the block even with flags of 0.
    GlobalUnlock(locked);

    // Unlocked, a moveable block may move without being asked.
    EXPECT_EQ(GlobalReAlloc(locked, 1 << 21, 0), locked);
    EXPECT_EQ(static_cast<char*>(GlobalLock(locked))[0], 'm');
    GlobalUnlock(locked);

    EXPECT_EQ(GlobalFree(moved), nullptr);
    EXPECT_EQ(GlobalFree(locked), nullptr);
}

TEST(GlobalMemory, DiscardedBlocksKeepTheirHandle) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 0);  // starts discarded
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDABLE | GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));

    // Giving the block a size again ends the discarded state, while the discardable flag stays.
    EXPECT_EQ(GlobalReAlloc(h, 8, GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDABLE);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 8));
    EXPECT_EQ(GlobalDiscard(h), nullptr);  // locked: refused
    GlobalUnlock(h);
    EXPECT_EQ(GlobalDiscard(h), h);
    // Discarding drops the contents but not the handle, so the size is 0 and the old address no
    // longer leads back to the handle.
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalHandle(p), nullptr);
    // GMEM_MODIFY changes attributes and ignores the size, so this 0 does not resize anything.
    // Leaving out GMEM_DISCARDABLE is what removes that flag.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY), h);  // discardable no more
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDED);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, OversizedRequestsFail) {
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_T(0x80000000)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    // This is the largest SIZE_T, so adding even a small overhead or rounding it up would wrap to
    // a tiny size. The failed call must leave the 4-byte block intact.
    EXPECT_EQ(GlobalReAlloc(h, ~SIZE_T(0), GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalSize(h), 4u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// Blocks of tens of megabytes are kept when freed and handed out again: what
// a new block gets must still be whole, cleared when asked and its own.
TEST(GlobalMemory, LargeBlocksFreedAndAllocatedAgain) {
    constexpr SIZE_T kBig = SIZE_T(40) << 20;
    struct Case {
        SIZE_T size;
        UINT flags;
    } cases[] = {
        {kBig, GHND},                      // the freed block's size
        {kBig - (SIZE_T(4) << 20), GPTR},  // a little smaller
        {kBig + 4, GMEM_MOVEABLE},         // larger than what was freed
        {kBig - 16, GMEM_FIXED},           // not cleared: only its size matters
    };
    const std::vector<char> zeros(kBig + (SIZE_T(1) << 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        HGLOBAL freed = GlobalAlloc(GMEM_FIXED, kBig);
        ASSERT_NE(freed, nullptr);
        // Fills the block with a nonzero pattern, so that memory reused without clearing shows up
        // in the zero comparisons below.
        std::memset(freed, 0xAB, kBig);
        ASSERT_EQ(GlobalFree(freed), nullptr);

        HGLOBAL h[2] = {GlobalAlloc(c.flags, c.size), GlobalAlloc(c.flags, c.size)};
        ASSERT_NE(h[0], nullptr);
        ASSERT_NE(h[1], nullptr);
        char* p[2] = {static_cast<char*>(GlobalLock(h[0])), static_cast<char*>(GlobalLock(h[1]))};
        // Both blocks are live at once, so the freed memory may serve only one of them.
        EXPECT_NE(p[0], p[1]);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(GlobalSize(h[i]), c.size);
            EXPECT_EQ(GlobalHandle(p[i]), h[i]);
            if (c.flags & GMEM_ZEROINIT) {
                EXPECT_EQ(std::memcmp(p[i], zeros.data(), c.size), 0);
            }
            std::memset(p[i], 'a' + i, c.size);
            GlobalUnlock(h[i]);
        }
        // Grown, a block keeps its bytes and clears the new ones.
        HGLOBAL grown =
            GlobalReAlloc(h[0], kBig + (SIZE_T(1) << 20), GMEM_MOVEABLE | GMEM_ZEROINIT);
        // Growing a fixed block can return a new handle, so h[0] is not used again and the block
        // is freed through grown.
        ASSERT_NE(grown, nullptr);
        auto* g = static_cast<char*>(GlobalLock(grown));
        EXPECT_EQ(g[0], 'a');
        EXPECT_EQ(g[c.size - 1], 'a');
        // The cleared tail runs from the old size to 41 MiB: 5 MiB for the case that began at 36
        // MiB.
        EXPECT_EQ(std::memcmp(g + c.size, zeros.data(), kBig + (SIZE_T(1) << 20) - c.size), 0);
        GlobalUnlock(grown);
        // The second block still holds its own letter, so growing the first did not write over its
        // start.
        EXPECT_EQ(p[1][0], 'b');
        EXPECT_EQ(GlobalFree(grown), nullptr);
        EXPECT_EQ(GlobalFree(h[1]), nullptr);
    }
}

TEST(LocalMemory, SharesTheHeapWithItsOwnFlags) {
    HLOCAL h = LocalAlloc(LHND | LMEM_DISCARDABLE, 16);
    ASSERT_NE(h, nullptr);
    void* p = LocalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, h);
    EXPECT_TRUE(AllZero(p, 16));
    // The low bits hold the lock count, here 1, combined with the discardable flag. The global
    // call reports the same count with its own flag value.
    EXPECT_EQ(LocalFlags(h), LMEM_DISCARDABLE | 1u);
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDABLE | 1u);
    EXPECT_EQ(LocalHandle(p), h);
    // FALSE means the count reached 0 here, not that the unlock failed.
    EXPECT_FALSE(LocalUnlock(h));
    EXPECT_EQ(LocalReAlloc(h, 32, LMEM_ZEROINIT), h);
    EXPECT_EQ(LocalSize(h), 32u);
    EXPECT_EQ(LocalFree(h), nullptr);
    EXPECT_EQ(LocalFlags(h), LMEM_INVALID_HANDLE);

    HLOCAL f = LocalAlloc(LPTR, 0);  // a fixed block of nothing is still a block
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LocalLock(f), f);
    EXPECT_EQ(LocalSize(f), 0u);
    // Freeing a local block through the global function works because both families share one
    // heap.
    EXPECT_EQ(GlobalFree(f), nullptr);
}

}  // namespace
