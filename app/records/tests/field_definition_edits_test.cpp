// The value work of Define Fields over every record: values removed (with
// their containers), texts made one line, a global handled once, and what
// a run left behind finished at the next open; the current layout kept
// across a run.
#include "app/records/field_definition_edits.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_records.h"
#include "app/records/field_records.h"
#include "app/records/record_loops.h"
#include "app/records/sort_orders.h"
#include "edit_support.h"

namespace {

using namespace edittest;

// Field numbers this fixture adds to those of the edit support: a container with three repetitions
// and a field for the text conversions.
constexpr uint8_t kRepeating = 12, kLines = 13;
const Key kAll = {2, 1, 13};

// Three records named n1 to n3, with pending changes written by hand instead of through the
// dialog's rules. Each test can so choose exactly which flag bytes the value pass finds.
class DefinitionPassTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        FieldDefSummary s{};
        s.fieldClass = kFieldData, s.type = kFieldContainer, s.access = 1;
        // Bit 9 is 0x0200, the repeating option, and has to go with the repetition count. The
        // definition is written directly because Define takes just a class and a type.
        s.options1 = 1u << 9, s.repetitions = 3;
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kRepeating).data(), &s);
        // Defined as Number from the start, so a pending record that names Text as the initial
        // type describes a Text to Number change.
        Define(d_, kLines, kFieldData, kFieldNumber);
        for (uint32_t r = 1; r <= 3; ++r) AddRecord(d_, r, {{kName, "n" + std::to_string(r)}});
        SetRecordCounter(d_, 3);
    }
    // Reads the field's pending record, with the given class and type as its initial values, then
    // sets the listed bytes to 1 and stores it. Bytes are numbered from the length byte at 0: 5
    // removes values, 8 makes text one line, 18 marks a deleted field. Flags are added and never
    // cleared here.
    void Pending(uint8_t field, uint8_t fieldClass, uint8_t type,
                 std::initializer_list<size_t> bytes) {
        uint8_t record[kPendingChangeSize] = {};
        GetPendingFieldChange(d_, FieldKey(field).data(), fieldClass, type, 0, 0, record);
        for (size_t b : bytes) record[b] = 1;
        PutPendingFieldChange(d_, FieldKey(field).data(), record);
    }
    // Runs one routine over the records and requires both a zero result and a zero failure count.
    // The argument lives on this stack frame, so it is valid just for the length of the loop.
    void Pass(RecordRoutine routine, uint8_t options) {
        PendingPassArgument a;
        a.document = d_;
        a.workPending = 1;
        int32_t failed = 0;
        EXPECT_EQ(RunRecordLoop(d_, kAll.data(), nullptr, 286, options, routine, &a, &failed), 0);
        EXPECT_EQ(failed, 0);
    }
    // A picture of one byte (different per call) into a record's repetition.
    std::array<uint8_t, 6> Picture(uint32_t r, int16_t repetition, uint8_t byte) {
        RelationInstance* i = Open(d_, r, kAll);
        FieldRefRecord ref = Ref(d_, kRepeating, 0, repetition);
        Handle h = NewHandle(1);
        **h = char(byte);
        FlavorList list;
        ClearFlavorList(&list);
        // The list carries the handle itself as a number, so the handle must stay alive until the
        // object is stored; it is disposed at the end.
        AddScrapFlavor(&list, FourChars("PICT"), reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        PrepareFlavorList(&list);
        EXPECT_EQ(StoreContainerObject(i, &ref, &list), 0);
        EndRecordEdit(i);
        // Room for a length byte and five key bytes. The copy below takes key[0] + 1 bytes, so a
        // container key may be at most five bytes long.
        std::array<uint8_t, 6> name{};
        DocumentRecord* holder = nullptr;
        uint8_t key[256] = {};
        EXPECT_EQ(GetContainerReference(i, &ref, &holder, key), 0);
        std::memcpy(name.data(), key, key[0] + 1u);
        CloseRelationInstance(&i);
        DisposeHandle(h);
        return name;
    }
};

TEST_F(DefinitionPassTest, DeletedContainerReleasesEveryRepetitionsObject) {
    std::vector<std::array<uint8_t, 6>> names;
    for (uint32_t r = 1; r <= 3; ++r)
        for (int16_t rep = 1; rep <= 3; ++rep)
            names.push_back(Picture(r, rep, uint8_t(r * 10 + rep)));
    // A nonzero length byte proves that a reference was stored. Without this, the check that the
    // objects are gone could pass on objects that never existed.
    for (const auto& n : names) ASSERT_NE(n[0], 0);
    Pending(kRepeating, kFieldData, kFieldContainer, {5});
    Pass(ApplyPendingChangesToRecord, 0x1E);
    FlavorList entry;
    // The objects themselves must be gone, including those of repetitions 2 and 3, not just the
    // references in the records.
    for (const auto& n : names)
        EXPECT_FALSE(ReadObjectEntry(d_, objects::kContainer, n.data(), &entry));
    for (uint32_t r = 1; r <= 3; ++r) {
        EXPECT_EQ(Stored(d_, r, kRepeating), "<none>") << r;
        EXPECT_EQ(Stored(d_, r, kName), "n" + std::to_string(r)) << "other fields stay";
    }
}

TEST_F(DefinitionPassTest, TextBecomesOneLineOf255Characters) {
    std::string text(300, 'a');
    // Both returns lie within the first 255 characters, so both must survive the cut as spaces.
    text[10] = '\r', text[200] = '\r';
    RelationInstance* i = Open(d_, 2, kAll);
    ASSERT_EQ(StoreLong(i, Ref(d_, kLines), text), 0);
    EndRecordEdit(i);
    CloseRelationInstance(&i);
    Pending(kLines, kFieldData, kFieldText, {8});
    Pass(ApplyPendingChangesToRecord, 0x1E);
    // Each return becomes one space, so positions do not shift, and the last 45 of the 300
    // characters are dropped.
    std::string expected = text.substr(0, 255);
    expected[10] = ' ', expected[200] = ' ';
    EXPECT_EQ(Stored(d_, 2, kLines), expected);
}

TEST_F(DefinitionPassTest, GlobalLosesItsValueOnce) {
    const Key global = Join({FieldKey(3), FieldKey(8), FieldKey(kGlobal)});
    const uint8_t value[] = {1, 'g'};
    // Stored directly under its full key, as a length byte and one character, because a global's
    // value belongs to no record.
    SlotPut(d_->writableFile, global.data(), value);
    Pending(kGlobal, kFieldGlobal, kFieldText, {5});
    // A global recreated after the first record would be removed again
    // were the record handled for every record.
    struct Count {
        PendingPassArgument pass;
        DocumentRecord* d;
        Key global;
        int visits = 0;
    } c{{}, d_, global};
    c.pass.document = d_;
    c.pass.workPending = 1;
    auto routine = [](RelationInstance* r, void* a) -> int16_t {
        auto* count = static_cast<Count*>(a);
        // The same pass argument is handed on at each visit, as in an ordinary pass over the
        // records.
        const int16_t e = ApplyPendingChangesToRecord(r, &count->pass);
        if (++count->visits == 1) {
            uint8_t v[256];
            EXPECT_FALSE(SlotGet(count->d->writableFile, count->global.data(), v));
            // Puts a different value back after the first visit. If the second or third record
            // removed the global again, h would be missing at the end.
            const uint8_t again[] = {1, 'h'};
            SlotPut(count->d->writableFile, count->global.data(), again);
        }
        return e;
    };
    int32_t failed = 0;
    RunRecordLoop(d_, kAll.data(), nullptr, 286, 0x1E, routine, &c, &failed);
    // All three records must have been visited; otherwise the surviving value would prove nothing
    // about later visits.
    EXPECT_EQ(c.visits, 3);
    uint8_t v[256] = {};
    EXPECT_TRUE(SlotGet(d_->writableFile, global.data(), v));
    EXPECT_EQ(Text(v), "h");
}

TEST_F(DefinitionPassTest, LeftBehindRemovalsTakeOnlyDeletedFieldsValues) {
    for (uint32_t r = 1; r <= 3; ++r) {
        RelationInstance* i = Open(d_, r, kAll);
        ASSERT_EQ(Store(i, Ref(d_, kNumber), std::to_string(r)), 0);
        ASSERT_EQ(Store(i, Ref(d_, kLines), "l"), 0);
        EndRecordEdit(i);
        CloseRelationInstance(&i);
    }
    // A new field and a Text to Number change (no value work), and a
    // deleted field.
    Pending(kMatch, kFieldData, kFieldText, {});
    Pending(kLines, kFieldData, kFieldText, {8, 16});
    // Of the three pending records, just this one has both the remove-values byte and the deleted
    // byte.
    Pending(kNumber, kFieldData, kFieldNumber, {5, 18});
    // Called without a record loop around it: it goes over the records by itself.
    ApplyPendingValueRemovals(d_);
    for (uint32_t r = 1; r <= 3; ++r) {
        EXPECT_EQ(Stored(d_, r, kNumber), "<none>") << r;
        EXPECT_EQ(Stored(d_, r, kLines), "l") << r;
        EXPECT_EQ(Stored(d_, r, kName), "n" + std::to_string(r)) << r;
    }
    uint8_t v[256];
    // The pending records lie under this key of the scratch file, so its absence shows that no
    // work is left to be found again.
    EXPECT_FALSE(SlotGet(d_->scratchFile, Key{2, 1, 253}.data(), v)) << "the level is dropped";
}

// Two digits for each byte, so a return becomes 0d and cannot break the line-by-line exchange with
// the script. The unsigned type keeps bytes above 127 from giving a negative index.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

TEST_F(DefinitionPassTest, TextToNumberMatchesTheReference) {
    // 10,000 texts of up to 600 characters with 0 to 4 returns.
    constexpr uint32_t kRecords = 10000;
    // A fixed seed gives the same texts in each run, so a failing record number can be reproduced.
    std::mt19937 random(27);
    std::vector<std::string> texts;
    for (uint32_t r = 1; r <= kRecords; ++r) {
        std::string text(random() % 601, 'x');
        for (char& c : text) c = char('a' + random() % 26);
        // An empty text gets no returns, which also avoids a remainder by zero below. Positions
        // may repeat, so a text can hold fewer returns than were drawn.
        const uint32_t returns = text.empty() ? 0 : uint32_t(random() % 5);
        for (uint32_t k = 0; k < returns; ++k) text[random() % text.size()] = '\r';
        texts.push_back(text);
        // The fixture has already made records 1 to 3.
        if (r > 3) AddRecord(d_, r, {{kName, "n"}});
        RelationInstance* i = Open(d_, r, kAll);
        ASSERT_EQ(StoreLong(i, Ref(d_, kLines), text), 0) << r;
        EndRecordEdit(i);
        CloseRelationInstance(&i);
    }
    // The process id keeps test processes that run at the same time from writing to one another's
    // fixture.
    const std::string fixture =
        ::testing::TempDir() + "one_line_fixture_" + std::to_string(::getpid()) + ".txt";
    {
        // The inner block closes the stream, so the whole fixture is on disk before the script
        // reads it.
        std::ofstream out(fixture);
        for (const std::string& t : texts) out << Hex(t) << '\n';
    }
    Pending(kLines, kFieldData, kFieldText, {8});
    Pass(ApplyPendingChangesToRecord, 0x1E);

    FILE* p = popen(("python3 " QX_TEST_SCRIPTS "/one_line_reference.py " + fixture).c_str(), "r");
    ASSERT_NE(p, nullptr);
    // A converted text has at most 255 characters, or 510 hex digits, so a line fits in one read.
    // A split line would put r out of step with the record numbers.
    static char line[2048];
    uint32_t r = 0;
    while (std::fgets(line, sizeof line, p)) {
        ++r;
        const std::string expected(line, std::strcspn(line, "\n"));
        const std::string stored = Stored(d_, r, kLines);
        EXPECT_EQ(stored == "<none>" ? "" : Hex(stored), expected) << r;
    }
    pclose(p);
    std::remove(fixture.c_str());
    // If the script cannot start, popen can still succeed and the loop compares nothing; the line
    // count is what makes the test fail then.
    EXPECT_EQ(r, kRecords) << "python3 is needed";
}

}  // namespace

namespace {

using FinishTest = DefinitionPassTest;

// The field's definition changed as the dialog changes it, its pending
// record kept as the change rules keep it.
void Retype(DocumentRecord* d, uint8_t field, uint8_t type, std::initializer_list<size_t> bytes) {
    FieldDefSummary s{};
    FD_GetFieldDefinition(SlotEntry(d->writableFile).handle, FieldKey(field).data(), &s);
    uint8_t record[kPendingChangeSize] = {};
    // Read before s.type is changed, so the type noted as initial is the one the stored values
    // have. A second call finds the record already there and leaves its earlier flags set.
    GetPendingFieldChange(d, FieldKey(field).data(), s.fieldClass, s.type, s.indexFlags,
                          s.indexLanguage, record);
    for (size_t b : bytes) record[b] = 1;
    PutPendingFieldChange(d, FieldKey(field).data(), record);
    s.type = type;
    FD_PutFieldDefinition(SlotEntry(d->writableFile).handle, FieldKey(field).data(), &s);
}

TEST_F(FinishTest, TextToNumberAndBackRunsNoPass) {
    Define(d_, kLines, kFieldData, kFieldText);
    RelationInstance* i = Open(d_, 1, kAll);
    ASSERT_EQ(Store(i, Ref(d_, kLines), "a\rb"), 0);
    EndRecordEdit(i);
    CloseRelationInstance(&i);
    // The order matters: the round that goes back must leave the return in place for the second
    // round, which then turns it into a space for good.
    for (bool back : {true, false}) {
        ASSERT_TRUE(BeginFieldDefinitionEdit(d_));
        Retype(d_, kLines, kFieldNumber, {8, 10});
        // Adds no flags but does not clear bytes 8 and 10 either. The finish must see that the
        // type is again the initial one and leave the values alone.
        if (back) Retype(d_, kLines, kFieldText, {});
        FinishFieldDefinitionEdit(d_);
        EXPECT_EQ(Stored(d_, 1, kLines), back ? "a\rb" : "a b") << back;
        uint8_t v[256];
        EXPECT_FALSE(SlotGet(d_->scratchFile, Key{2, 1, 253}.data(), v));
    }
}

TEST_F(FinishTest, LanguageChangeOfASortFieldMakesTheSetSemiSorted) {
    for (const bool sortedByIt : {true, false}) {
        // A sort entry holds its order in byte 1 and the three-byte field key from byte 2. It
        // starts with 0 and not with a length, so it is stored by its size.
        uint8_t entry[kSortEntryBytes] = {0, kSortAscending};
        const uint8_t field = sortedByIt ? kName : kMatch;
        std::memcpy(entry + 2, FieldKey(field).data(), 3);
        SlotPutSized(d_->writableFile, Join({FieldKey(10), RecordKey(1)}).data(), entry);
        // Set again in each round, because the first one leaves it at 2.
        d_->sorted = 1;
        ASSERT_TRUE(BeginFieldDefinitionEdit(d_));
        FieldDefSummary s{};
        FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kName).data(), &s);
        uint8_t record[kPendingChangeSize] = {};
        GetPendingFieldChange(d_, FieldKey(kName).data(), s.fieldClass, s.type, s.indexFlags,
                              s.indexLanguage, record);
        // Byte 17 notes the changed index language. The record was fetched before the language is
        // raised below, so it still holds the old one.
        record[17] = 1;
        PutPendingFieldChange(d_, FieldKey(kName).data(), record);
        s.indexLanguage = uint8_t(s.indexLanguage + 1);
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kName).data(), &s);
        FinishFieldDefinitionEdit(d_);
        // The changed field is kName in both rounds. Sorted by it, the set drops from 1 to 2;
        // sorted by kMatch, it stays at 1.
        EXPECT_EQ(d_->sorted, sortedByIt ? 2 : 1) << sortedByIt;
    }
}

// The layout's objects as Define Fields opened it are written at the start
// and read again at the finish; the cached class and type of its field
// objects are refreshed only when the run made a field.
TEST_F(FinishTest, CurrentLayoutIsSavedAndTakesInNewFields) {
    Define(d_, kLines, kFieldData, kFieldText);
    const uint8_t layout[] = {1, 1}, none[] = {0};
    LoadCurrentLayout(d_, layout);
    ASSERT_GE(d_->currentLayout, 0);
    LayoutObjectEntry object{};
    SetFieldObjectKeys(&object, FieldKey(kLines).data(), none);
    // The object's cached class and type. They start out equal to the definition, so the change to
    // Number below makes the cached type out of date.
    object.kindBytes[2] = kFieldData, object.kindBytes[3] = kFieldText;
    ASSERT_TRUE(AddLayoutObject(d_->currentLayout, object));  // not saved: the start saves it
    // The round without a new field comes first, while the cached type is still Text; once
    // refreshed to Number, it could no longer show that a refresh was skipped.
    for (const bool newField : {false, true}) {
        ASSERT_TRUE(BeginFieldDefinitionEdit(d_));
        Define(d_, kLines, kFieldData, kFieldNumber);
        if (newField) Define(d_, 40, kFieldData, kFieldText);
        // Set by hand so that a zero after the finish shows that the finish reset it.
        d_->layoutNoAccess = 1;
        FinishFieldDefinitionEdit(d_);
        EXPECT_EQ(d_->layoutNoAccess, 0) << newField;
        LoadCurrentLayout(d_, layout);
        int16_t count = 0;
        Handle list = GetLayoutObjectList(d_->currentLayout, &count);
        // Exactly one object: it was saved at the start, and saving and reading it again in the
        // second round must not double it.
        ASSERT_EQ(count, 1) << newField;
        EXPECT_EQ(LayoutObjectAt(list, 0)->kindBytes[3], newField ? kFieldNumber : kFieldText)
            << newField;
    }
    DisposeLayoutObjectList(d_->currentLayout);
    // The list has just been disposed, so the document must not go on naming it as its current
    // layout.
    d_->currentLayout = -1;
}

}  // namespace
