// The dependency lists of a file built from its definitions: order, modes,
// the special lists, the circularity checks and the rebuild's guarantees.
#include "app/calc/field_dependencies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/records/field_options.h"
#include "dependency_test_support.h"
#include "field_catalog_support.h"

namespace {

using namespace deptest;
namespace fo = field_options;

TEST(DependencyModesTest, MergeAndCombineOverAllPairs) {
    // Rows: the first argument 0 to 4; columns: the second.
    const uint8_t merge[5][5] = {
        {0, 2, 2, 0, 4}, {2, 1, 2, 2, 4}, {2, 2, 2, 2, 4}, {0, 2, 2, 0, 4}, {4, 4, 4, 4, 4}};
    const uint8_t combine[5][5] = {
        {0, 1, 2, 2, 4}, {1, 1, 2, 2, 4}, {2, 1, 2, 2, 4}, {2, 1, 2, 2, 4}, {4, 4, 4, 4, 4}};
    for (uint8_t a = 0; a < 5; ++a)
        for (uint8_t b = 0; b < 5; ++b) {
            EXPECT_EQ(MergeEntryModes(a, b), merge[a][b]) << int(a) << "," << int(b);
            EXPECT_EQ(CombineEntryModes(a, b), combine[a][b]) << int(a) << "," << int(b);
        }
}

TEST_F(DependencyTest, ChainsListEveryDependentAfterWhatItIsReachedThrough) {
    Data(1);                       // A
    Data(2);                       // B
    Calc(3, {"7:1", "7:2", "+"});  // C = A + B
    Calc(4, {"7:3", "#2", "*"});   // D = C * 2
    RebuildFieldDependencies(d_);
    EXPECT_EQ(List(F(1)), "3:0 4:0");
    EXPECT_EQ(List(F(2)), "3:0 4:0");
    EXPECT_EQ(List(F(3)), "4:0");
    // Both calculations depend per repetition on data fields: mode 2 in the
    // master list, none single-valued.
    EXPECT_EQ(List(kMaster), "3:2 4:2");
    EXPECT_FALSE(InSingleValueSet(d_, F(3).data()));
}

TEST_F(DependencyTest, RepeatingSummariesLookupsAndConstantsGetTheirModes) {
    Data(1, kFieldNumber, fo::kRepeating, 5);                // repeating numbers
    Data(2);                                                 // per-repetition input
    Calc(3, {"8:1", "Sum"}, fo::kRepeating, 5);              // Sum(numbers)
    Calc(4, {"8:1", "Sum", "7:2", "+"}, fo::kRepeating, 5);  // ... + input
    Calc(5, {"#7"});                                         // a constant
    Calc(6, {"Today"});                                      // Today alone
    Data(7);                                                 // the match field
    Relationship(1, F(7), F(7));
    Data(8, kFieldNumber, fo::kRepeating | fo::kLookup, 3);  // repeating lookup
    Lookup(8, 1, F(2));
    RebuildFieldDependencies(d_);
    EXPECT_EQ(List(F(1)), "3:1 4:2");
    EXPECT_EQ(List(F(7)), "R1:4 8:2");
    EXPECT_EQ(List(kNewRecord), "5:1 6:1");
    EXPECT_EQ(List(kToday), "6:1");
    EXPECT_TRUE(InSingleValueSet(d_, F(3).data()));
    EXPECT_FALSE(InSingleValueSet(d_, F(4).data()));
}

TEST_F(DependencyTest, ADependentAddedTwiceEndsOnceAtTheEndWithTheMergedMode) {
    DependencyBuild b(d_);
    BeginDependencyBuild(&b);
    AddDependent(&b, F(1).data(), F(2).data(), kEntryWholeField);
    AddDependent(&b, F(1).data(), F(3).data(), kEntrySameRepetition);
    AddDependent(&b, F(9).data(), F(3).data(), kEntrySameRepetition);  // another list between
    EXPECT_EQ(AddDependent(&b, F(1).data(), F(2).data(), kEntrySameRepetition), 2);
    EXPECT_EQ(List(F(1)), "3:0 2:2");
    const std::vector<DependencyEntry> entries = ReadDependencyList(d_, F(1).data());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].number, 3);
}

TEST_F(DependencyTest, ListsPast65535AreRenumberedInOrder) {
    DependencyBuild b(d_);
    BeginDependencyBuild(&b);
    AddDependent(&b, F(1).data(), F(5).data(), kEntrySameRepetition);
    // Each add moves the field to the end under the next number.
    for (int i = 0; i < 65540; ++i)
        AddDependent(&b, F(1).data(), F(uint8_t(2 + i % 2)).data(), kEntrySameRepetition);
    EXPECT_EQ(List(F(1)), "5:0 2:0 3:0");
    const std::vector<DependencyEntry> entries = ReadDependencyList(d_, F(1).data());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_LT(entries[0].number, entries[1].number);
    EXPECT_LT(entries[1].number, entries[2].number);
}

TEST_F(DependencyTest, CircularDefinitionsAreRefusedAndTheRebuildCompletes) {
    Data(1);
    Calc(2, {"7:1", "7:3", "+"});  // X = A + Y
    Calc(3, {"7:2", "#1", "+"});   // Y = X + 1
    Calc(4, {"7:1"});              // unrelated to the cycle
    // Y's list reaches Y through X.
    responder.ExpectAlert(8, 1);  // the file-damaged alert, once: Continue
    RebuildFieldDependencies(d_);
    responder.VerifyDone();
    EXPECT_EQ(List(F(4)), "");
    EXPECT_NE(List(F(1)).find("4:0"), std::string::npos);
    // A tentative "X uses D" where D = X + 1 closes a cycle; "D uses A" none.
    Calc(5, {"7:4", "#1", "+"});
    EXPECT_FALSE(CheckDependencies(d_, F(4).data(), F(5).data()));
    EXPECT_TRUE(CheckDependencies(d_, F(5).data(), F(1).data()));
    EXPECT_FALSE(CheckDependencies(d_, F(4).data(), F(4).data()));
}

TEST_F(DependencyTest, RecalculationListTakesStoredFieldsInMasterOrder) {
    Data(1);
    Data(2);
    Calc(3, {"7:1", "#1", "+"});                            // from A
    Calc(4, {"7:3", "#1", "+"}, 0, 1, kFieldUnstoredCalc);  // unstored
    Calc(5, {"#5"});                                        // constant, mode 1
    Calc(6, {"7:2", "#1", "+"});                            // from B only
    Relationship(1, F(1), F(1));
    RebuildFieldDependencies(d_);
    WorkSlot fields;
    SlotCreateLevel(d_->scratchFile, KeyPath{2, 1, 77}.data(), fields.slot);
    SlotPutKey(fields.slot, F(1).data());
    EXPECT_TRUE(BuildRecalcList(d_, fields.slot, false));
    EXPECT_EQ(List(kRecalc), "3:2");
    EXPECT_TRUE(BuildRecalcList(d_, fields.slot, true));
    EXPECT_EQ(List(kRecalc), "3:2 5:1");
    ClearRecalcList(d_);
    EXPECT_EQ(List(kRecalc), "");
}

TEST_F(DependencyTest, CommitChecksHoldRequiredAndAlwaysValidatedFields) {
    Data(1, kFieldText, 0, 1, fo::kValidateNotEmpty);
    Data(2, kFieldText, 0, 1, fo::kValidateCalculation | fo::kValidateAlways);
    Data(3, kFieldText, 0, 1, fo::kValidateCalculation);
    Data(4, kFieldText, 0, 1, fo::kValidateUnique | fo::kValidateAlways);
    SlotPutKey(d_->databaseFile, KeyPath{22, 3}.data());  // stale: goes
    RebuildFieldDependencies(d_);
    EXPECT_EQ(CommitChecks(), "1 2");
}

TEST_F(DependencyTest, MatchFieldLookupCycles) {
    Data(1);  // the match field
    Data(2);  // the field copied from
    Relationship(1, F(1), F(2));
    Data(3, kFieldNumber, fo::kLookup);  // looks up through 1
    Lookup(3, 1, F(2));
    Calc(4, {"7:3", "#1", "+"});  // over the lookup
    Calc(5, {"7:1", "#1", "+"});  // over the match field alone
    RebuildFieldDependencies(d_);
    const uint8_t relation[] = {2, 1, 1};
    EXPECT_TRUE(IsMatchFieldLookupCycle(d_, relation, F(1).data(), F(3).data()));
    EXPECT_TRUE(IsMatchFieldLookupCycle(d_, relation, F(1).data(), F(4).data()));
    EXPECT_FALSE(IsMatchFieldLookupCycle(d_, relation, F(1).data(), F(5).data()));
}

// The related-reference index gives back this file's field keys as stored
// (they are field keys, not numbered entries: nothing in them is swapped).
TEST_F(DependencyTest, RelatedReferencesGiveTheFieldKeysAsStored) {
    Data(1);  // the match field
    Relationship(1, F(1), F(1));
    Calc(2, {"r:1:7", "#1", "+"});                            // reads field 7 through 1
    Calc(3, {"r:1:7", "#2", "-"}, 0, 1, kFieldUnstoredCalc);  // unstored
    Calc(300, {"r:1:7", "#2", "*"}, 0, 1, kFieldStoredCalc);  // a two-byte key
    RebuildFieldDependencies(d_);
    const uint8_t relation[] = {2, 1, 1};
    std::vector<std::pair<DepKey, uint8_t>> read;
    for (const RelatedReference& r : ReadRelatedReferences(d_, relation, FK(7).data()))
        read.emplace_back(ToKey(r.field.data()), r.fieldClass);
    const std::vector<std::pair<DepKey, uint8_t>> expected = {
        {FK(2), kFieldStoredCalc}, {FK(3), kFieldUnstoredCalc}, {FK(300), kFieldStoredCalc}};
    EXPECT_EQ(read, expected);
}

// A field operand as long as stored code allows names no field: the
// rebuild goes on past it and keeps the other references.
TEST_F(DependencyTest, AnOverlongFieldOperandNamesNoField) {
    Data(1);
    for (const uint8_t length : {uint8_t(200), uint8_t(255)}) {
        std::vector<uint8_t> code = Asm({"7:1"});
        code.push_back(kOpField);
        code.push_back(length);
        code.insert(code.end(), length, uint8_t(0x41));
        const std::vector<uint8_t> plus = Asm({"+"});
        code.insert(code.end(), plus.begin(), plus.end());
        Calc(2, {"7:1"});
        Code(2, code);
        RebuildFieldDependencies(d_);
        EXPECT_EQ(List(F(1)), "2:0") << int(length);
    }
}

TEST_F(DependencyTest, ARebuildCutShortIsRedoneAtTheNextOpen) {
    Data(1);
    Calc(2, {"7:1"});
    SetDependencyRebuildStopForTest(4);
    RebuildFieldDependencies(d_);
    SetDependencyRebuildStopForTest(0);
    EXPECT_FALSE(HasFoundSetDependents());
    RebuildDependenciesAtOpen(d_);
    EXPECT_TRUE(HasFoundSetDependents());
    EXPECT_EQ(List(F(1)), "2:0");
}

TEST_F(DependencyTest, ReadOnlyFilesAreNotRebuiltAtOpen) {
    Data(1);
    Calc(2, {"7:1"});
    d_->readOnly = 1;
    RebuildDependenciesAtOpen(d_);
    EXPECT_FALSE(HasFoundSetDependents());
    d_->readOnly = 0;
    RebuildDependenciesAtOpen(d_);
    EXPECT_TRUE(HasFoundSetDependents());
}

// Fields with names in a catalogue, for references typed in formulas.
class FieldReferenceTest : public DependencyTest {
  protected:
    void SetUp() override {
        DependencyTest::SetUp();
        fieldtest::PutFormatRecord(d_->databaseFile);
        fieldtest::CreateEmptyCatalogue(d_);
    }
    uint8_t Named(const std::string& name) {
        uint8_t id[kFieldIdRoom] = {};
        fieldtest::NewField(d_, name, kFieldData, kFieldNumber, id);
        EXPECT_EQ(id[0], 2) << name;
        return id[2];
    }
};

TEST_F(FieldReferenceTest, TypedNamesBecomeInstructionsOrErrors) {
    const uint8_t price = Named("Price"), unit = Named("Unit Price"), x = Named("X"),
                  c = Named("C"), gone = Named("Gone");
    Calc(c, {"7:" + std::to_string(x), "#1", "+"});  // C = X + 1
    Define(gone, kFieldNone, kFieldNumber, 0, 1);
    struct Case {
        const char* typed;
        uint8_t context;  // 0: a formula of no field
        bool alone;
        int16_t error;
        std::vector<uint8_t> code;
    };
    const Case cases[] = {
        {"Nope", x, false, 102, {}},
        {"Unit\xCAPrice", x, false, 0, {kOpField, 1, unit}},  // found on the retry
        {"Price", x, true, 0, {kOpFieldAlone, 1, price}},
        {"Gone", x, false, 3110, {}},
        {"C", x, false, 3111, {}},  // X would use C, which uses X
        {"X", x, false, 3111, {}},  // X would use itself
        {"C", 0, false, 0, {kOpField, 1, c}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.typed);
        uint8_t name[256];
        fieldtest::PStr(t.typed, name);
        std::vector<uint8_t> code;
        FieldScanState scan;
        const auto context = F(t.context);
        EXPECT_EQ(CompileFieldReference(d_, name, &code, t.context ? context.data() : nullptr,
                                        t.alone, &scan),
                  t.error);
        EXPECT_EQ(code, t.code);
    }
}

TEST_F(DependencyTest, GetSummaryTakesASummaryThenTheSameOne) {
    Data(1);
    Define(2, kFieldSummary, kFieldNumber, 0, 1);
    Define(3, kFieldSummary, kFieldNumber, 0, 1);
    const uint8_t none[] = {0};
    FieldScanState scan{true, true, true, {}};
    EXPECT_EQ(CheckFieldReference(d_, nullptr, F(1).data(), none, kFieldData, &scan), 3114);
    EXPECT_EQ(CheckFieldReference(d_, nullptr, F(2).data(), none, kFieldSummary, &scan), 0);
    EXPECT_FALSE(scan.firstExpected);
    EXPECT_EQ(CheckFieldReference(d_, nullptr, F(3).data(), none, kFieldSummary, &scan), 3115);
    EXPECT_EQ(CheckFieldReference(d_, nullptr, F(2).data(), none, kFieldSummary, &scan), 0);
    EXPECT_FALSE(scan.argumentsPending);
}

// A file opened as the program opens it: its relationships resolve, and the
// open rebuilds the lists when they were never completed.
class OpenedFileTest : public DependencyTest {
  protected:
    void SetUp() override {
        DependencyTest::SetUp();
        spec_ = Spec("OPENED.QZ3");
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        FileRecord file{};
        ASSERT_TRUE(CreateFileSlot(s, &spec_, &file));
        GiveEmptyPasswords(s);
        CloseFileSlot(s);
        SlotFreeId(s);
        Open();
        WorkSlot level;
        SlotOpenLevel(d_->databaseFile, KeyPath{3, 5}.data(), level.slot);
    }
    void TearDown() override {
        if (d_ != &doc_) CloseDocumentFile(d_);
        DependencyTest::TearDown();
    }
    void Open() {
        ASSERT_EQ(OpenDocument(&d_, nullptr, &spec_, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                               nullptr),
                  0);
    }
    void Reopen() {
        CloseDocumentFile(d_);
        Open();
    }
    FileSpec spec_{};
};

TEST_F(OpenedFileTest, ReferencesThroughASelfRelationshipAreChecked) {
    Data(1);                      // the match field
    Calc(2, {"7:1", "#1", "+"});  // X
    Calc(3, {"7:2", "#1", "+"});  // Y = X + 1
    Relationship(1, F(1), F(1));
    const uint8_t relation[] = {2, 1, 1};
    FieldScanState scan;
    // X through the relationship: X itself, or Y which uses X.
    EXPECT_EQ(CheckFieldReference(d_, F(2).data(), F(2).data(), relation, kFieldStoredCalc, &scan),
              3111);
    EXPECT_EQ(CheckFieldReference(d_, F(2).data(), F(3).data(), relation, kFieldStoredCalc, &scan),
              3111);
    EXPECT_EQ(CheckFieldReference(d_, F(3).data(), F(1).data(), relation, kFieldData, &scan), 0);
}

TEST_F(OpenedFileTest, AFileWithoutListsIsRebuiltAtOpenOnce) {
    Data(1);
    Calc(2, {"7:1"});
    SlotDelete(d_->databaseFile, dependency_keys::kLevel.data());
    Reopen();
    EXPECT_EQ(List(F(1)), "2:0");
    // Rebuilt: the next open leaves the lists alone.
    SlotDelete(d_->databaseFile, JoinKeys(dependency_keys::kLevel.data(), F(1).data()).data());
    Reopen();
    EXPECT_EQ(List(F(1)), "");
}

}  // namespace
