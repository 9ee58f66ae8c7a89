// A field's option records: defaults of missing records, range texts put in
// order, change counts, pending changes, the next field id and the
// document's field flags.
#include "app/records/field_records.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_refs.h"
#include "app/support/memory_calls.h"
#include "engine/field_defs.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "field_file_support.h"
#include "slot_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keys carry their total length, then each component with its own length: {2, 1, 4} is a single
// one-byte component, 4. The longer keys in these tests are built the same way.
const uint8_t kNumberField[] = {2, 1, 4};
const uint8_t kTextField[] = {2, 1, 5};

// The document starts with two defined fields, a number and a text, and neither has a name. Tests
// that need a name, an option record or another field put it there themselves, so what a getter
// returns before that is its default.
class FieldRecordTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("F.QZ3");
        ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc_));
        fieldtest::PutFormatRecord(doc_.databaseFile);
        fieldtest::DefineField(doc_.databaseFile, kNumberField, kFieldNumber);
        fieldtest::DefineField(doc_.databaseFile, kTextField, kFieldText);
    }
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    static std::string Text(const uint8_t* p) { return std::string(p + 1, p + 1 + p[0]); }

    DocumentRecord doc_;
};

TEST_F(FieldRecordTest, MissingRecordsReadTheirDefaults) {
    uint8_t text[256];
    // The records are filled with 9s first, so the checks show that a getter returning false still
    // overwrites its output with defaults. The default strict type is taken from the field's own
    // type.
    AutoEnterRecord entry{.variableKind = 9, .strictType = 9, .increment = 9};
    EXPECT_FALSE(GetFieldRecord7(&doc_, kNumberField, &entry));
    EXPECT_EQ(entry.variableKind, 0);
    EXPECT_EQ(entry.strictType, kFieldNumber);
    EXPECT_EQ(entry.increment, 1);
    LookupRecord lookup{.flags = 9};
    EXPECT_FALSE(GetFieldRecord8(&doc_, kNumberField, &lookup));
    EXPECT_EQ(StoredBytes(lookup), (StoredBytes(LookupRecord{})));
    // The first byte counts the rest of the record: one byte of flags and two key areas of six
    // bytes, 1 + 6 + 6 = 13. The areas keep their size when the keys are empty.
    EXPECT_EQ(StoredBytes(lookup)[0], 13) << "both keys empty";
    RangeRecord range{.spare = 9, .from = {1, 'a'}};
    EXPECT_FALSE(GetFieldRecord10(&doc_, kNumberField, &range));
    EXPECT_EQ(StoredBytes(range)[0], 129);
    // The bytes are unsigned and cannot cancel out, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(range.spare + range.from[0] + range.to[0], 0);
    EXPECT_FALSE(GetFieldRecord12(&doc_, kNumberField, text));
    EXPECT_EQ(Text(text), "1");
    GetFieldRecord13(&doc_, kNumberField, text);
    EXPECT_EQ(text[0], 0);
    SummaryRecord summary{.kind = 9, .field = {1, 1}};
    EXPECT_FALSE(GetFieldRecord5(&doc_, kNumberField, false, &summary));
    EXPECT_EQ(summary.kind, 1);
    EXPECT_EQ(summary.field[0], 0);
    std::array<uint16_t, 3> counts{};
    GetFieldChangeCounts(&doc_, kNumberField, &counts);
    // The middle count starts at 0xFFFF, so the first increase wraps it to 0. The change count
    // test below relies on this.
    EXPECT_EQ(counts, (std::array<uint16_t, 3>{0, 0xFFFF, 0}));

    // Written, they read back through the fields level.
    const uint8_t data[] = {3, 'a', 'b', 'c'};
    PutFieldRecord(&doc_, kNumberField, kFieldDataTextKind, data);
    GetFieldRecord13(&doc_, kNumberField, text);
    EXPECT_EQ(Text(text), "abc");
    const LookupRecord looked{.flags = 7, .copiedFrom = {2, 1, 9}, .relationship = {2, 1, 8}};
    // One call writes two records: the lookup itself, read by GetFieldRecord8, and its text, read
    // by GetFieldRecord11.
    StoreLookupRecords(&doc_, kNumberField, looked, data);
    uint8_t stored[256];
    ASSERT_TRUE(
        SlotGet(doc_.databaseFile, FieldRecordPath(kNumberField, kFieldLookupKind).data(), stored));
    // The stored form is the length 13, the flags 7, then the two keys, each padded with zeros to
    // six bytes.
    EXPECT_EQ(Bytes(stored, stored + 14), (Bytes{13, 7, 2, 1, 9, 0, 0, 0, 2, 1, 8, 0, 0, 0}));
    LookupRecord back;
    EXPECT_TRUE(GetFieldRecord8(&doc_, kNumberField, &back));
    EXPECT_EQ(back.flags, 7);
    EXPECT_EQ(back.copiedFrom, looked.copiedFrom);
    EXPECT_EQ(back.relationship, looked.relationship);
    GetFieldRecord11(&doc_, kNumberField, text);
    EXPECT_EQ(Text(text), "abc");
    const uint8_t none[] = {0};
    StoreLookupRecords(&doc_, kNumberField, looked, none);
    GetFieldRecord11(&doc_, kNumberField, text);
    EXPECT_EQ(text[0], 0) << "an empty text deletes it";
}

TEST_F(FieldRecordTest, RangeTextsAreStoredInOrder) {
    struct Case {
        const uint8_t* field;
        std::string from, to, storedFrom, storedTo;
    };
    // Number fields compare by value: "10" and "2" are swapped, though as texts "10" would sort
    // first. A range with only one end filled is stored with both ends empty. The cases share a
    // field, so each number case also replaces the range stored by the one before it.
    const Case cases[] = {
        {kNumberField, "10", "2", "2", "10"},
        {kNumberField, "2", "10", "2", "10"},
        {kNumberField, "5", "", "", ""},
        {kNumberField, "", "5", "", ""},
        {kTextField, "pear", "apple", "apple", "pear"},
    };
    for (const Case& c : cases) {
        RangeRecord record;
        record.from[0] = uint8_t(c.from.size());
        std::copy(c.from.begin(), c.from.end(), record.from.begin() + 1);
        record.to[0] = uint8_t(c.to.size());
        std::copy(c.to.begin(), c.to.end(), record.to.begin() + 1);
        PutFieldRecord10(&doc_, c.field, &record);
        RangeRecord stored;
        // The getter returns true for the empty ranges as well: a half-filled range leaves a
        // record with two empty texts, not a missing record.
        EXPECT_TRUE(GetFieldRecord10(&doc_, c.field, &stored));
        EXPECT_EQ(Text(stored.from.data()), c.storedFrom) << c.from << ".." << c.to;
        EXPECT_EQ(Text(stored.to.data()), c.storedTo) << c.from << ".." << c.to;
    }
}

TEST_F(FieldRecordTest, ChangeCountsAndPendingChanges) {
    KeyPath path = FieldRecordPath(kNumberField, kFieldChangeCountsKind);
    uint8_t value[256];
    BumpFieldChangeCount(&doc_, kNumberField, false);
    ASSERT_TRUE(SlotGet(doc_.databaseFile, path.data(), value));
    // After the length 7 and one zero byte come three two-byte counts, high byte first. With false
    // only the middle count is increased, here from its default 0xFFFF to 0, so the whole record
    // reads as zeros.
    EXPECT_EQ(Bytes(value, value + 8), (Bytes{7, 0, 0, 0, 0, 0, 0, 0}));
    path = FieldRecordPath(kTextField, kFieldChangeCountsKind);
    BumpFieldChangeCount(&doc_, kTextField, true);
    ASSERT_TRUE(SlotGet(doc_.databaseFile, path.data(), value));
    // With true the first count goes up too, from 0 to 1, while the middle one wraps to 0. The
    // next call, with false, takes the middle one to 1 and leaves the first alone, giving {1, 1,
    // 0}.
    EXPECT_EQ(Bytes(value, value + 8), (Bytes{7, 0, 0, 0x01, 0, 0, 0, 0}));
    BumpFieldChangeCount(&doc_, kTextField, false);
    std::array<uint16_t, 3> counts{};
    GetFieldChangeCounts(&doc_, kTextField, &counts);
    EXPECT_EQ(counts, (std::array<uint16_t, 3>{1, 1, 0}));

    uint8_t record[19];
    // No change is pending yet, so the four arguments become bytes 1 to 4 of a new record of 18
    // bytes after its length. Once a record is stored, the arguments are ignored, as the call with
    // 9s shows.
    GetPendingFieldChange(&doc_, kNumberField, 1, 2, 3, 4, record);
    EXPECT_EQ(Bytes(record, record + 6), (Bytes{18, 1, 2, 3, 4, 0}));
    record[12] = 1;
    PutPendingFieldChange(&doc_, kNumberField, record);
    uint8_t again[19];
    GetPendingFieldChange(&doc_, kNumberField, 9, 9, 9, 9, again);
    EXPECT_EQ(Bytes(again, again + 19), Bytes(record, record + 19)) << "the first state is kept";
}

TEST_F(FieldRecordTest, NextFieldIdAndDocumentFlags) {
    uint8_t id[256];
    PeekNextFieldId(&doc_, id);
    // Without a stored counter the next id is 1. The fields defined in SetUp, 4 and 5, do not
    // affect it.
    EXPECT_EQ(Bytes(id, id + 3), (Bytes{2, 1, 1}));
    const uint8_t counter[] = {4, 1, 3, 1, 0};
    // The value is one byte, 7, without the component length that a key such as {2, 1, 7} has. It
    // is still read as 7, and the next id, 8, comes back in the full key form.
    const uint8_t oldForm[] = {1, 7};  // no count byte
    SlotPut(doc_.workingFile, counter, oldForm);
    PeekNextFieldId(&doc_, id);
    EXPECT_EQ(Bytes(id, id + 3), (Bytes{2, 1, 8}));

    UpdateDocumentFieldFlags(&doc_);
    EXPECT_TRUE(doc_.hasFields);
    EXPECT_FALSE(doc_.hasContainerFields);
    EXPECT_FALSE(doc_.hasCreationDependents);
    // The key's components are 14, 0 and 4, the last being the number field's id. Its value is
    // empty, so the presence of the key is enough to set the flag, but only once
    // UpdateDocumentFieldFlags runs again.
    const uint8_t creation[] = {6, 1, 14, 1, 0, 1, 4};
    const uint8_t empty[] = {0};
    SlotPut(doc_.databaseFile, creation, empty);
    UpdateDocumentFieldFlags(&doc_);
    EXPECT_TRUE(doc_.hasCreationDependents);
}

TEST_F(FieldRecordTest, FormulaTextsAndTheCreationOrder) {
    // The first form of the formula services keeps the token form as text.
    const uint8_t formula[] = {'a', 0xB2, 'b', 0x0D, '"', 0xAD, '"', 0xB3, 'c'};
    Handle h = NewHandle(sizeof formula);
    std::memcpy(*h, formula, sizeof formula);
    PutFieldBigRecord(&doc_, kNumberField, kFieldFormulaKind, h);
    // The caller still owns the handle after the record is written, and the text is read back only
    // after it is gone.
    DisposeHandle(h);
    struct Case {
        bool quote, strip;
        std::string text;
    };
    // With both options off, the quoted byte is expanded and the return stays. With both on, the
    // quoted byte is left as it is and the return is dropped.
    const Case cases[] = {
        {false, false, "a<=b\r\"<>\">=c"},
        {true, true, "a<=b\"\xAD\">=c"},
    };
    for (const Case& c : cases) {
        Handle text = nullptr;
        const int32_t length = GetFieldFormulaText(&doc_, kNumberField, kFieldFormulaKind, &text,
                                                   c.quote, c.strip, 255);
        ASSERT_NE(text, nullptr);
        // The string is built from the returned length, and the caller has to dispose the handle
        // it was given.
        EXPECT_EQ(std::string(*text, size_t(length)), c.text);
        DisposeHandle(text);
    }
    Handle none = nullptr;
    EXPECT_EQ(GetFieldFormulaText(&doc_, kTextField, kFieldFormulaKind, &none, false, false, 255),
              0);

    ListHandle rows = NewListControl(nullptr, nullptr, 0, 0, 0, 0, shell::kListVerticalBar, false);
    rows->style = shell::kListStoredRows;
    const uint8_t a[] = {2, 1, 5}, b[] = {2, 1, 4};
    // The rows run against the order of the ids, 5 before 4, so the stored order can only come
    // from the rows.
    AddListRows(rows, -1, 2);
    SetListCell(rows, 0, a);
    SetListCell(rows, 1, b);
    StoreFieldOrderFromList(&doc_, rows);
    DisposeListControl(&rows);
    // Rows count from 0 but stored positions from 1: row 0 goes to position 1 and row 1 to
    // position 2. The position is the last component, two bytes with the high byte first.
    const uint8_t first[] = {7, 1, 3, 1, 3, 2, 0, 1}, second[] = {7, 1, 3, 1, 3, 2, 0, 2};
    uint8_t value[256];
    ASSERT_TRUE(SlotGet(doc_.workingFile, first, value));
    EXPECT_EQ(Bytes(value, value + 3), Bytes(a, a + 3));
    ASSERT_TRUE(SlotGet(doc_.workingFile, second, value));
    EXPECT_EQ(Bytes(value, value + 3), Bytes(b, b + 3));
}

TEST_F(FieldRecordTest, OptionsKeptByClassAndType) {
    struct Case {
        const char* what;
        uint8_t fieldClass, type;
        uint16_t options1, options2;
        uint8_t strictType;
        uint16_t kept1, kept2;
        bool loses;
    };
    // Rows that start from 0xFFFF show the mask itself: a container keeps 0x0738 and 0x030D, a
    // global field keeps everything. The others show single bits: 0x0020 is dropped from a plain
    // text field but kept in a stored calculation, and on a date 0x0040 stays with strict type 3
    // and goes with 2.
    const Case cases[] = {
        {"container", kFieldData, kFieldContainer, 0xFFFF, 0xFFFF, 0, 0x0738, 0x030D, false},
        {"date: no serial", kFieldData, kFieldDate, 0x000A, 0x0040, 3, 0x0008, 0x0040, false},
        {"date: strict type of another", kFieldData, kFieldDate, 0x0000, 0x0040, 2, 0, 0, false},
        {"evaluate-empty without a calculation", kFieldData, kFieldText, 0x0020, 0, 0, 0, 0, false},
        {"calculation repeating", kFieldStoredCalc, kFieldNumber, 0x0221, 0x00FF, 0, 0x0220, 0,
         false},
        {"unstored calculation", kFieldUnstoredCalc, kFieldNumber, 0x0101, 0x0001, 0, 0x0101,
         0x0001, true},
        {"summary", kFieldSummary, kFieldNumber, 0x0001, 0, 0, 0x0001, 0, true},
        {"global", kFieldGlobal, kFieldText, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        FieldDefSummary s{};
        s.fieldClass = c.fieldClass;
        s.type = c.type;
        s.options1 = c.options1;
        s.options2 = c.options2;
        const AutoEnterRecord autoEnter{.strictType = c.strictType};
        // The options are masked in place. A true result does not mean that they were cleared: the
        // summary and the unstored calculation return true with their bits still set.
        EXPECT_EQ(MaskFieldOptions(&s, autoEnter), c.loses) << c.what;
        EXPECT_EQ(s.options1, c.kept1) << c.what;
        EXPECT_EQ(s.options2, c.kept2) << c.what;
    }

    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = kFieldText;
    s.indexLanguage = 14;
    PutFieldDefinition(&doc_, kTextField, &s);
    // The code set is worked out from the index language and written back into the caller's
    // summary as well as into the file.
    EXPECT_EQ(s.codeSet, 1) << "byte 4 from byte 3";
    FieldDefSummary stored{};
    ASSERT_TRUE(FD_GetFieldDefinition(SlotEntry(doc_.writableFile).handle, kTextField, &stored));
    EXPECT_EQ(stored.codeSet, 1);
}

TEST_F(FieldRecordTest, StoredDefinitionsAndTheirRepetitions) {
    FieldDefSummary container{};
    container.fieldClass = kFieldData;
    container.type = kFieldContainer;
    container.access = 1;
    container.options1 = 0xFFFF;
    container.options2 = 0xFFFF;
    container.repetitions = 5;
    const AutoEnterRecord autoEnter{.variableKind = 4, .increment = 256};
    StoreFieldDefinition(&doc_, kTextField, &container, autoEnter);
    FieldDefSummary stored{};
    ASSERT_TRUE(FD_GetFieldDefinition(SlotEntry(doc_.writableFile).handle, kTextField, &stored));
    // The options go through the same masks as the container case above. 0x0738 still contains
    // 0x0200, the repeating bit, which is why the count of 5 is read back.
    EXPECT_EQ(stored.options1, 0x0738);
    EXPECT_EQ(stored.options2, 0x030D);
    EXPECT_EQ(GetFieldRepetitionCount(&doc_, kTextField), 5) << "repeating";
    AutoEnterRecord record;
    EXPECT_TRUE(GetFieldRecord7(&doc_, kTextField, &record));
    EXPECT_EQ(record.variableKind, 4);
    // 256 does not fit in one byte, so this checks that the increment is stored at its full width.
    EXPECT_EQ(record.increment, 256);
    uint8_t pending[19];
    GetPendingFieldChange(&doc_, kTextField, 9, 9, 9, 9, pending);
    // StoreFieldDefinition has already made the pending record, so the 9s are not used. It holds
    // the class the field had before the call.
    EXPECT_EQ(pending[1], kFieldData) << "the state before the change";
    EXPECT_EQ(pending[12] + pending[13], 2);

    FieldDefSummary calculation{};
    calculation.fieldClass = kFieldUnstoredCalc;
    calculation.type = kFieldNumber;
    calculation.options1 = 0x0101;
    calculation.options2 = 0x0001;
    calculation.repetitions = 4;
    // This is the unstored calculation for which MaskFieldOptions returns true. Here the store
    // acts on it: both option words become 0, the repetitions go from 4 to 1, and the auto-enter
    // record written by the first store is deleted even though autoEnter is passed again.
    StoreFieldDefinition(&doc_, kTextField, &calculation, autoEnter);
    EXPECT_EQ(calculation.options1, 0);
    EXPECT_EQ(calculation.options2, 0);
    EXPECT_EQ(calculation.repetitions, 1);
    EXPECT_FALSE(GetFieldRecord7(&doc_, kTextField, &record)) << "kind 7 deleted";

    // A count without the repeating bit reads as 1.
    FieldDefSummary counted{};
    counted.fieldClass = kFieldData;
    counted.type = kFieldNumber;
    counted.repetitions = 5;
    // Written straight to the file with options1 at 0, so the count of 5 is stored without the
    // 0x0200 bit.
    FD_PutFieldDefinition(SlotEntry(doc_.writableFile).handle, kNumberField, &counted);
    EXPECT_EQ(GetFieldRepetitionCount(&doc_, kNumberField), 1);
}

TEST_F(FieldRecordTest, AMissingFieldsSummaryFollowsTheDocument) {
    doc_.format.language = 13;  // not in the language list
    doc_.format.codeSet = 2;
    const uint8_t missing[] = {2, 1, 9};
    FieldDefSummary s{};
    // A field that does not exist still gets a usable summary: no class, one repetition, and the
    // language and code set taken from the document's format.
    GetFieldDefinition(&doc_, missing, &s);
    EXPECT_EQ(s.fieldClass, kFieldNone);
    EXPECT_EQ(s.indexLanguage, 0) << "a language the list does not offer: the default";
    EXPECT_EQ(s.codeSet, 2);
    EXPECT_EQ(s.access, 1);
    EXPECT_EQ(s.repetitions, 1);
    // One component with two bytes, id 5 and repetition 2, leads to the summary of field {2, 1,
    // 5}.
    const uint8_t withSuffix[] = {3, 2, 5, 2};
    GetFieldDefinition(&doc_, withSuffix, &s);
    EXPECT_EQ(s.type, kFieldText) << "a key with a suffix reads its field's summary";
}

TEST_F(FieldRecordTest, ReferencesResolveToTheFieldsThatHaveTheRepetition) {
    const uint8_t repeating[] = {2, 1, 6};
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = kFieldText;
    s.options1 = 0x0200;
    s.repetitions = 2;
    FD_PutFieldDefinition(SlotEntry(doc_.writableFile).handle, repeating, &s);
    struct Case {
        const uint8_t* field;
        uint16_t repetition;
        bool resolves;
    };
    const uint8_t missing[] = {2, 1, 9};
    // A reference resolves if the field exists and has that repetition. The repeating field has
    // two, so 2 resolves and 3 does not; the text field has just the first.
    const Case cases[] = {
        {repeating, 2, true},   {repeating, 3, false}, {kTextField, 1, true},
        {kTextField, 2, false}, {missing, 1, false},
    };
    for (const Case& c : cases) {
        uint8_t ref[256];
        const uint8_t none[] = {0};
        ComposeFieldRef(none, c.field, c.repetition, ref);
        FieldRefRecord record;
        EXPECT_EQ(ResolveFieldRef(&doc_, ref, &record), c.resolves) << c.repetition;
        // The document and the repetition are filled in even when the reference does not resolve,
        // so a caller has to go by the returned value.
        EXPECT_EQ(record.resolved, &doc_);
        EXPECT_EQ(record.repetition, c.repetition);
        FieldRefRecord byParts;
        EXPECT_EQ(ResolveFieldRefByParts(&doc_, none, ref, &byParts), c.resolves)
            << "a key with a suffix reads its field's summary";
        EXPECT_EQ(byParts.summary.fieldClass, record.summary.fieldClass);
    }
    FieldRefRecord related;
    const uint8_t relation[] = {2, 1, 3};
    EXPECT_FALSE(ResolveFieldRefByParts(&doc_, relation, kTextField, &related));
    EXPECT_EQ(related.summary.fieldClass, 0) << "an unknown relationship";
    // Here the summary is all zeros, unlike that of a missing field in a known document, which has
    // one repetition.
    EXPECT_EQ(related.summary.repetitions, 0);
}

TEST_F(FieldRecordTest, NamesAndTheirMissingTexts) {
    const uint8_t name[] = {5, 'P', 'r', 'i', 'c', 'e'};
    PutFieldRecord(&doc_, kNumberField, kFieldNameKind, name);
    uint8_t out[256];
    EXPECT_TRUE(GetFieldName(&doc_, kNumberField, out));
    EXPECT_EQ(Text(out), "Price");
    // Each failure leaves its own text: a missing field and a missing document are named as such,
    // while an empty key gives an empty text. The result is false in all three.
    EXPECT_FALSE(GetFieldName(&doc_, kTextField, out));
    EXPECT_EQ(Text(out), "<Field Missing>");
    EXPECT_FALSE(GetFieldName(nullptr, kTextField, out));
    EXPECT_EQ(Text(out), "<File Missing>");
    const uint8_t none[] = {0};
    EXPECT_FALSE(GetFieldName(&doc_, none, out));
    EXPECT_EQ(out[0], 0);
    // A field key of four 49-byte segments: the name's key is built whole
    // (no fixed buffer to run past) and names no field.
    std::array<uint8_t, 256> longKey{200};
    // Each segment takes 50 bytes, its length and 49 more, so the lengths lie at 1, 51, 101 and
    // 151 and the total is 4 * 50 = 200.
    for (size_t at = 1; at < 201; at += 50) longKey[at] = 49;
    EXPECT_FALSE(GetFieldName(&doc_, longKey.data(), out));
    EXPECT_EQ(Text(out), "<Field Missing>");

    const uint8_t rep3[] = {3, 2, 4, 3};
    EXPECT_TRUE(ObjectDisplayName(&doc_, rep3, out));
    EXPECT_EQ(Text(out), "Price-3");
    // The single component of five bytes holds 0, then 1 3 for the relationship and 1 4 for the
    // field. Since the relationship is not found, the name of field 4 is not used although it
    // exists.
    const uint8_t related[] = {6, 5, 0, 1, 3, 1, 4};
    EXPECT_FALSE(ObjectDisplayName(&doc_, related, out));
    EXPECT_EQ(Text(out), "<File Missing>::<unknown>") << "an unknown relationship";

    // Typed paths through the name index.
    const uint8_t indexKey[] = {10, 1, 3, 1, 1, 5, 'P', 'R', 'I', 'C', 'E'};
    SlotPut(doc_.databaseFile, indexKey, kNumberField);
    struct Case {
        std::string path;
        bool found;
        bool target;
    };
    // The target is set apart from the result: an unknown name, one of 61 characters or an empty
    // path still gives the document, while an unknown relationship leaves it null.
    const Case cases[] = {
        {"price", true, true},
        {"Price ", true, true},
        {"Other", false, true},
        {"Rel::Price", false, false},
        {std::string(61, 'A'), false, true},
        {"", false, true},
    };
    for (const Case& c : cases) {
        uint8_t path[256] = {uint8_t(c.path.size())};
        std::memcpy(path + 1, c.path.data(), c.path.size());
        DocumentRecord* target = nullptr;
        uint8_t relation[256], field[256];
        EXPECT_EQ(ParseFieldPath(&doc_, path, &target, relation, field), c.found) << c.path;
        EXPECT_EQ(target != nullptr, c.target) << c.path;
        if (c.found) {
            EXPECT_EQ(Bytes(field, field + 3), Bytes(kNumberField, kNumberField + 3));
        }
    }

    FieldRefRecord ref;
    // The document is set but the field key is still empty, so the text is "<unknown>" and not the
    // one for a missing file.
    ref.resolved = &doc_;
    EXPECT_FALSE(FieldRefDisplayName(ref, out));
    EXPECT_EQ(Text(out), "<unknown>");
    ref.fieldKey = {2, 1, 0};
    EXPECT_FALSE(FieldRefDisplayName(ref, out));
    EXPECT_EQ(out[0], 0) << "catalogue key 0";
    ref.fieldKey = {2, 1, 4};
    EXPECT_TRUE(FieldRefDisplayName(ref, out));
    EXPECT_EQ(Text(out), "Price");

    // The copy is equal until one member differs. The repetition and the document are changed in
    // turn, with the copy restored in between, so each is shown to count by itself.
    FieldRefRecord same = ref;
    EXPECT_TRUE(SameFieldRef(ref, same));
    same.repetition = 2;
    EXPECT_FALSE(SameFieldRef(ref, same));
    same = ref;
    same.resolved = nullptr;
    EXPECT_FALSE(SameFieldRef(ref, same));
}

}  // namespace
