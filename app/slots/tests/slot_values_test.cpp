// Values, keys and levels through a local slot and through a guest slot on
// the same file (the guest's requests carried out by this copy's host side).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/slots/long_value_slots.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "slot_test_support.h"

namespace {

using namespace slottest;
using slots::SlotKind;

class SlotValuesTest : public LocalOrGuestTest {
  protected:
    int SlotsInUse() const {
        int n = 0;
        for (int s = slots::kFirstSlot; s <= slots::kLastSlot; ++s)
            n += SlotEntry(Slot(s)).kind != SlotKind::kFree;
        return n;
    }
};

const KeyPath kA{"a"};
const KeyPath kB{"b"};
const KeyPath kC{"c"};

TEST_P(SlotValuesTest, PlainAndSizedValues) {
    SlotPut(slot_, kA.data(), PStr("abc").data());
    std::array<uint8_t, 256> plain{};
    ASSERT_TRUE(SlotGet(slot_, kA.data(), plain.data()));
    EXPECT_EQ(std::string(plain.begin() + 1, plain.begin() + 1 + plain[0]), "abc");

    // Values of 256 bytes and more are read only with the sized calls.
    const auto long300 = Bytes(300, 3);
    ASSERT_TRUE(SlotPutSized(slot_, kB.data(), long300));
    EXPECT_FALSE(SlotGet(slot_, kB.data(), plain.data()));
    std::vector<uint8_t> room(1010);
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(slot_, kB.data(), room, &length));
    EXPECT_EQ(length, 300);
    EXPECT_TRUE(std::equal(long300.begin(), long300.end(), room.begin()));
}

TEST_P(SlotValuesTest, SizedReadsNeverWritePastTheCallersBuffer) {
    ASSERT_TRUE(SlotPutSized(slot_, kA.data(), Bytes(40, 1)));
    ASSERT_TRUE(SlotPutSized(slot_, kB.data(), {}));
    // Heap buffers of the exact size: the sanitizer sees any byte written past.
    auto small = std::make_unique<uint8_t[]>(8);
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(slot_, kA.data(), {small.get(), 8}, &length));
    EXPECT_EQ(length, 40);
    EXPECT_TRUE(std::equal(small.get(), small.get() + 8, Bytes(40, 1).begin()));

    // An empty value copies one byte, when there is room for it.
    auto one = std::make_unique<uint8_t[]>(1);
    ASSERT_TRUE(SlotGetSized(slot_, kB.data(), {one.get(), 1}, &length));
    EXPECT_EQ(length, 0);
    ASSERT_TRUE(SlotGetSized(slot_, kB.data(), {one.get(), 0}, &length));

    ReturnedKey key;
    SlotCheckRootKey(slot_);  // before the first entry
    ASSERT_TRUE(SlotNextSized(slot_, key.data(), {small.get(), 8}, &length));
    EXPECT_EQ(key.text(), "a");
    EXPECT_EQ(length, 40);
}

TEST_P(SlotValuesTest, PutOf989BytesIsRefused) {
    EXPECT_FALSE(SlotPutSized(slot_, kA.data(), Bytes(989, 0)));
    EXPECT_FALSE(SlotKeyExists(slot_, kA.data()));
    EXPECT_TRUE(SlotPutSized(slot_, kA.data(), Bytes(988, 0)));
    EXPECT_TRUE(SlotKeyExists(slot_, kA.data()));
}

// A path built past 255 bytes is refused as a whole, never cut to a shorter
// path that would name another key; later parts do not revive it.
TEST_P(SlotValuesTest, APathBuiltPastItsRoomIsRefusedByEveryCall) {
    std::array<uint8_t, 60> name{};
    name.fill('n');
    const KeyPath part{name};  // one 60-byte key: 61 bytes of path
    KeyPath path;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(path.Add(KeyPathView::At(part.data())).ok());
    KeyPath cut = path;  // 244 bytes: room for one 10-byte key
    ASSERT_TRUE(cut.Add(std::string(10, 't')).ok());
    const KeyPath over{std::string(10, 't'), std::string("tail")};
    EXPECT_FALSE(path.Add(KeyPathView::At(over.data())).ok());
    // A shorter part does not revive it.
    EXPECT_FALSE(path.Add("x").ok());

    SlotPut(slot_, path.data(), PStr("v").data());
    EXPECT_FALSE(SlotKeyExists(slot_, path.data()));
    // Nothing was written under the segments that fitted.
    EXPECT_FALSE(SlotKeyExists(slot_, cut.data()));
    std::array<uint8_t, 256> value{};
    EXPECT_FALSE(SlotGet(slot_, path.data(), value.data()));
}

TEST_P(SlotValuesTest, FixedReadsPadShortValuesAndRefuseLongOnes) {
    ASSERT_TRUE(SlotPutSized(slot_, kA.data(), Bytes(3, 10)));
    ASSERT_TRUE(SlotPutSized(slot_, kB.data(), Bytes(9, 20)));
    std::array<uint8_t, 6> record;
    record.fill(0xEE);
    ASSERT_TRUE(SlotGetFixed(slot_, kA.data(), record));
    EXPECT_EQ(record, (std::array<uint8_t, 6>{10, 17, 24, 0, 0, 0}));
    record.fill(0xEE);
    EXPECT_FALSE(SlotGetFixed(slot_, kB.data(), record));
    EXPECT_EQ(record, (std::array<uint8_t, 6>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    // Next: a longer value is refused without a write, a shorter not padded.
    ReturnedKey key;
    SlotCheckRootKey(slot_);
    auto exact = std::make_unique<uint8_t[]>(6);
    std::fill_n(exact.get(), 6, 0xEE);
    ASSERT_TRUE(SlotNextFixed(slot_, key.data(), {exact.get(), 6}));
    EXPECT_EQ(key.text(), "a");
    EXPECT_EQ(exact[3], 0xEE);
    EXPECT_FALSE(SlotNextFixed(slot_, key.data(), {exact.get(), 6}));
    EXPECT_EQ(exact[0], 10);
}

TEST_P(SlotValuesTest, KeysWalkDeleteAndExist) {
    for (const KeyPath* k : {&kA, &kB, &kC}) SlotPutKey(slot_, k->data());
    ReturnedKey key;
    SlotCheckRootKey(slot_);
    std::string order;
    while (SlotNextKey(slot_, key.data())) order += key.text();
    EXPECT_EQ(order, "abc");
    ASSERT_TRUE(SlotPrevKey(slot_, key.data()));  // the walk stopped on c
    EXPECT_EQ(key.text(), "b");
    EXPECT_TRUE(SlotDeleteFound(slot_, kB.data()));
    EXPECT_FALSE(SlotDeleteFound(slot_, kB.data()));
    EXPECT_FALSE(SlotKeyExists(slot_, kB.data()));
    EXPECT_TRUE(SlotKeyExists(slot_, kC.data()));
    std::array<uint8_t, 256> value{};
    SlotPut(slot_, kC.data(), PStr("x").data());
    ASSERT_TRUE(SlotPrev(slot_, key.data(), value.data()));
    EXPECT_EQ(key.text(), "a");
    EXPECT_EQ(value[0], 0);
}

// A run of steps at once leaves the key and the walk where as many single
// steps would: a sub-level counts as one key, the level's end stops it.
TEST_P(SlotValuesTest, SkippingKeysStopsWhereSingleStepsWould) {
    for (const char* k : {"a", "b", "d", "e"}) SlotPutKey(slot_, KeyPath{k}.data());
    const Slot inner = New();
    SlotCreateLevel(slot_, kC.data(), inner);
    SlotPutKey(inner, kA.data());
    const struct {
        int32_t count, made;
        const char* reached;
        const char* next;  // SlotNextKey after the run ("" none)
    } runs[] = {
        {1, 1, "a", "b"},
        {3, 3, "c", "d"},
        {5, 5, "e", ""},
        {9, 5, "e", ""},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.count);
        SlotCheckRootKey(slot_);
        ReturnedKey key;
        EXPECT_EQ(SlotSkipKeys(slot_, run.count, key.data()), run.made);
        EXPECT_EQ(key.text(), run.reached);
        ReturnedKey next;
        EXPECT_EQ(SlotNextKey(slot_, next.data()), *run.next != 0);
        if (*run.next) {
            EXPECT_EQ(next.text(), run.next);
        }
    }
    ReturnedKey key;
    ASSERT_TRUE(SlotPrevKey(slot_, key.data()));  // the last run stopped on e
    EXPECT_EQ(key.text(), "d");
}

TEST_P(SlotValuesTest, LevelsFoundCreatedAndMissing) {
    const Slot b = New();
    const int before = SlotsInUse();
    EXPECT_FALSE(SlotFindLevel(slot_, kA.data(), b));
    if (GetParam()) {
        // The host made a slot for the request and freed it again.
        EXPECT_EQ(SlotEntry(b).handle, slots::kNoCursor);
        EXPECT_EQ(SlotsInUse(), before);
    }
    SlotCreateLevel(slot_, kA.data(), b);
    SlotPut(b, kB.data(), PStr("inner").data());
    const Slot c = New();
    ASSERT_TRUE(SlotFindLevel(slot_, kA.data(), c));
    std::array<uint8_t, 256> value{};
    ASSERT_TRUE(SlotGet(c, kB.data(), value.data()));
    EXPECT_EQ(value[0], 5);
    EXPECT_TRUE(SlotEqPtr(b, c));
    EXPECT_FALSE(SlotEqPtr(slot_, c));
    const Slot d = New();
    SlotCopyPtr(c, d);
    EXPECT_TRUE(SlotEqPtr(c, d));
    EXPECT_EQ(SlotState().hostBusyCount, 0);
}

TEST_P(SlotValuesTest, MissingLevelEnteredShowsTheDamagedFileAlert) {
    responder.ExpectAlert(8, 1);
    SlotEnterLevel(slot_, kA.data(), New());
    ASSERT_EQ(responder.shown().size(), 1u);
    // A local file is named; a guest's is not.
    EXPECT_EQ(responder.shown()[0].title,
              GetParam() ? "Error in file \"<unknown>\"" : "Error in file \"V.QZ3\"");
}

INSTANTIATE_TEST_SUITE_P(LocalAndGuest, SlotValuesTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Guest" : "Local"; });

}  // namespace
