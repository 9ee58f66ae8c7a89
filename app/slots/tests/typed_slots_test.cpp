// Typed slot calls through a local slot and a guest slot on the same file:
// what the caller holds stays in memory order, what is stored is big-endian.
#include "app/slots/typed_slots.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/slots/long_value_slots.h"
#include "app/slots/typed_long_values.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "recording_alerts.h"
#include "slot_test_support.h"
#include "toolbox/memory.h"

namespace {

using namespace slottest;
using Bytes_ = std::vector<uint8_t>;

// A record of `size` bytes starting with `head`, the rest zero.
Bytes_ Rec(size_t size, std::initializer_list<uint8_t> head) {
    // The head must not be longer than size, because the copy below writes into a vector that does
    // not grow.
    Bytes_ r(size, 0);
    std::copy(head.begin(), head.end(), r.begin());
    return r;
}

// Each test writes through slot_, which is local or a guest's depending on the parameter, and can
// check the result through host_, so both routes must leave the same bytes in the file.
class TypedSlotsTest : public LocalOrGuestTest {
  protected:
    // The stored bytes under a key, read through the host's local slot.
    Bytes_ Stored(const uint8_t* key) {
        // Filled with 0xEE so that bytes the read did not write cannot pass for stored zeros; the
        // vector is then cut to the stored length.
        Bytes_ out(slots::kValueRoom, 0xEE);
        uint16_t length = 0;
        EXPECT_TRUE(SlotGetSized(host_, key, out, &length));
        out.resize(length);
        return out;
    }
};

using PutValue = void (*)(Slot, const uint8_t*, const uint8_t*);
using GetValue = bool (*)(Slot, const uint8_t*, uint8_t*);

// One typed put and get pair with the same record in both byte orders. Both arrays keep the length
// byte in front so they can be compared by eye, though the file does not store that byte.
struct ValueCase {
    const char* name;
    PutValue put;
    GetValue get;
    Bytes_ memory;  // length-prefixed, as the caller holds it
    Bytes_ stored;  // as the file holds it
};

TEST_P(TypedSlotsTest, ValuesRoundTripAndAreStoredBigEndian) {
    // Bytes beside the swapped fields show where a swap must stop: in "prefs" 02 01 becomes 01 02
    // while 04 03 stays. Rectangles also trade the words of each pair: 10, 11, 12, 13 in memory
    // are stored as 11, 10, 13, 12.
    const std::vector<ValueCase> cases = {
        {"long",
         SlotPutLongRecord,
         SlotGetLongRecord,
         {7, 0xAA, 0x78, 0x56, 0x34, 0x12, 1, 2},
         {7, 0xAA, 0x12, 0x34, 0x56, 0x78, 1, 2}},
        {"word value", SlotPutWordValue, SlotGetWordValue, {3, 9, 0x34, 0x12}, {3, 9, 0x12, 0x34}},
        {"word record",
         SlotPutWordRecord,
         SlotGetWordRecord,
         {3, 9, 0xCD, 0xAB},
         {3, 9, 0xAB, 0xCD}},
        {"four words", SlotPutFourWords, SlotGetFourWords,
         Rec(32, {31, 5, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE, 7}),
         Rec(32, {31, 5, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 7})},
        {"prefs", SlotPutPrefsRecord, SlotGetPrefsRecord, Rec(54, {53, 1, 0x02, 0x01, 0x04, 0x03}),
         Rec(54, {53, 1, 0x01, 0x02, 0x04, 0x03})},
        {"access", SlotPutAccessRecord, SlotGetAccessRecord, Rec(68, {67, 1, 0x02, 0x01, 9}),
         Rec(68, {67, 1, 0x01, 0x02, 9})},
        {"words rect",
         SlotPutWordsRectRecord,
         SlotGetWordsRectRecord,
         {15, 0, 2, 1, 4, 3, 6, 5, 0x0A, 0, 0x0B, 0, 0x0C, 0, 0x0D, 0},
         {15, 0, 1, 2, 3, 4, 5, 6, 0, 0x0B, 0, 0x0A, 0, 0x0D, 0, 0x0C}},
        {"rects", SlotPutRectsRecord, SlotGetRectsRecord,
         Rec(36, {35, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0}),
         Rec(36, {35, 0, 0, 0, 0, 2, 0, 1, 0, 4, 0, 3})},
        {"counted", SlotPutCountedRecord, SlotGetCountedRecord,
         Rec(124, {123, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 8, 7, 6, 5}),
         Rec(124,
             {123, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 6, 7, 8})},
    };
    const KeyPath key{"r"};
    // All cases write the same key, so each put must replace the previous value together with its
    // length; "word value" puts 3 bytes over the 7 of "long".
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes_ before = c.memory;
        Bytes_ held = c.memory;
        c.put(slot_, key.data(), held.data());
        // The put has to swap a copy, since the caller goes on using its record in memory order.
        EXPECT_EQ(held, before);
        // The first byte is skipped because the length prefix is not part of the stored value.
        EXPECT_EQ(Stored(key.data()), Bytes_(c.stored.begin() + 1, c.stored.end()));
        std::array<uint8_t, 256> back{};
        ASSERT_TRUE(c.get(slot_, key.data(), back.data()));
        // Here the prefix is compared too: the get has to rebuild it from the stored length.
        EXPECT_EQ(Bytes_(back.begin(), back.begin() + long(before.size())), before);
    }
}

TEST_P(TypedSlotsTest, MissingKeyLeavesTheBufferUntouched) {
    const KeyPath missing{"nothing"};
    std::array<uint8_t, 256> buffer;
    buffer.fill(0xEE);
    const auto before = buffer;
    EXPECT_FALSE(SlotGetFourWords(slot_, missing.data(), buffer.data()));
    EXPECT_EQ(buffer, before);
    FieldDefSummary def{};
    // Nonzero marks, so a call that cleared the summary before finding the key missing would show
    // up.
    def.fieldClass = 7;
    def.repetitions = 9;
    EXPECT_FALSE(SlotGetFieldDef(slot_, missing.data(), &def));
    EXPECT_EQ(def.fieldClass, 7);
    EXPECT_EQ(def.repetitions, 9);
}

TEST_P(TypedSlotsTest, KeysAreSwappedBothWays) {
    // Numbered key {3, 2, number}: the number stored big-endian.
    const uint8_t numbered[] = {3, 2, 0x34, 0x12};
    // The number 0x1234 is 34 12 in memory and 12 34 in the file; the length byte 3 and the byte 2
    // stay in place.
    const uint8_t numberedStored[] = {3, 2, 0x12, 0x34};
    SlotPutNumberedKey(slot_, numbered, PStr("n").data());
    // Checked with the untyped call and the swapped bytes, because a typed check alone would also
    // pass if neither side swapped.
    EXPECT_TRUE(SlotKeyExists(host_, numberedStored));
    EXPECT_TRUE(SlotNumberedKeyExists(slot_, numbered));
    // The key passed in must still be in memory order, as the later calls use it again.
    EXPECT_EQ(numbered[2], 0x34);

    std::array<uint8_t, 256> key{};
    std::array<uint8_t, 256> value{};
    // Puts the walk before the first entry, so the next step returns the only key and not whatever
    // follows the last position.
    SlotCheckRootKey(slot_);
    ASSERT_TRUE(SlotNextNumbered(slot_, key.data(), value.data()));
    EXPECT_EQ(0, std::memcmp(key.data(), numbered, sizeof numbered));

    SlotDeleteNumbered(slot_, numbered);
    EXPECT_FALSE(SlotKeyExists(host_, numberedStored));

    // Key and value both swapped.
    const uint8_t pairValue[] = {7, 0, 0x02, 0x01, 0x04, 0x03, 0, 0};
    // The value's words at offsets 2 and 4 are swapped along with the key. The expected bytes
    // number seven because the length byte is dropped.
    SlotPutNumberedPair(slot_, numbered, pairValue);
    EXPECT_EQ(Stored(numberedStored), (Bytes_{0, 0x01, 0x02, 0x03, 0x04, 0, 0}));

    // A file reference record: flags and the key's number in memory order.
    SlotPutNumberedLong(slot_, numbered, std::array<uint8_t, 8>{7, 0, 4, 3, 2, 1, 'x', 'y'}.data());
    // Filled with 0xEE so the check of byte 300 proves that the call clears the room behind a
    // short value.
    std::array<uint8_t, kFileSpecRecordSize> ref;
    ref.fill(0xEE);
    key = {};
    SlotCheckRootKey(slot_);
    ASSERT_TRUE(GetFileSpecRecord(slot_, key.data(), ref.data()));
    EXPECT_EQ(0, std::memcmp(key.data(), numbered, sizeof numbered));
    // The 32-bit field was swapped on the way in and again on the way out, so it returns as 4, 3,
    // 2, 1, and the text bytes after it never move.
    EXPECT_EQ(Bytes_(ref.begin(), ref.begin() + 8), (Bytes_{7, 0, 4, 3, 2, 1, 'x', 'y'}));
    EXPECT_EQ(ref[300], 0) << "cleared";
}

TEST_P(TypedSlotsTest, SizedRecordsRoundTrip) {
    const KeyPath key{"f"};
    const FieldDefSummary def{1, 2, 3, 4, 5, 6, 0x0102, 0x0304, 0x0506};
    SlotPutFieldDef(slot_, key.data(), def);
    // Six single bytes come first, then three 16-bit fields with the high byte in front: 0x0102 is
    // stored as 1, 2.
    EXPECT_EQ(Stored(key.data()), (Bytes_{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
    FieldDefSummary defBack{};
    ASSERT_TRUE(SlotGetFieldDef(slot_, key.data(), &defBack));
    EXPECT_EQ(defBack.access, 6);
    EXPECT_EQ(defBack.options1, 0x0102);
    EXPECT_EQ(defBack.repetitions, 0x0506);

    // The increment is negative to check the sign as well as the order: -2 is stored as FF FE. The
    // 0xAB is the last of the 18 bytes, so a record cut short would be noticed.
    const AutoEnterRecord entry{.variableKind = 4,
                                .strictType = 3,
                                .increment = -2,
                                .valueList = {2, 'V', 'L'},
                                .rest = {0, 0, 0, 0, 0, 0, 0, 0xAB}};
    SlotPutRecord18(slot_, key.data(), entry);
    EXPECT_EQ(Stored(key.data()),
              Rec(18, {4, 3, 0xFF, 0xFE, 2, 'V', 'L', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB}));
    AutoEnterRecord back;
    ASSERT_TRUE(SlotGetRecord18(slot_, key.data(), &back));
    EXPECT_EQ(back.variableKind, 4);
    EXPECT_EQ(back.strictType, 3);
    EXPECT_EQ(back.increment, -2);
    EXPECT_EQ(back.valueList, entry.valueList);
    EXPECT_EQ(back.rest, entry.rest);

    // A shorter stored value reads with zeros after it; a longer one is no
    // auto-enter record.
    SlotPutSized(slot_, key.data(), Bytes_{5, 2, 0, 7});
    // The stored bytes 0, 7 give the increment 7. The value ends there, so valueList must be
    // zeroed although back still held "VL" from the read before.
    ASSERT_TRUE(SlotGetRecord18(slot_, key.data(), &back));
    EXPECT_EQ(back.increment, 7);
    EXPECT_EQ(back.valueList[0], 0);
    // 19 bytes is one more than the record holds; the read must refuse it before it writes to
    // back.
    SlotPutSized(slot_, key.data(), Bytes_(19, 1));
    EXPECT_FALSE(SlotGetRecord18(slot_, key.data(), &back));
    EXPECT_EQ(back.increment, 7) << "unchanged";
}

INSTANTIATE_TEST_SUITE_P(LocalAndGuest, TypedSlotsTest, ::testing::Bool());

// ---- Long values and copies (local slots) ------------------------------------------------

class LocalCopiesTest : public apptest::AppTest {
  protected:
    // The base SetUp has to run first. a_ must hold the open file before SlotSetPtr gives b_ the
    // same position; a failed assertion here keeps the test body from running.
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("L.QZ3");
        a_ = New();
        ASSERT_TRUE(CreateFileSlot(a_, &spec_, &file_));
        b_ = New();
        SlotSetPtr(a_, b_);
    }
    // Kept as members because an open slot hands out the address of this very FileSpec, so it has
    // to live as long as the slot does.
    FileSpec spec_{};
    FileRecord file_{};
    Slot a_ = slots::kNoSlot;
    Slot b_ = slots::kNoSlot;
};

TEST_F(LocalCopiesTest, LongValueRoundTrip) {
    const KeyPath key{"big"};
    // 3000 bytes is far over the 988 that SlotPutSized accepts, so the value needs the long-value
    // calls.
    const auto data = Bytes(3000, 11);
    Handle h = nullptr;
    ASSERT_EQ(MemNewHandle(&h, uint32_t(data.size()), 0), 0);
    std::memcpy(*h, data.data(), data.size());
    SlotBigPut(a_, key.data(), h, int32_t(data.size()));
    // The put does not take over the handle. Disposing it before the read also shows that the data
    // comes from the file.
    MemDisposeHandle(h);

    Handle got = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(SlotBigGet(a_, key.data(), &got, &length));
    ASSERT_EQ(length, 3000);
    EXPECT_EQ(0, std::memcmp(*got, data.data(), data.size()));
    // The read makes a new block that belongs to the caller.
    MemDisposeHandle(got);

    const KeyPath missing{"none"};
    got = nullptr;
    EXPECT_FALSE(SlotBigGet(a_, missing.data(), &got, &length));
    // A missing key resets length, which still held 3000 from the read above.
    EXPECT_EQ(length, 0);
}

TEST_F(LocalCopiesTest, MakeCopyCopiesLevelsAndDeletesMissingKeys) {
    const KeyPath level{"lvl"};
    const KeyPath copy{"cpy"};
    const KeyPath inner{"x"};
    // This leaves b_ on the new level, so the put that follows lands inside "lvl".
    SlotCreateLevel(a_, level.data(), b_);
    SlotPut(b_, inner.data(), PStr("v").data());

    ASSERT_TRUE(SlotMakeCopyKey(a_, level.data(), a_, copy.data(), true).ok());
    Slot c = New();
    ASSERT_TRUE(SlotFindLevel(a_, copy.data(), c));
    std::array<uint8_t, 256> value{};
    ASSERT_TRUE(SlotGet(c, inner.data(), value.data()));
    EXPECT_EQ(value[1], 'v');

    const KeyPath missing{"gone"};
    // Copying a key that does not exist counts as success and removes the target, here the "cpy"
    // level made above.
    EXPECT_TRUE(SlotMakeCopyKey(a_, missing.data(), a_, copy.data(), true).ok());
    EXPECT_FALSE(SlotKeyExists(a_, copy.data()));
}

TEST_F(LocalCopiesTest, AFailedCopyGivesItsCodeAndOneFileAlert) {
    // Has to exist before the failing copy so that it receives the alert.
    RecordingAlerts alerts;
    const KeyPath level{"lvl"};
    SlotCreateLevel(a_, level.data(), b_);
    SlotPut(b_, KeyPath{"x"}.data(), PStr("v").data());
    // The empty path a refused KeyPath leaves names no target.
    const app::Result result = SlotMakeCopyKey(a_, level.data(), a_, KeyPath{}.data(), false);
    EXPECT_EQ(result.code(), kRecordBadArgument);
    ASSERT_EQ(alerts.fileAlerts.size(), 1u);
    EXPECT_EQ(alerts.fileAlerts[0], SlotFileSpec(a_));
    EXPECT_TRUE(SlotMakeCopyKey(a_, level.data(), a_, KeyPath{"cpy"}.data(), false).ok());
    // Still one: the copy that succeeded raised no alert.
    EXPECT_EQ(alerts.fileAlerts.size(), 1u);
}

TEST_F(LocalCopiesTest, CopyNodeCopiesEverythingBelow) {
    const KeyPath from{"from"};
    const KeyPath to{"to"};
    const KeyPath inner{"k"};
    SlotCreateLevel(a_, from.data(), b_);
    SlotPut(b_, inner.data(), PStr("w").data());
    Slot c = New();
    SlotCreateLevel(a_, to.data(), c);
    Slot x = New();
    ASSERT_TRUE(SlotFindLevel(a_, from.data(), x));
    // The source comes first. x stands on "from" and c on "to", and what lies below "from" appears
    // directly below "to".
    SlotCopyNode(x, c);
    std::array<uint8_t, 256> value{};
    ASSERT_TRUE(SlotGet(c, inner.data(), value.data()));
    EXPECT_EQ(value[1], 'w');
}

}  // namespace

namespace {

TEST_F(LocalCopiesTest, ArraysStayInMemoryOrderAndAreStoredBigEndian) {
    const KeyPath key{"words"};
    Handle h = nullptr;
    ASSERT_EQ(MemNewHandle(&h, 4, 0), 0);
    const uint8_t words[] = {0x34, 0x12, 0x78, 0x56};
    std::memcpy(*h, words, 4);
    SlotBigPutWords(a_, key.data(), h, 4);
    // The put swaps the caller's block in place for the write, so this checks that it was turned
    // back.
    EXPECT_EQ(0, std::memcmp(*h, words, 4));
    Handle raw = nullptr;
    int32_t length = 0;
    // The untyped read does not swap and so shows the order in the file: 34 12 78 56 became 12 34
    // 56 78.
    ASSERT_TRUE(SlotBigGet(a_, key.data(), &raw, &length));
    const uint8_t stored[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(0, std::memcmp(*raw, stored, 4));
    Handle back = nullptr;
    ASSERT_TRUE(SlotBigGetWords(a_, key.data(), &back, &length));
    EXPECT_EQ(0, std::memcmp(*back, words, 4));
    for (Handle x : {h, raw, back}) MemDisposeHandle(x);

    // An entry list shorter than one entry is not found and leaves no handle.
    const KeyPath list{"list"};
    // 10 bytes is half of one 20-byte entry.
    ASSERT_EQ(MemNewHandle(&h, 10, 1), 0);
    SlotBigPut(a_, list.data(), h, 10);
    MemDisposeHandle(h);
    Handle got = nullptr;
    EXPECT_FALSE(SlotBigGetEntryList(a_, list.data(), &got, &length));
    EXPECT_EQ(got, nullptr);
}

}  // namespace

namespace {

TEST_F(LocalCopiesTest, LongWordsRecordsKeepTheirPartsApart) {
    const KeyPath prefix{"lw"};
    Handle body = nullptr;
    ASSERT_EQ(MemNewHandle(&body, 5, 0), 0);
    std::memcpy(*body, "BODY!", 5);
    LongWordsPart part;
    std::memset(part.head, 'h', sizeof part.head);
    part.body = body;
    LongWordsRecord record;
    // As 32 bits the bytes 04 00 00 01 turn into 01 00 00 04; as 16 bits the 02 at offset 12 moves
    // to 13, which is where the stored head is checked.
    record.head[0] = 0x04, record.head[3] = 0x01;  // the 32-bit at 0
    record.head[12] = 0x02;                        // the 16-bit at 12
    record.second = &part;
    SlotPutLongWordsRecord(a_, prefix.data(), record);
    EXPECT_EQ(record.head[0], 0x04) << "the caller's head stays in memory order";
    // The leading 5 counts the bytes after it: a 2-byte segment "lw" and a 1-byte segment holding
    // 3.
    const uint8_t headKey[] = {5, 2, 'l', 'w', 1, 3};  // the prefix, then catalogue key 3
    Handle stored = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(SlotBigGet(a_, headKey, &stored, &length));
    ASSERT_EQ(length, 24);
    const uint8_t bigEndian[] = {0x01, 0, 0, 0x04};
    EXPECT_EQ(0, std::memcmp(*stored, bigEndian, 4));
    EXPECT_EQ((*stored)[13], 0x02);
    MemDisposeHandle(stored);

    LongWordsPart partBack;
    LongWordsRecord back;
    // The caller must supply the place for the second part; with a null pointer the read stops
    // after the head.
    back.second = &partBack;
    ASSERT_TRUE(GetLongWordsRecord(a_, prefix.data(), &back));
    EXPECT_EQ(0, std::memcmp(back.head, record.head, sizeof back.head));
    EXPECT_EQ(0, std::memcmp(partBack.head, part.head, sizeof part.head));
    ASSERT_NE(partBack.body, nullptr);
    EXPECT_EQ(0, std::memcmp(*partBack.body, "BODY!", 5));
    // partBack.body is a new block made by the read, separate from body, so both have to be
    // disposed.
    MemDisposeHandle(partBack.body);
    MemDisposeHandle(body);

    const KeyPath none{"none"};
    EXPECT_FALSE(GetLongWordsRecord(a_, none.data(), &back));
}

}  // namespace
