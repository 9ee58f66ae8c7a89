// Value-list readers over custom values: lines walked both ways, the
// special items after them, and definitions that cannot be read.
#include "app/records/value_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/records/named_objects.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"
#include "app_fixture.h"

namespace {

using Name = std::array<uint8_t, objects::kNameRoom>;

// The fixture builds its document record by hand over one new file slot, without opening a
// document, so the list code finds a working file but no open document behind it. Store writes a
// list into that file and returns its key, which the tests pass to the readers.
class ValueListTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("V.QZ3");
        slots::Slot slot = slots::kNoSlot;
        NewSlot(&slot);
        ASSERT_TRUE(CreateFileSlot(slot, &doc_.spec, &doc_.openInfo));
        // One slot serves as all five files of the document, which is why TearDown closes it once,
        // through workingFile.
        doc_.workingFile = doc_.databaseFile = doc_.scratchFile = doc_.perUserFile =
            doc_.writableFile = slot;
    }
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    // A kind-5 object with the two flavours.
    Name Store(std::vector<uint8_t> definition, const std::string& values) {
        // The definition goes in as the first flavour and the lines of the list as the second.
        // Both are stored as given, so a test can save definitions of a wrong size.
        FlavorList list;
        ClearFlavorList(&list);
        for (const auto& [type, data] :
             {std::pair<uint32_t, std::vector<uint8_t>>{0x56444546, definition},
              {0x4C495354, std::vector<uint8_t>(values.begin(), values.end())}}) {
            Handle h = NewHandle(uint32_t(data.size()));
            // An empty vector's data() may be null, which memcpy must not be given even for zero
            // bytes.
            if (!data.empty()) std::memcpy(*h, data.data(), data.size());
            AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        }
        PrepareFlavorList(&list);
        // SaveNamedObject gets a pointer to list that it may write through. The copy keeps the
        // prepared handles as they were, so the disposal below does not depend on what the save
        // leaves in list.
        FlavorList memory = list;
        Name name{};
        // The name goes in empty and comes back as the key of the saved object.
        SaveNamedObject(&doc_, objects::kValueList, name.data(), &list, true, true);
        DisposeFlavorList(&memory);
        return name;
    }
    // Strings here carry their length in byte 0: {3, 'a', 'b', 'c'} gives "abc", and a length of 0
    // gives an empty string.
    static std::string Text(const uint8_t* p) { return std::string(p + 1, p + 1 + p[0]); }

    DocumentRecord doc_;
};

TEST_F(ValueListTest, DefinitionsReadAsStored) {
    uint8_t word[2] = {0x12, 0x34};
    // The call changes the two bytes as well as returning a value, so the second call starts from
    // swapped bytes. It must give the original pair read low byte first, 0x3412, and the first
    // call must not.
    const uint16_t once = SwapShortInPlace(word);
    EXPECT_EQ(SwapShortInPlace(word), uint16_t(0x12 | 0x34 << 8)) << "twice: the word back";
    EXPECT_NE(once, uint16_t(0x12 | 0x34 << 8));

    // Builds a definition of zeros with single bytes set. The offsets are not checked, so they
    // must lie below the size.
    const auto stored = [](std::initializer_list<std::pair<size_t, uint8_t>> bytes,
                           size_t size = 40) {
        std::vector<uint8_t> d(size);
        for (const auto& [at, b] : bytes) d[at] = b;
        return d;
    };
    struct Case {
        std::vector<uint8_t> definition;
        bool readable;
        uint16_t flags;
    };
    // The flags are stored high byte first: byte 1 = 3 gives 3, while byte 0 = 1 gives 0x0100.
    // Only a size of exactly 40 can be read; 39 and 41 lie on either side of it. The field lengths
    // 15 and 16 test their limit the same way.
    const Case cases[] = {
        {stored({{1, 3}, {kValuesFieldAt, 3}, {kValuesFieldAt + 3, 7}}), true, 3},
        {stored({{0, 1}, {1, 0}}), true, 0x0100},
        {stored({}, 39), false, 0},
        {stored({}, 41), false, 0},
        // Length bytes past their room (15 for a field, 5 for a source key).
        {stored({{kValuesFieldAt, 15}}), true, 0},
        {stored({{kValuesFieldAt, 16}}), false, 0},
        {stored({{kSecondFieldAt, 200}}), false, 0},
        {stored({{kSourceFileAt, 6}}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.definition));
        const Name name = Store(c.definition, "x\r");
        std::array<uint8_t, 40> out;
        // A pattern that none of the definitions contains, so that a failed read that wrote even
        // one byte would show.
        out.fill(0xAA);
        EXPECT_EQ(ReadValueListDefinition(&doc_, name.data(), out.data(), true), c.readable);
        if (c.readable) {
            // The two flag bytes are checked by value through ValueListFlags; the bytes from 2 on
            // must match the stored ones exactly.
            EXPECT_EQ(ValueListFlags(out.data()), c.flags);
            EXPECT_TRUE(std::equal(out.begin() + 2, out.end(), c.definition.begin() + 2));
            // Bit 0 of the flags alone decides: 3 means a field's values, while 0x0100 and 0 do
            // not.
            EXPECT_EQ(ValueListIdUsesField(&doc_, name.data()), (c.flags & 1) != 0);
        } else {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xAA; }))
                << "untouched";
            EXPECT_FALSE(ValueListIdUsesField(&doc_, name.data()));
            ValueListReader* reader = nullptr;
            EXPECT_EQ(OpenValueList(&doc_, &doc_, name.data(), &reader, nullptr, 0, 0),
                      kValueListMissing);
        }
        Handle values = nullptr;
        // The values are read independently of the definition, so the text comes back even for the
        // cases whose definition was refused.
        ASSERT_TRUE(ReadValueListValues(&doc_, name.data(), &values, false));
        EXPECT_EQ(std::string(*values, GetHandleSize(values)), "x\r");
        DisposeHandle(values);
    }
    // The first key has two bytes, 1 and 99, and names no stored list; the second has length 0.
    // Both must fail in the same way.
    const uint8_t absent[] = {2, 1, 99}, empty[] = {0};
    for (const uint8_t* key : {absent, empty}) {
        std::array<uint8_t, 40> out{};
        EXPECT_FALSE(ReadValueListDefinition(&doc_, key, out.data(), false));
        // The variable starts with a live handle so that the check can tell whether a failed read
        // sets it to null. The second variable keeps that handle for disposal, since the first no
        // longer holds it.
        Handle values = NewHandle(1);
        Handle kept = values;
        EXPECT_FALSE(ReadValueListValues(&doc_, key, &values, false));
        EXPECT_EQ(values, nullptr);
        DisposeHandle(kept);
    }
}

TEST_F(ValueListTest, ValuesInTheTargetsStoredOrInUseFormats) {
    // The target stores its values with a decimal comma but uses the
    // system's formats; the list's own file uses the system's.
    DocumentRecord target = doc_;
    // The copy shares the slots of doc_, so the two documents differ only in their formats.
    target.format = SystemFormat();
    target.format.decimalSeparator = ',';
    target.format.thousandsSeparator = '.';
    doc_.format = SystemFormat();
    // Passing a number field makes the reader convert "1.5" as a number; the other tests pass null
    // and get the lines unchanged.
    FieldRefRecord number{};
    number.summary.type = kFieldNumber;
    const Name name = Store(std::vector<uint8_t>(40), "1.5");
    struct Case {
        uint8_t valueFormats;
        std::string value;
    };
    // With 0 the value follows the target's stored format, although the target does not use it
    // yet, and becomes "1,5". With 1 it follows the formats in use and stays "1.5". The display
    // text follows the formats in use both times.
    for (const Case& c : {Case{0, "1,5"}, Case{1, "1.5"}}) {
        ValueListReader* reader = nullptr;
        ASSERT_EQ(
            OpenValueList(&doc_, &target, name.data(), &reader, &number, 0, 0, c.valueFormats), 0);
        EXPECT_FALSE(ValueListUsesField(reader));
        EXPECT_FALSE(ValueListOrderedBySecondField(reader));
        uint8_t value[256], display[256];
        ASSERT_TRUE(StepValueListReader(reader, 1, value, nullptr, display, nullptr, nullptr));
        EXPECT_EQ(Text(value), c.value) << int(c.valueFormats);
        EXPECT_EQ(Text(display), "1.5") << "shown in the formats in use";
        CloseValueList(reader);
    }
    // Once the target uses its own formats, both are its.
    target.useOwnFormats = 1;
    ValueListReader* reader = nullptr;
    // The same arguments gave "1.5" in the second case above; only useOwnFormats has changed.
    ASSERT_EQ(OpenValueList(&doc_, &target, name.data(), &reader, &number, 0, 0, 1), 0);
    uint8_t value[256], display[256];
    ASSERT_TRUE(StepValueListReader(reader, 1, value, nullptr, display, nullptr, nullptr));
    EXPECT_EQ(Text(value), "1,5");
    EXPECT_EQ(Text(display), "1,5");
    CloseValueList(reader);
}

TEST_F(ValueListTest, CustomValuesWalkedBothWays) {
    // Four items: the empty line between two returns counts as one, but the return after "Large"
    // ends that item and does not begin a fifth.
    const Name name = Store(std::vector<uint8_t>(40), "Small\rMedium\r\rLarge\r");
    ValueListReader* reader = nullptr;
    ASSERT_EQ(OpenValueList(&doc_, &doc_, name.data(), &reader, nullptr, 0, 0), 0);
    // The list opened last is kept until the start-up's reset.
    EXPECT_TRUE(SameKey(RecordState().lastValueList.data(), name.data()));
    ResetLastValueList();
    EXPECT_EQ(RecordState().lastValueList[0], 0);
    std::vector<std::string> forward;
    uint8_t item[256];
    while (CollectValueListItems(reader, 1, item)) forward.push_back(Text(item));
    EXPECT_EQ(forward, (std::vector<std::string>{"Small", "Medium", "", "Large"}));
    std::vector<std::string> backward;
    // The step that ended the forward walk left the reader past the last item, so the first step
    // back gives "Large" and not the item before it.
    while (StepValueListReader(reader, -1, item, nullptr, nullptr, nullptr, nullptr))
        backward.push_back(Text(item));
    EXPECT_EQ(backward, (std::vector<std::string>{"Large", "", "Medium", "Small"}));
    ResetValueListReader(reader);
    // After a reset the reader stands before the first item, so a step of 2 reaches the second.
    ASSERT_TRUE(StepValueListReader(reader, 2, item, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(Text(item), "Medium");
    ASSERT_TRUE(StepValueListReader(reader, 0, item, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(Text(item), "Medium") << "the current item again";
    // From item 2 of 4, a step of 3 would need a fifth item.
    EXPECT_FALSE(StepValueListReader(reader, 3, item, nullptr, nullptr, nullptr, nullptr));
    CloseValueList(reader);
}

// Walks from the reader's position by step until it fails: each item as
// its text, with "[O]" or "[E]" and the sort key's last byte for the
// special items.
std::vector<std::string> Walk(ValueListReader* reader, int32_t step) {
    std::vector<std::string> items;
    // The flags start at 9 so that a walk whose very first step fails still shows that the step
    // cleared them.
    uint8_t value[256], key[256], display[256], other = 9, edit = 9;
    while (StepValueListReader(reader, step, value, key, display, &other, &edit)) {
        std::string item(value + 1, value + 1 + value[0]);
        EXPECT_EQ(item, std::string(display + 1, display + 1 + display[0]));
        if (other || edit) {
            // The sort key of a special item is two bytes, 0xFF and then 254 for "Other..." or 255
            // for "Edit...". Compared byte by byte, that keeps the two in the order in which they
            // are walked.
            EXPECT_TRUE(key[0] == 2 && key[1] == 0xFF) << item;
            item += other ? "[O" : "[E";
            item += std::to_string(key[2]) + "]";
        }
        EXPECT_FALSE(other && edit);
        items.push_back(item);
    }
    EXPECT_TRUE(other == 0 && edit == 0) << "a failed step clears the flags";
    return items;
}

TEST_F(ValueListTest, SpecialItemsFollowTheValues) {
    const Name name = Store(std::vector<uint8_t>(40), "A\rB");
    using Items = std::vector<std::string>;
    const std::string other = "Other...[O254]", edit = "Edit...[E255]";
    struct Case {
        uint8_t otherEnabled, editEnabled;
        Items forward;        // by 1 from the start
        Items backward;       // by -1 from the end
        Items backwardByTwo;  // by -2 from the end
    };
    // By -2 from the end of four items, the walk starts past item 4 and meets items 3 and 1,
    // "Other..." and "A". With three items it meets only item 2, and with two only item 1.
    const Case cases[] = {
        {1, 1, {"A", "B", other, edit}, {edit, other, "B", "A"}, {other, "A"}},
        {1, 0, {"A", "B", other}, {other, "B", "A"}, {"B"}},
        {0, 1, {"A", "B", edit}, {edit, "B", "A"}, {"B"}},
        {0, 0, {"A", "B"}, {"B", "A"}, {"A"}},
    };
    for (const Case& c : cases) {
        ValueListReader* reader = nullptr;
        ASSERT_EQ(OpenValueList(&doc_, &doc_, name.data(), &reader, nullptr, c.otherEnabled,
                                c.editEnabled),
                  0);
        // The order of these walks matters, because each starts where the failed step of the one
        // before left the reader: past the last item, or before the first.
        EXPECT_EQ(Walk(reader, 1), c.forward);
        EXPECT_EQ(Walk(reader, -1), c.backward) << "after running off the end";
        EXPECT_TRUE(Walk(reader, -1).empty()) << "off the start, no way round to the end";
        EXPECT_EQ(Walk(reader, 1), c.forward) << "from before the first value";
        SeekValueListReaderToEnd(reader);
        EXPECT_EQ(Walk(reader, -1), c.backward);
        // Needed because the walk before ended in front of the first item, where a step of -2
        // would fail at once.
        SeekValueListReaderToEnd(reader);
        EXPECT_EQ(Walk(reader, -2), c.backwardByTwo);
        CloseValueList(reader);
    }

    // From one special item to the other and back, and the current one again.
    ValueListReader* reader = nullptr;
    ASSERT_EQ(OpenValueList(&doc_, &doc_, name.data(), &reader, nullptr, 1, 1), 0);
    uint8_t item[256], isOther = 0, isEdit = 0;
    // Item 3 of "A", "B", "Other...", "Edit...", counted from before the first.
    ASSERT_TRUE(StepValueListReader(reader, 3, item, nullptr, nullptr, &isOther, &isEdit));
    EXPECT_TRUE(isOther);
    ASSERT_TRUE(StepValueListReader(reader, 0, item, nullptr, nullptr, &isOther, &isEdit));
    EXPECT_TRUE(isOther) << "the current special item again";
    ASSERT_TRUE(StepValueListReader(reader, 1, item, nullptr, nullptr, &isOther, &isEdit));
    EXPECT_TRUE(isEdit);
    // From item 4 back to item 2, over the other special item and into the lines; both flags must
    // drop to 0.
    ASSERT_TRUE(StepValueListReader(reader, -2, item, nullptr, nullptr, &isOther, &isEdit));
    EXPECT_EQ(Text(item), "B");
    EXPECT_FALSE(isOther || isEdit);
    // From item 2 of 4, a step of 4 would ask for item 6.
    EXPECT_FALSE(StepValueListReader(reader, 4, item, nullptr, nullptr, &isOther, &isEdit))
        << "one step too many";
    ResetValueListReader(reader);
    ASSERT_TRUE(StepValueListReader(reader, 1, item, nullptr, nullptr, &isOther, &isEdit));
    EXPECT_EQ(Text(item), "A");
    CloseValueList(reader);
}

TEST_F(ValueListTest, UnreadableDefinitions) {
    struct Case {
        std::vector<uint8_t> definition;
        int16_t error;
    };
    // Flags of 1 with both field keys empty: the definition itself can be read, so the error comes
    // from opening the list.
    std::vector<uint8_t> fromField(40);
    fromField[1] = 1;
    const Case cases[] = {
        {std::vector<uint8_t>(39), kValueListMissing},
        {std::vector<uint8_t>(41), kValueListMissing},
        // A field's values in a file that is no open document: no index of
        // the field can be built there.
        {fromField, kValueListNoSource},
    };
    for (const Case& c : cases) {
        const Name name = Store(c.definition, "x");
        ValueListReader* reader = nullptr;
        // Each failure shows in three places: the returned error, a reader left null, and the last
        // error kept in the record state.
        EXPECT_EQ(OpenValueList(&doc_, &doc_, name.data(), &reader, nullptr, 0, 0), c.error);
        EXPECT_EQ(reader, nullptr);
        EXPECT_EQ(RecordState().lastValueListError, c.error);
    }
    const uint8_t absent[] = {2, 1, 99};
    ValueListReader* reader = nullptr;
    EXPECT_EQ(OpenValueList(&doc_, &doc_, absent, &reader, nullptr, 0, 0), kValueListMissing);
}

}  // namespace
