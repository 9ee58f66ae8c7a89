// Value lists of a field's values: items in index order, the second field
// beside them, the fallback when it has no index, and the placeholders of
// lists that cannot be opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/files/open_files.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/records/value_lists.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;
using Items = std::vector<std::string>;

// Builds value lists over a small set of records and walks them through a reader. Store saves a
// list definition as a named object, Open gets a reader on it, and Walk steps until the reader has
// no more items. The records are chosen so that index order, record order and letter case all give
// different results. The last tests cover lists whose source is another file, a missing file or a
// field without an index.
constexpr uint8_t kName = 1, kCode = 2, kNote = 3, kPicture = 4;

class FieldValueListTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("F.QZ3");
        Define(d_, kName, kFieldData, kFieldText, true);
        Define(d_, kCode, kFieldData, kFieldText, true);
        // Never indexed: the values field orders the lists.
        DefineNeverIndexed(d_, kNote, kFieldText);
        Define(d_, kPicture, kFieldData, kFieldContainer);
        // Record 2 has two lines in its name field, and records 2 and 3 differ there only in case.
        // In code order the records run 3, 2, 1.
        AddRecord(d_, 1, {{kName, "Pear"}, {kCode, "c"}, {kNote, "green"}});
        AddRecord(d_, 2, {{kName, "x\rApple"}, {kCode, "b"}, {kNote, "red"}});
        AddRecord(d_, 3, {{kName, "apple"}, {kCode, "a"}, {kNote, "pale"}});
    }

    // A value list of the field's values, the second field beside them
    // when one is given.
    Key Store(uint8_t values, uint8_t second = 0, const Key& source = {0}) {
        // A zeroed 40-byte definition with the kind flags in byte 1 and each key at its own
        // offset. The second field's key and flag are set together or not at all.
        std::vector<uint8_t> definition(40);
        definition[1] = uint8_t(kValuesFromField | (second ? kShowSecondField : 0));
        const Key v = FieldKey(values), s = FieldKey(second);
        std::copy(v.begin(), v.end(), definition.begin() + kValuesFieldAt);
        if (second) std::copy(s.begin(), s.end(), definition.begin() + kSecondFieldAt);
        // Copies only the bytes the key uses: a source may be a buffer of full name room, longer
        // than its length byte says. The default {0} is an empty key and means the list's own
        // file.
        std::copy(source.begin(), source.begin() + source[0] + 1,
                  definition.begin() + kSourceFileAt);
        FlavorList list;
        ClearFlavorList(&list);
        // The type codes spell VDEF and LIST in ASCII. The LIST part is empty because the items
        // come from the field.
        for (const auto& [type, data] :
             {std::pair<uint32_t, std::vector<uint8_t>>{0x56444546, definition},
              {0x4C495354, {}}}) {
            Handle h = NewHandle(uint32_t(data.size()));
            // data() of an empty vector may be null, which memcpy must not be given even for zero
            // bytes.
            if (!data.empty()) std::memcpy(*h, data.data(), data.size());
            AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        }
        PrepareFlavorList(&list);
        // Keeps the handles apart from the list handed to the save, so they can be disposed of
        // afterwards.
        FlavorList memory = list;
        Key name(objects::kNameRoom);
        SaveNamedObject(d_, objects::kValueList, name.data(), &list, true, true);
        DisposeFlavorList(&memory);
        return name;
    }
    // By default both extra items are asked for, "Other..." and the edit item. A list of field
    // values shows only the first of them, even when edit is 1.
    ValueListReader* Open(const Key& name, uint8_t other = 1, uint8_t edit = 1) {
        ValueListReader* reader = nullptr;
        EXPECT_EQ(OpenValueList(d_, d_, name.data(), &reader, nullptr, other, edit), 0);
        return reader;
    }
    static std::string Text(const uint8_t* p) { return std::string(p + 1, p + 1 + p[0]); }
    // Display texts by step until the walk fails; values in *values.
    static Items Walk(ValueListReader* reader, int32_t step, Items* values = nullptr) {
        // A step of 1 walks forward and -1 backward, from wherever the reader stands. The reader
        // is not reset here, so the caller has to place it first.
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
    // The end lies after the last item, so the first step of -1 returns "Other..." and the walk
    // gives the exact reverse.
    SeekValueListReaderToEnd(reader);
    EXPECT_EQ(Walk(reader, -1), Items(forward.rbegin(), forward.rend()));
    ResetValueListReader(reader);
    uint8_t value[256], key[256];
    // After a reset the reader stands before the first item, so a step of 2 passes "Apple" and
    // lands on "Pear".
    ASSERT_TRUE(StepValueListReader(reader, 2, value, key, nullptr, nullptr, nullptr));
    EXPECT_EQ(Text(value), "Pear");
    uint8_t expected[256] = {4, 'P', 'e', 'a', 'r'};
    // Turns the text into its sort key in the same buffer, to compare with the key the step
    // returned.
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
        bool bySecond;
    };
    // With kCode each record gives one item, in the order a, b, c, and its value is the whole name
    // text with both lines. With the other two the items are index entries, so record 2 appears as
    // "Apple" and as "x", both with "red". Record 3's "pale" is never shown, because its entry is
    // represented by record 2. A container has no text, so only the two spaces remain.
    const Case cases[] = {
        // Indexed: in its order, the values field's text still the value.
        {kCode, {"apple  a", "x\rApple  b", "Pear  c"}, {"apple", "x\rApple", "Pear"}, true},
        // No index: the values field's order.
        {kNote, {"Apple  red", "Pear  green", "x  red"}, {"Apple", "Pear", "x"}, false},
        {kPicture, {"Apple  ", "Pear  ", "x  "}, {"Apple", "Pear", "x"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.second));
        // Both extra items are turned off, so the walk returns nothing but field values.
        ValueListReader* reader = Open(Store(kName, c.second), 0, 0);
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(ValueListUsesField(reader));
        EXPECT_EQ(ValueListOrderedBySecondField(reader), c.bySecond);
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
    // The name takes 250 characters and the spaces two, which leaves 255 - 252 = 3 of the 20
    // characters of the note.
    EXPECT_EQ(items.back(), "z" + std::string(249, 'q') + "  " + std::string(3, 'n'));
    CloseValueList(reader);
}

TEST_F(FieldValueListTest, FieldsOfAnotherFile) {
    DocumentRecord* other = File("S.QZ3");
    Define(other, kName, kFieldData, kFieldText, true);
    AddRecord(other, 1, {{kName, "Elsewhere"}});
    Key reference(objects::kNameRoom);
    AddFileReference(d_, &other->spec, reference.data());
    ASSERT_NE(reference[0], 0);
    const Key list = Store(kName, 0, reference);
    ValueListReader* reader = Open(list, 0, 0);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(Walk(reader, 1), Items{"Elsewhere"});
    CloseValueList(reader);

    // Known to be missing, the file is found only once that is forgotten.
    std::vector<uint8_t> definition(40);
    std::copy(reference.begin(), reference.begin() + reference[0] + 1,
              definition.begin() + kSourceFileAt);
    const uint8_t fileName[] = {5, 'S', '.', 'Q', 'Z', '3'};
    // Marks S.QZ3 as a file known to be missing, although it is open.
    AddFileMapping(d_, nullptr, fileName);
    // Starts as a valid document, so the null checked below must have been written by the failed
    // call.
    DocumentRecord* source = d_;
    EXPECT_FALSE(OpenValueListSource(d_, definition.data(), true, false, &source));
    EXPECT_EQ(source, nullptr);
    EXPECT_TRUE(OpenValueListSource(d_, definition.data(), true, true, &source));
    EXPECT_EQ(source, other);
    // No source key: the list's own file, whatever the bindings say.
    AddFileMapping(d_, nullptr, fileName);
    // A length of 0 makes the key empty; the old bytes after it no longer count.
    definition[kSourceFileAt] = 0;
    EXPECT_TRUE(OpenValueListSource(d_, definition.data(), false, false, &source));
    EXPECT_EQ(source, d_);
}

TEST_F(FieldValueListTest, AMissingSourceFileIsReportedUnlessQuiet) {
    const FileSpec gone = Spec("Gone.QZ3");
    // The file exists while the reference to it is made and is removed before the list is opened.
    loopbacktest::CreateDatabase(gone);
    Key reference(objects::kNameRoom);
    AddFileReference(d_, &gone, reference.data());
    ASSERT_NE(reference[0], 0);
    ASSERT_EQ(std::remove(host("Gone.QZ3").c_str()), 0);
    // Static, so the hook can reach it without a capture, and cleared because it outlives a single
    // run of the test.
    static std::vector<int16_t> reported;
    reported.clear();
    SetErrorReportHookForTest([](int16_t code) { reported.push_back(code); });
    const Key list = Store(kName, 0, reference);
    ValueListReader* reader = nullptr;
    EXPECT_EQ(OpenValueList(d_, d_, list.data(), &reader, nullptr, 0, 0, 1, true),
              kValueListNoSource);
    EXPECT_TRUE(reported.empty()) << "quietly";
    // The answers are queued before the call that uses them: first the file question, then the
    // alert.
    responder.ExpectFile(std::nullopt);  // asked where the file went, the user cancels
    responder.ExpectAlert(1003, 1);      // "Gone.QZ3" could not be found
    EXPECT_EQ(OpenValueList(d_, d_, list.data(), &reader, nullptr, 0, 0), kValueListNoSource);
    EXPECT_EQ(reported, std::vector<int16_t>{kFileNotFoundError});
    // Without this the hook would go on collecting errors from later tests.
    SetErrorReportHookForTest(nullptr);
}

TEST_F(FieldValueListTest, ListsThatCannotOpenAndTheirPlaceholders) {
    ValueListReader* reader = nullptr;
    EXPECT_EQ(OpenValueList(d_, d_, Store(kNote).data(), &reader, nullptr, 0, 0),
              kValueListNoIndex);
    EXPECT_EQ(reader, nullptr);
    // The failure is also kept in the record state, besides being returned.
    EXPECT_EQ(RecordState().lastValueListError, kValueListNoIndex);
    // Four of the errors have a placeholder of their own; the other two, among them -108, give an
    // empty text.
    const std::pair<int16_t, std::string> placeholders[] = {
        {kValueListNoSource, "<File Missing>"},
        {kValueListNoField, "<Field Missing>"},
        {kValueListNoIndex, "<Index Missing>"},
        {kValueListMissing, "<Value List Missing>"},
        {kValueListNoInstance, ""},
        {-108, ""},
    };
    for (const auto& [error, text] : placeholders) {
        // The length byte starts at 9, so an empty result shows that the call really wrote a zero.
        uint8_t out[256] = {9};
        MissingItemText(error, out);
        EXPECT_EQ(Text(out), text) << error;
    }
}

}  // namespace
