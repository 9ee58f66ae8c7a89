// Record sets over a field's index: modes, both directions, the end and the
// start, saved places, and the copy of the level a guest walks.
#include "app/records/record_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/records/list_data.h"
#include "plat/control.h"
#include "record_set_support.h"
#include "win/files.h"
#include "win/input.h"

namespace {

using namespace recordsettest;

constexpr uint8_t kName = 1;

// A word as text (phrase joins shown as "+"), and the record's number.
using Entry = std::pair<std::string, uint32_t>;
using Entries = std::vector<Entry>;

class RecordSetsTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("S.QZ3");
        Define(d_, kName, kFieldData, kFieldText, true);
        AddRecord(d_, 1, {{kName, "apple pie"}});
        AddRecord(d_, 2, {{kName, "apple"}});
        AddRecord(d_, 3, {{kName, "fig"}});
    }

    static Entry Decode(const uint8_t* word, const uint8_t* record) {
        std::string text;
        for (int i = 0; i < word[1]; ++i) text += word[2 + i] == 2 ? '+' : char(word[2 + i]);
        uint32_t n = 0;
        for (int i = 0; i < record[1]; ++i) n = n << 8 | record[2 + i];
        return {text, n};
    }
    // Every entry the set yields from where it stands, forwards or backwards.
    static std::vector<Entry> Walk(RecordSet* set, bool forward) {
        std::vector<Entry> entries;
        uint8_t word[kReturnedKeyRoom], record[kReturnedKeyRoom];
        while (forward ? RecordSetNext(set, word, record) : RecordSetPrev(set, word, record))
            entries.push_back(Decode(word, record));
        return entries;
    }
    RecordSet* Build(DocumentRecord* d, uint8_t mode) {
        const FieldRefRecord ref = Ref(d, kName);
        RecordSet* set = nullptr;
        EXPECT_EQ(BuildRecordSet(&ref, mode, &set), 0);
        return set;
    }
    // The file closed and opened again read-only: its fifth slot is its
    // scratch file.
    DocumentRecord* ReopenReadOnly() {
        FileSpec spec = d_->spec;
        CloseDocumentFile(d_);
        d_ = nullptr;
        // A write-protected file opens read-only.
        char path[261];
        GetFileSpecPath(&spec, path);
        SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY);
        DocumentRecord* r = nullptr;
        const int16_t error = OpenDocument(&r, nullptr, &spec, kOpenHidden, nullptr,
                                           kOpenIsDatabase, nullptr, nullptr);
        SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
        return error == 0 ? r : nullptr;
    }
    static bool HasLevel(slots::Slot slot) {
        return SlotKeyExists(slot, Join({FieldKey(1), FieldKey(kName)}).data());
    }

    DocumentRecord* d_ = nullptr;
};

TEST_F(RecordSetsTest, ModesSkipTheOtherKindAndBothDirectionsAgree) {
    const std::vector<Entry> words = {{"apple", 1}, {"apple", 2}, {"fig", 3}, {"pie", 1}};
    const std::vector<Entry> values = {{"apple", 2}, {"apple+pie", 1}, {"fig", 3}};
    for (const auto& [mode, expected] :
         {std::pair{kRecordSetWords, words}, std::pair{kRecordSetWholeValues, values}}) {
        SCOPED_TRACE(int(mode));
        RecordSet* set = Build(d_, mode);
        ASSERT_NE(set, nullptr);
        // Nothing lies before the start.
        EXPECT_TRUE(Walk(set, false).empty());
        const Entries reversed(expected.rbegin(), expected.rend());
        EXPECT_EQ(Walk(set, true), expected);
        // Run off either end, the walk turns round on the entry there.
        EXPECT_EQ(Walk(set, false), reversed);
        EXPECT_EQ(Walk(set, true), expected);
        RecordSetCheck(set);
        EXPECT_FALSE(RecordSetHasFirst(set));
        EXPECT_EQ(Walk(set, false), reversed);
        // A rewind after a walk: again nothing before the start.
        RecordSetCheck(set);
        EXPECT_TRUE(Walk(set, false).empty());
        DisposeRecordSet(&set);
        EXPECT_EQ(set, nullptr);
    }
}

TEST_F(RecordSetsTest, ModeChangeRewindsAndASavedPlaceComesBack) {
    RecordSet* set = Build(d_, kRecordSetWords);
    uint8_t word[kReturnedKeyRoom], record[kReturnedKeyRoom];
    ASSERT_TRUE(RecordSetNext(set, word, record));
    ASSERT_TRUE(RecordSetNext(set, word, record));
    ASSERT_TRUE(RecordSetNext(set, word, record));
    EXPECT_EQ(Decode(word, record), Entry("fig", 3));
    RecordSetSavePosition(set);
    EXPECT_EQ(Walk(set, true), (Entries{{"pie", 1}}));
    RecordSetRestorePosition(set);
    EXPECT_EQ(Walk(set, true), (Entries{{"pie", 1}}));
    SetRecordSetMode(kRecordSetWholeValues, set);
    ASSERT_TRUE(RecordSetNext(set, nullptr, record));
    EXPECT_EQ(Key(record, record + record[0] + 1), RecordKey(2));
    // Leaving the suspect mode tells the user the file is damaged.
    SetRecordSetMode(kRecordSetSuspect, set);
    responder.ExpectAlert(8, 1);
    SetRecordSetMode(kRecordSetWords, set);
    EXPECT_EQ(Walk(set, true).size(), 4u);
    DisposeRecordSet(&set);
}

TEST_F(RecordSetsTest, GuestSetsShareOneCopyOfTheLevelTheLastDisposeDeletes) {
    DocumentRecord* g = nullptr;
    ASSERT_EQ(OpenGuest("S.QZ3", &g), 0);
    ASSERT_NE(g->writableFile, g->workingFile);
    RecordSet* a = Build(g, kRecordSetWords);
    RecordSet* b = Build(g, kRecordSetWholeValues);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(HasLevel(g->writableFile));
    EXPECT_EQ(Walk(b, true).size(), 3u);
    DisposeRecordSet(&a);
    EXPECT_TRUE(HasLevel(g->writableFile));
    EXPECT_EQ(Walk(b, false).size(), 3u);
    DisposeRecordSet(&b);
    EXPECT_FALSE(HasLevel(g->writableFile));
    // The host's own index stays.
    EXPECT_TRUE(HasLevel(d_->workingFile));
    CloseDocumentFile(g);
}

TEST_F(RecordSetsTest, AReadOnlyFileWalksACopyInItsScratchFile) {
    DocumentRecord* r = ReopenReadOnly();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->readOnly && r->writableFile != r->workingFile);
    RecordSet* set = Build(r, kRecordSetWords);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(HasLevel(r->writableFile));
    EXPECT_EQ(Walk(set, true), (Entries{{"apple", 1}, {"apple", 2}, {"fig", 3}, {"pie", 1}}));
    DisposeRecordSet(&set);
    EXPECT_FALSE(HasLevel(r->writableFile));
    CloseDocumentFile(r);
}

TEST_F(RecordSetsTest, ACancelledCopyLeavesNoLevelAndTheNextBuildCopiesAgain) {
    DocumentRecord* r = ReopenReadOnly();
    ASSERT_NE(r, nullptr);
    const FieldRefRecord ref = Ref(r, kName);
    RecordSet* set = nullptr;
    plat::AdvanceClock(1000);
    plat::SetKeyDown(VK_ESCAPE, true);  // the user holds Escape down
    EXPECT_EQ(BuildRecordSet(&ref, kRecordSetWords, &set), 1);
    plat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(set, nullptr);
    EXPECT_FALSE(HasLevel(r->writableFile));
    EXPECT_EQ(BuildRecordSet(&ref, kRecordSetWords, &set), 0);
    EXPECT_EQ(Walk(set, true).size(), 4u);
    DisposeRecordSet(&set);
    CloseDocumentFile(r);
}

TEST_F(RecordSetsTest, AFieldWithoutAnIndexIsIndexedFirst) {
    constexpr uint8_t kLater = 6;
    Define(d_, kLater, kFieldData, kFieldText);
    for (uint32_t r : {1u, 2u})
        SlotPut(d_->workingFile, Join({FieldKey(5), RecordKey(r), FieldKey(kLater)}).data(),
                r == 1 ? reinterpret_cast<const uint8_t*>("\3yew")
                       : reinterpret_cast<const uint8_t*>("\3elm"));
    const FieldRefRecord ref = Ref(d_, kLater);
    RecordSet* set = nullptr;
    ASSERT_EQ(BuildRecordSet(&ref, kRecordSetWords, &set), 0);
    EXPECT_EQ(Walk(set, true), (Entries{{"elm", 2}, {"yew", 1}}));
    DisposeRecordSet(&set);
}

TEST_F(RecordSetsTest, AFieldWithoutAnIndexGives3153) {
    Define(d_, 7, kFieldData, kFieldContainer);
    const FieldRefRecord ref = Ref(d_, 7);
    RecordSet* set = reinterpret_cast<RecordSet*>(1);
    EXPECT_EQ(BuildRecordSet(&ref, kRecordSetWords, &set), kRecordSetNoIndex);
    EXPECT_EQ(set, nullptr);
}

}  // namespace

namespace {

// A list attached to a record set shows its words row by row, each once
// however many records hold it ("apple" is in two), read in any order, each
// in the display form of its field's index; the selection's data is the
// entry as the set returns it.
TEST_F(RecordSetsTest, AListOfIndexEntriesReadsTheSetByRow) {
    RecordSet* set = Build(d_, kRecordSetWords);
    ASSERT_NE(set, nullptr);
    ListHandle list = NewListControl(nullptr, nullptr, 0, 0, 0, 0, shell::kListVerticalBar, false);
    list->style = shell::kListStoredRows;
    AddListRows(list, -1, 4);  // one more row than the set has words
    EXPECT_FALSE(AttachRecordSetToList(list, d_, set, nullptr, 5));
    ASSERT_TRUE(AttachRecordSetToList(list, d_, set, nullptr, kFieldText));
    EXPECT_EQ(ListDisplayKind(list), 3);
    const auto shown = [&](int32_t row) {
        uint8_t text[256];
        EXPECT_TRUE(ListRowText(list, row, text));
        return std::string(text + 1, text + 1 + text[0]);
    };
    for (const auto& [row, text] : std::vector<std::pair<int32_t, std::string>>{
             {1, "Fig"}, {0, "Apple"}, {2, "Pie"}, {2, "Pie"}, {0, "Apple"}, {3, ""}, {1, "Fig"}})
        EXPECT_EQ(shown(row), text) << row;
    SelectListRow(list, 2, 1);
    uint8_t key[256];
    int16_t length = 0;
    ASSERT_TRUE(GetListSelectionData(list, key, &length));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(key + 2, key + 2 + key[1]), "pie");
    const uint8_t fig[] = {4, 3, 'f', 'i', 'g'};
    EXPECT_EQ(FindListRowForKey(list, fig), 1);
    DisposeListControl(&list);
    DisposeRecordSet(&set);
}

}  // namespace
