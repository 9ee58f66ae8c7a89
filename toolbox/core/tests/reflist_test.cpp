/*
 * Drives a reference list through its whole life and checks both the indices it hands out and the
 * words stored behind them. The list is one global memory block of 32-bit words: word 0 packs the
 * first free index above the capacity, a used slot holds its value, and a free slot holds the
 * index of the next free one, with 0 ending the chain. Each list test starts from a fresh list
 * made by the fixture and can copy the raw words out to compare them.
 */
#include "toolbox/reflist.h"

#include <gtest/gtest.h>

#include <vector>

#include "qxtest/sandbox.h"
#include "win/atoms.h"
#include "win/memory.h"

namespace {

class RefLists : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        list = GetNewRefList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        GlobalFree(list);
        Sandbox::TearDown();
    }
    // GlobalSize gives bytes, hence the division by 4. The words are copied out under the lock, so
    // the result stays valid when a later add resizes the block.
    std::vector<uint32_t> Slots() {
        const auto* p = static_cast<const uint32_t*>(GlobalLock(list));
        std::vector<uint32_t> out(p, p + GlobalSize(list) / 4);
        GlobalUnlock(list);
        return out;
    }
    int32_t Add(int32_t value) {
        int32_t index = -1;
        EXPECT_EQ(AddToRefList(list, value, &index), noErr);
        return index;
    }
    HGLOBAL list = nullptr;
};

TEST_F(RefLists, NewListChainsItsFreeSlots) {
    const std::vector<uint32_t> slots = Slots();
    ASSERT_EQ(slots.size(), 32u);
    EXPECT_EQ(slots[0], 0x00010020u);  // head 1, capacity 32
    for (uint32_t i = 1; i < 31; ++i) EXPECT_EQ(slots[i], i + 1);
    EXPECT_EQ(slots[31], 0u);
}

TEST_F(RefLists, GrowsBeforeHandingOutTheLastFreeSlot) {
    // Thirty adds leave slot 31 as the last free one in 128 bytes (32 words). The 31st add grows
    // the block to 64 words first, so the chain does not run empty.
    for (int32_t i = 1; i <= 30; ++i) EXPECT_EQ(Add(1000 + i), i);
    EXPECT_EQ(GlobalSize(list), 128u);
    EXPECT_EQ(Add(1031), 31);
    EXPECT_EQ(GlobalSize(list), 256u);
    EXPECT_EQ(Add(1032), 32);
    EXPECT_EQ(Add(1033), 33);
    EXPECT_EQ(Slots()[0], 34u << 16 | 64u);
    for (int32_t i = 1; i <= 33; ++i) {
        int32_t value = 0;
        EXPECT_EQ(GetFromRefList(list, &value, i), noErr);
        EXPECT_EQ(value, 1000 + i);
    }
}

TEST_F(RefLists, FreedIndexIsHandedOutAgain) {
    for (int32_t i = 1; i <= 8; ++i) Add(i * 10);
    EXPECT_EQ(DeleteFromRefList(list, 5), noErr);
    // A freed slot goes to the front of the chain: 5 is reused before 9, the next unused index.
    EXPECT_EQ(Add(-7), 5);
    int32_t value = 0;
    EXPECT_EQ(GetFromRefList(list, &value, 5), noErr);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(Add(90), 9);
}

TEST_F(RefLists, IndexOutsideTheListIsRefused) {
    Add(42);
    const std::vector<uint32_t> before = Slots();
    // Valid indices here are 1 to 31: 0 is the header word and 32 lies just past the block.
    for (int32_t index : {0, -1, 32, 33, 70000}) {
        int32_t value = 123;
        EXPECT_EQ(GetFromRefList(list, &value, index), paramErr) << index;
        EXPECT_EQ(value, 123) << index;
        EXPECT_EQ(DeleteFromRefList(list, index), paramErr) << index;
    }
    EXPECT_EQ(Slots(), before);

    int32_t value = 0, index = 0;
    EXPECT_EQ(AddToRefList(nullptr, 1, &index), nilHandleErr);
    EXPECT_EQ(GetFromRefList(nullptr, &value, 1), nilHandleErr);
    EXPECT_EQ(DeleteFromRefList(nullptr, 1), nilHandleErr);
}

// The 16-bit capacity holds at most 65504 slots; the list stops growing
// there and keeps what it holds.
TEST_F(RefLists, StopsGrowingWhereTheCountEnds) {
    int32_t index = 0;
    int32_t added = 0;
    OSErr err = noErr;
    while ((err = AddToRefList(list, added + 1, &index)) == noErr) ++added;
    EXPECT_EQ(err, memFullErr);
    // Slot 65503 stays free, because handing it out would need a growth that the 16-bit capacity
    // cannot record.
    EXPECT_EQ(added, 65502);
    EXPECT_EQ(Slots()[0] & 0xFFFF, 65504u);
    int32_t value = 0;
    EXPECT_EQ(GetFromRefList(list, &value, 65502), noErr);
    EXPECT_EQ(value, 65502);
}

// Deleting a slot twice damages the free chain; adding then never follows it
// outside the block.
TEST_F(RefLists, DamagedChainIsNotFollowedOutOfTheList) {
    Add(1);
    DeleteFromRefList(list, 1);
    // Slot 1 now links to itself. The first add stores 500 there while the head still names slot
    // 1, the second reads 500 as the next free index, and the third finds 500 beyond the 32 words.
    DeleteFromRefList(list, 1);
    int32_t index = 0;
    EXPECT_EQ(AddToRefList(list, 500, &index), noErr);  // the chain now leads to slot 500
    EXPECT_EQ(AddToRefList(list, 7, &index), noErr);
    EXPECT_EQ(AddToRefList(list, 8, &index), paramErr);
}

TEST_F(RefLists, RefConAtomLivesFromInitToDispose) {
    EXPECT_EQ(GlobalFindAtomA("refCon"), 0);
    ASSERT_EQ(InitRefConList(), noErr);
    EXPECT_NE(GlobalFindAtomA("refCon"), 0);
    DisposeRefList();
    EXPECT_EQ(GlobalFindAtomA("refCon"), 0);
}

}  // namespace
