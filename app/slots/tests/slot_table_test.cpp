// Allocation, freeing and binding of slots, and the local file calls.
#include <gtest/gtest.h>

#include <vector>

#include "app/slots/slots.h"
#include "app_fixture.h"
#include "engine/key_path.h"
#include "plat/control.h"

namespace {

using apptest::AppTest;
using slots::kNoSlot;
using slots::Slot;
using slots::SlotKind;

using SlotTableTest = AppTest;

// Starts at kNoSlot, so a refused NewSlot reads as kNoSlot here; the share test below uses that to
// end its loop.
Slot New() {
    Slot s = kNoSlot;
    NewSlot(&s);
    return s;
}

TEST_F(SlotTableTest, FirstSlotIsLowestAndFreedHighestIsReused) {
    EXPECT_EQ(New(), -127);
    const Slot b = New();
    const Slot c = New();
    EXPECT_EQ(b, -126);
    EXPECT_EQ(c, -125);
    // Freeing b first only leaves a gap, since c above it is still in use.
    SlotFreeId(b);
    SlotFreeId(c);
    // Freeing the highest lowers the highest in use past the free b.
    EXPECT_EQ(HighestSlotInUse(), -127);
    EXPECT_EQ(New(), -126);
}

TEST_F(SlotTableTest, LowestFreeSlotIsTakenWhileSlot127IsInUse) {
    std::vector<Slot> all;
    // Slots run from -127 to 127, which is 255 in all, so this loop takes the last one.
    for (int i = 0; i < 255; ++i) all.push_back(New());
    EXPECT_EQ(all.back(), 127);
    EXPECT_FALSE(HasFreeSlots());
    SlotFreeId(-100);
    SlotFreeId(-50);
    // Two gaps are open and the lower one is taken first, whichever was freed first.
    EXPECT_EQ(New(), -100);
    EXPECT_EQ(New(), -50);
}

TEST_F(SlotTableTest, AllSlotsInUseEndsTheProgramOutsideAGuestsRequest) {
    for (int i = 0; i < 255; ++i) New();
    // The alert has to be expected beforehand: NewSlot shows it and then throws instead of
    // returning.
    responder.ExpectAlert(3001, 1);
    Slot s = 0;
    EXPECT_THROW(NewSlot(&s), apptest::FatalExitEvent);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_NE(responder.shown()[0].text.find("(10010)"), std::string::npos);
}

TEST_F(SlotTableTest, AllSlotsInUseDuringAGuestsRequestAnswersNoSlot) {
    for (int i = 0; i < 255; ++i) New();
    // A nonzero executing connection turns the full table from a fatal exit into an answer of
    // kNoSlot.
    slots::SetExecutingConnection(7);
    // 0 is itself a valid slot number, so the check passes only if NewSlot writes kNoSlot.
    Slot s = 0;
    NewSlot(&s);
    EXPECT_EQ(s, kNoSlot);
}

// One guest connection that asks for slot after slot is held to its share
// (a fifth of the slots the host lends): the next guest still gets slots,
// and the first gets more once it frees some.
TEST_F(SlotTableTest, AGuestConnectionIsHeldToItsShareOfTheSlots) {
    const auto takeAll = [](uint16_t connection) {
        // The connection stays set after the lambda returns, so the test must switch back to 5
        // before it frees and allocates for that guest.
        slots::SetExecutingConnection(connection);
        std::vector<Slot> taken;
        for (Slot s = New(); s != kNoSlot; s = New()) taken.push_back(s);
        return taken;
    };
    const std::vector<Slot> greedy = takeAll(5);
    EXPECT_EQ(greedy.size(), 41u);
    const std::vector<Slot> next = takeAll(6);
    // Both guests together hold 82 of 255 slots, so it is the share that stops each of them and
    // not a full table.
    EXPECT_EQ(next.size(), 41u);
    slots::SetExecutingConnection(5);
    SlotFreeId(greedy.front());
    // One freed slot gives back exactly one: the count returns to 41 and the next request is
    // refused.
    EXPECT_NE(New(), kNoSlot);
    EXPECT_EQ(New(), kNoSlot);
    slots::SetExecutingConnection(0);
    EXPECT_TRUE(HasFreeSlots());
}

TEST_F(SlotTableTest, FreeSlotsOfOwnerFreesEveryOneOfItsSlots) {
    const Slot own = New();
    // A new slot is owned by the connection executing at that moment, so g1 and g2 belong to 5.
    slots::SetExecutingConnection(5);
    const Slot g1 = New();
    const Slot g2 = New();
    slots::SetExecutingConnection(6);
    const Slot other = New();
    slots::SetExecutingConnection(0);
    EXPECT_EQ(SlotEntry(g1).owner, 5);
    FreeSlotsOfOwner(5);
    EXPECT_EQ(SlotEntry(g1).kind, SlotKind::kFree);
    EXPECT_EQ(SlotEntry(g2).kind, SlotKind::kFree);
    EXPECT_EQ(SlotEntry(own).kind, SlotKind::kAllocated);
    EXPECT_EQ(SlotEntry(other).kind, SlotKind::kAllocated);
    EXPECT_TRUE(HasFreeSlots());
}

TEST_F(SlotTableTest, OpenCreateCloseAndFileQueries) {
    FileSpec spec = Spec("A.QZ3");
    FileRecord file{};
    const Slot s = New();
    // The slot must be allocated first. Creating makes it kOpener, and closing returns it to
    // kAllocated without freeing it, so s can be opened again below.
    ASSERT_TRUE(CreateFileSlot(s, &spec, &file));
    EXPECT_EQ(SlotEntry(s).kind, SlotKind::kOpener);
    EXPECT_EQ(SlotFileSpec(s), &spec);
    EXPECT_NE(SlotOpenNumber(s), 0u);
    EXPECT_TRUE(SlotVerify(s));
    CloseFileSlot(s);
    EXPECT_EQ(SlotEntry(s).kind, SlotKind::kAllocated);
    EXPECT_EQ(SlotFileSpec(s), nullptr);

    ASSERT_TRUE(OpenFileSlot(s, &spec, &file, 0, 1));
    EXPECT_EQ(SlotEntry(s).readOnly, 1);
    CloseFileSlot(s);

    FileSpec missing = Spec("NONE.QZ3");
    // A failed open leaves the slot allocated and reports its reason only through lastEngineError.
    EXPECT_FALSE(OpenFileSlot(s, &missing, &file, 0, 0));
    EXPECT_EQ(SlotState().lastEngineError, -43);
    EXPECT_EQ(SlotEntry(s).kind, SlotKind::kAllocated);
}

}  // namespace

namespace {

int g_idleCalls = 0;
void CountIdle() {
    ++g_idleCalls;
}

TEST_F(SlotTableTest, SlotCallsYieldToTheNetworkAtMostEvery5Ticks) {
    SetNetworkIdleEntry(CountIdle);
    g_idleCalls = 0;
    const Slot s = New();
    const KeyPath key{"k"};
    // The clock is read at every 32nd call: 64 calls read it twice.
    auto calls = [&] {
        // Wherever the call counter stands at the start, 64 calls in a row pass two multiples of
        // 32.
        for (int i = 0; i < 64; ++i) SlotKeyExists(s, key.data());
    };
    calls();
    EXPECT_EQ(g_idleCalls, 0);
    plat::AdvanceClock(1000);
    calls();
    // 1000 ms are 60 ticks, so the first clock read yields; the second read comes 0 ticks after
    // that yield and does not.
    EXPECT_EQ(g_idleCalls, 1);
    plat::AdvanceClock(50);  // 3 ticks
    calls();
    EXPECT_EQ(g_idleCalls, 1);
    // 50 + 67 = 117 ms, just over 7 ticks at 60 a second, which passes the limit of 5.
    plat::AdvanceClock(67);  // 7 ticks since the last yield
    calls();
    EXPECT_EQ(g_idleCalls, 2);
}

}  // namespace
