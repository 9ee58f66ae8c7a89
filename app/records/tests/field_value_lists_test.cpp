// Value lists of a field's values: items in index order, the second field
// beside them, the fallback when it has no index, and the placeholders of
// lists that cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/records/named_objects.h"
#include "app/records/value_lists.h"
#include "app/support/memory_calls.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;
using Items = std::vector<std::string>;

constexpr uint8_t kName = 1, kCode = 2, kNote = 3, kPicture = 4;

class FieldValueListTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("F.QZ3");
        Define(d_, kName, kFieldData, kFieldText, true);
        Define(d_, kCode, kFieldData, kFieldText, true);
        // A field that never gets an index.
        FieldDefSummary note{};
        note.fieldClass = kFieldData;
        note.type = kFieldText;
        note.access = 1;
        note.indexFlags = kFieldNoIndexOnDemand;
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kNote).data(), &note);
        Define(d_, kPicture, kFieldData, kFieldContainer);
        AddRecord(d_, 1, {{kName, "Pear"}, {kCode, "c"}, {kNote, "green"}});
        AddRecord(d_, 2, {{kName, "x\rApple"}, {kCode, "b"}, {kNote, "red"}});
        AddRecord(d_, 3, {{kName, "apple"}, {kCode, "a"}, {kNote, "pale"}});
    }

    // A value list of the field's values, the second field beside them
    // when one is given.
    Key Store(uint8_t values, uint8_t second = 0) {
        std::vector<uint8_t> definition(40);
        definition[1] = uint8_t(kValuesFromField | (second ? kShowSecondField : 0));
        const Key v = FieldKey(values), s = FieldKey(second);
        std::copy(v.begin(), v.end(), definition.begin() + kValuesFieldAt);
        if (second) std::copy(s.begin(), s.end(), definition.begin() + kSecondFieldAt);
        FlavorList list;
        ClearFlavorList(&list);
        for (const auto& [type, data] :
             {std::pair<uint32_t, std::vector<uint8_t>>{0x56444546, definition},
              {0x4C495354, {}}}) {
            Handle h = NewHandle(uint32_t(data.size()));
            if (!data.empty()) std::memcpy(*h, data.data(), data.size());
            AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        }
        PrepareFlavorList(&list);
        FlavorList memory = list;
        Key name(objects::kNameRoom);
        SaveNamedObject(d_, objects::kValueList, name.data(), &list, true, true);
        DisposeFlavorList(&memory);
        return name;
    }
    ValueListReader* Open(const Key& name, uint8_t other = 1, uint8_t edit = 1) {
        ValueListReader* reader = nullptr;
        EXPECT_EQ(OpenValueList(d_, d_, name.data(), &reader, nullptr, other, edit), 0);
        return reader;
    }
    static std::string Text(const uint8_t* p) { return std::string(p + 1, p + 1 + p[0]); }
    // Display texts by step until the walk fails; values in *values.
    static Items Walk(ValueListReader* reader, int32_t step, Items* values = nullptr) {
        Items items;
        uint8_t value[256], display[256];
        while (StepValueListReader(reader, step, value, nullptr, display, nullptr, nullptr)) {
            items.push_back(Text(display));
            if (values) values->push_back(Text(value));
        }
        return items;
    }

    DocumentRecord* d_ = nullptr;
};

TEST_F(FieldValueListTest, OneItemPerIndexEntryAndNeverEdit) {
    ValueListReader* reader = Open(Store(kName));
    ASSERT_NE(reader, nullptr);
    // "Apple" and "apple" are one entry, its text the line of the first
    // record holding it; "x" is a line of record 2 too.
    const Items forward = {"Apple", "Pear", "x", "Other..."};
    EXPECT_EQ(Walk(reader, 1), forward);
    SeekValueListReaderToEnd(reader);
    EXPECT_EQ(Walk(reader, -1), Items(forward.rbegin(), forward.rend()));
    ResetValueListReader(reader);
    uint8_t value[256], key[256];
    ASSERT_TRUE(StepValueListReader(reader, 2, value, key, nullptr, nullptr, nullptr));
    EXPECT_EQ(Text(value), "Pear");
    uint8_t expected[256] = {4, 'P', 'e', 'a', 'r'};
    ValueListSortKey(reader, expected);
    EXPECT_EQ(Text(key), Text(expected));
    ASSERT_TRUE(StepValueListReader(reader, 0, value, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(Text(value), "Pear") << "the current item again";
    CloseValueList(reader);
}

TEST_F(FieldValueListTest, TheSecondFieldOrdersWhenIndexedAndShowsAfterTwoSpaces) {
    struct Case {
        uint8_t second;
        Items displays, values;
    };
    const Case cases[] = {
        // Indexed: in its order, the values field's text still the value.
        {kCode, {"apple  a", "x\rApple  b", "Pear  c"}, {"apple", "x\rApple", "Pear"}},
        // No index: the values field's order.
        {kNote, {"Apple  red", "Pear  green", "x  red"}, {"Apple", "Pear", "x"}},
        {kPicture, {"Apple  ", "Pear  ", "x  "}, {"Apple", "Pear", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.second));
        ValueListReader* reader = Open(Store(kName, c.second), 0, 0);
        ASSERT_NE(reader, nullptr);
        Items values;
        EXPECT_EQ(Walk(reader, 1, &values), c.displays);
        EXPECT_EQ(values, c.values);
        CloseValueList(reader);
    }
}

TEST_F(FieldValueListTest, ALongDisplayIsCutTo255) {
    AddRecord(d_, 4, {{kName, "z" + std::string(249, 'q')}, {kNote, std::string(20, 'n')}});
    ValueListReader* reader = Open(Store(kName, kNote), 0, 0);
    ASSERT_NE(reader, nullptr);
    const Items items = Walk(reader, 1);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items.back(), "z" + std::string(249, 'q') + "  " + std::string(3, 'n'));
    CloseValueList(reader);
}

TEST_F(FieldValueListTest, ListsThatCannotOpenAndTheirPlaceholders) {
    ValueListReader* reader = nullptr;
    EXPECT_EQ(OpenValueList(d_, d_, Store(kNote).data(), &reader, nullptr, 0, 0),
              kValueListNoIndex);
    EXPECT_EQ(reader, nullptr);
    EXPECT_EQ(LastValueListError, kValueListNoIndex);
    const std::pair<int16_t, std::string> placeholders[] = {
        {kValueListNoSource, "<File Missing>"},
        {kValueListNoField, "<Field Missing>"},
        {kValueListNoIndex, "<Index Missing>"},
        {kValueListMissing, "<Value List Missing>"},
        {kValueListNoInstance, ""},
        {-108, ""},
    };
    for (const auto& [error, text] : placeholders) {
        uint8_t out[256] = {9};
        MissingItemText(error, out);
        EXPECT_EQ(Text(out), text) << error;
    }
}

}  // namespace
