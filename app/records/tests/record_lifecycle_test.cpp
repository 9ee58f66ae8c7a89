// Creating and deleting records: duplicates, positions in found sets,
// related records made through a relationship, cascades of deletes
// through relationships, find requests and the container uses of deleted
// records.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/files/sharing.h"
#include "app/records/calc_services.h"
#include "app/records/named_objects.h"
#include "app/records/record_deletion.h"
#include "app/records/related_sets.h"
#include "app/records/relationships.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_keys.h"
#include "app/support/errors.h"
#include "app/support/shell_strings.h"
#include "edit_support.h"
#include "plat/control.h"
#include "win/input.h"

namespace {

using namespace edittest;

// Put builds records straight in the file, without CreateRecord, so a test starts from known keys
// and a known counter. Listed and Records then read back two different things, the keys in the
// list of all records and the records under level 5, and a create or delete has to keep the two in
// agreement.
class LifecycleTest : public EditTest {
  protected:
    // Record r of the file with a name and a match value, its key counter
    // behind it.
    static void Put(DocumentRecord* d, uint32_t r, const std::string& name,
                    const std::string& match) {
        // An empty name or match is left out of the map altogether instead of being stored as an
        // empty value. The number is stored in any case, so Put(d, 2, "", "") still makes a record
        // that holds something.
        std::map<uint8_t, std::string> values;
        if (!name.empty()) values[kName] = name;
        if (!match.empty()) values[kMatch] = match;
        values[kNumber] = std::to_string(r);
        AddRecord(d, r, values);
        // With the counter at r, the next record made gets r + 1: after Put(d_, 1, ...)
        // CreateRecord yields RecordKey(2). Put in ascending order, since a lower r put later
        // moves the counter back.
        SetRecordCounter(d, r);
    }
    // The keys of the list of all records in the working file.
    static std::vector<Key> Listed(DocumentRecord* d) {
        std::vector<Key> keys;
        slots::Slot list = slots::kNoSlot;
        // The slot is taken before the lookup and given back on both paths. A file without the
        // list yields an empty vector.
        NewSlot(&list);
        if (SlotFindLevel(d->workingFile, Key{2, 1, 13}.data(), list)) {
            // A key starts with the count of the bytes after it, so it ends at key + 1 + key[0]:
            // {2, 1, 4} takes three bytes.
            uint8_t key[256] = {};
            while (SlotNextKey(list, key)) keys.emplace_back(key, key + 1 + key[0]);
        }
        SlotFreeId(list);
        return keys;
    }
    static std::vector<uint32_t> Records(DocumentRecord* d) {
        std::vector<uint32_t> numbers;
        // Probes numbers 1 to 20 by existence, so the result is in ascending order and a record
        // above 20 goes unseen. A test that makes more records must check them another way.
        for (uint32_t r = 1; r <= 20; ++r)
            if (SlotKeyExists(d->workingFile, Join({FieldKey(5), RecordKey(r)}).data()))
                numbers.push_back(r);
        return numbers;
    }
};

// The second argument of CreateRecord asks for a copy of the current record. With 0 as the third,
// the new record is left in an open edit, seen as editDepth 1, which the caller ends with
// EndRecordEdit.
TEST_F(LifecycleTest, DuplicatesCopyEveryValueAndLeaveTheSource) {
    Put(d_, 1, "alpha", "m");
    RelationInstance* i = Open(d_, 1);
    ASSERT_EQ(CreateRecord(&i, 1, 0), 0);
    EXPECT_EQ(Current(i), RecordKey(2));
    EXPECT_EQ(i->editDepth, 1);
    // While the edit is open the value is read through the instance; the values in the file are
    // compared once the edit has ended.
    EXPECT_EQ(Read(i, Ref(d_, kName)), "alpha");
    EndRecordEdit(i);
    for (const uint8_t field : {kName, kMatch, kNumber}) {
        EXPECT_EQ(Stored(d_, 2, field), Stored(d_, 1, field));
    }
    EXPECT_EQ(d_->recordCount, 2);
    // The copied name must be entered in the index once for the new record, not missing and not
    // entered twice.
    EXPECT_EQ(EntriesOf(IndexEntries(d_, kName), RecordKey(2)), 1u);
    CloseRelationInstance(&i);
}

TEST_F(LifecycleTest, ANewRecordOfAnUnsortedFoundSetComesLast) {
    for (uint32_t r = 1; r <= 10; ++r) {
        Put(d_, r, "n", "");
        SlotPutKey(d_->writableFile, Join({FieldKey(7), RecordKey(r)}).data());
    }
    // The keys were put straight into level 7, which leaves the count alone, so it has to be set
    // by hand to agree with the ten keys.
    d_->foundCount = 10;
    RelationInstance* i = Open(d_, 3, {2, 1, 7});
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);
    // The instance stands on record 3, yet the new record goes to position 10 + 1 = 11 and not
    // next to it. The sorted case, where it does follow the current one, has its own test below.
    EXPECT_EQ(i->position, 11);
    EXPECT_EQ(d_->foundCount, 11);
    EXPECT_TRUE(SlotKeyExists(d_->writableFile, Join({FieldKey(7), RecordKey(11)}).data()));
    CloseRelationInstance(&i);
}

// Auto-enters a serial into the new record's match field.
class SerialCalc : public CalcServices {
  public:
    // Stands in for the calculation services while a record is being made and writes the serial
    // into that same record through the instance it is handed.
    int16_t RecalcDependents(RelationInstance* instance, const uint8_t* key, int16_t, uint8_t,
                             uint8_t, uint8_t) override {
        // Keys of another shape are answered with 0 and use up no serial, so the first match field
        // filled gets S1.
        if (key[0] != 2 || key[2] != 0) return 0;
        const std::string serial = "S" + std::to_string(++next);
        // The text carries its length in the first byte and its characters after it; the accessor
        // is then given the text and that length.
        uint8_t text[256] = {uint8_t(serial.size())};
        std::memcpy(text + 1, serial.data(), serial.size());
        FieldValueAccessor a{};
        InitValueAccessor(text, nullptr, text[0], &a);
        FieldRefRecord ref;
        ResolveFieldRefByParts(instance->document, kEmptyString, FieldKey(kMatch).data(), &ref);
        StoreFieldValue(instance, &ref, &a, 0, nullptr);
        return 0;
    }
    // Raised before use, so the serials run S1, S2 and so on for the life of the object.
    int next = 0;
};

TEST_F(LifecycleTest, RelatedRecordsTakeTheMatchOrGiveTheirSerialBack) {
    DocumentRecord* lines = File("L.QZ3");
    DefineFields(lines);
    // The name of a record in d_ is matched against the match field in lines, and the option lets
    // a store into an empty row make the record there.
    RelateFiles(d_, kSelf, lines, relations::kAllowCreation);
    Put(d_, 1, "order-1", "");
    Put(d_, 2, "", "");
    RelationInstance* order = Open(d_, 1);

    // A value typed into an empty related row makes a related record.
    RelationInstance* row = nullptr;
    // The call reports that there is no related record and still hands out a row. That row is what
    // the store below turns into a record, and it has to be closed like one that was found.
    EXPECT_EQ(OpenRelationByName(order, FieldKey(kSelf).data(), 1, &row), kNoRelatedRecord);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(Store(row, Ref(lines, kName), "first line"), 0);
    EXPECT_EQ(Current(row), RecordKey(1));
    // The match value is filled in by the store itself, from the name of order 1, so the new line
    // is related to it from the start.
    EXPECT_EQ(Stored(lines, 1, kMatch), "order-1");
    EXPECT_EQ(Stored(lines, 1, kName), "first line");
    CloseRelationInstance(&row);

    // An empty match value with no auto-entered value: 510.
    RelationInstance* empty = Open(d_, 2);
    // Order 2 was put without a name, so there is nothing to copy into the match field of a new
    // line and the store is refused.
    ASSERT_EQ(OpenRelationByName(empty, FieldKey(kSelf).data(), 1, &row), kNoRelatedRecord);
    EXPECT_EQ(Store(row, Ref(lines, kName), "x"), kMatchValueNeeded);
    CloseRelationInstance(&row);

    // With an auto-entered serial it is copied back into the source.
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = kFieldText;
    s.access = 1;
    s.indexFlags = kFieldIndexed;
    s.options1 = 0x0002;
    FD_PutFieldDefinition(SlotEntry(lines->writableFile).handle, FieldKey(kMatch).data(), &s);
    // Set by hand along with the field definition, before the store that has to bring in the
    // serial.
    lines->hasCreationDependents = 1;
    SerialCalc calc;
    // calc lives on the stack of this test, so the services installed before it are kept and put
    // back once the store is done.
    CalcServices* previous = InstallCalcServices(&calc);
    ASSERT_EQ(OpenRelationByName(empty, FieldKey(kSelf).data(), 1, &row), kNoRelatedRecord);
    EXPECT_EQ(Store(row, Ref(lines, kName), "auto"), 0);
    InstallCalcServices(previous);
    // The line becomes record 2, directly after record 1, so the refused store above used up no
    // number. S1 then stands on both sides, in the line's match field and in the name of order 2,
    // which relates the two.
    EXPECT_EQ(Stored(lines, 2, kMatch), "S1");
    EXPECT_EQ(Stored(d_, 2, kName), "S1");
    CloseRelationInstance(&row);

    // A match value the target's index cannot take: 510 as well.
    s.type = kFieldNumber;
    // The match field becomes a number field while order 3 is named "abc", which holds no digit to
    // index.
    FD_PutFieldDefinition(SlotEntry(lines->writableFile).handle, FieldKey(kMatch).data(), &s);
    Put(d_, 3, "abc", "");
    RelationInstance* letters = Open(d_, 3);
    OpenRelationByName(letters, FieldKey(kSelf).data(), 0, &row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Store(row, Ref(lines, kName), "y"), kMatchValueNeeded);
    CloseRelationInstance(&row);
    CloseRelationInstance(&letters);
    CloseRelationInstance(&empty);
    CloseRelationInstance(&order);
}

TEST_F(LifecycleTest, DeletingTheOnlyRecordLeavesNoCurrentRecord) {
    Put(d_, 1, "only", "");
    RelationInstance* i = Open(d_, 1);
    d_->mainInstance = i;
    // The last record key is set to record 1 first, so that finding {2, 1, 0} afterwards shows
    // that the delete reset it.
    std::copy_n(RecordKey(1).begin(), 3, d_->lastRecordKey.begin());
    EXPECT_EQ(DeleteCurrentRecord(i), 0);
    EXPECT_FALSE(HasCurrentRecord(i));
    EXPECT_EQ(Key(d_->lastRecordKey.begin(), d_->lastRecordKey.begin() + 3), (Key{2, 1, 0}));
    EXPECT_EQ(d_->recordCount, 0);
    EXPECT_TRUE(Records(d_).empty());
    EXPECT_TRUE(IndexEntries(d_, kName).empty());
    EXPECT_FALSE(SlotKeyExists(d_->workingFile, Join({FieldKey(13), RecordKey(1)}).data()));
    // The size is asserted before entry 0 is read, so an empty log ends the test here instead of
    // indexing past its end.
    ASSERT_EQ(PluginEventLog().size(), 1u);
    EXPECT_EQ(PluginEventLog()[0].event, kPluginRecordsDeleted);
    // With no current record left, a second delete reports an error and changes nothing further.
    EXPECT_EQ(DeleteCurrentRecord(i), kNoRelatedRecord);
    // The document must not go on pointing at an instance that is about to be closed.
    d_->mainInstance = nullptr;
    CloseRelationInstance(&i);
}

// A file whose record counter is behind its records (lost, or never
// written by whatever made the file): a new record passes over the keys in
// use instead of merging into an existing record.
TEST_F(LifecycleTest, ANewRecordPassesOverKeysInUseWhenTheCounterIsBehind) {
    // AddRecord is called directly and not through Put, so the counter stays where it was while
    // keys 1 to 3 are taken.
    for (uint32_t r = 1; r <= 3; ++r) AddRecord(d_, r, {{kName, "kept " + std::to_string(r)}});
    RelationInstance* i = Open(d_, 1);
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);
    // Keys 1, 2 and 3 are passed over, so the new record gets 4, and the texts of the three old
    // records must be as they were.
    EXPECT_EQ(Current(i), RecordKey(4));
    EXPECT_EQ(d_->recordCount, 4);
    for (uint32_t r = 1; r <= 3; ++r)
        EXPECT_EQ(Stored(d_, r, kName), "kept " + std::to_string(r));
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);
    EXPECT_EQ(Current(i), RecordKey(5)) << "the counter moved on with the keys passed over";
    CloseRelationInstance(&i);
}

// After a delete the record after the deleted one becomes current, and
// after the last one's the new last: the position follows.
TEST_F(LifecycleTest, DeletingARecordMakesItsNeighbourCurrent) {
    for (uint32_t r = 1; r <= 20; ++r) Put(d_, r, "n", "");
    RelationInstance* all = Open(d_, 1);
    d_->mainInstance = all;
    struct Step {
        int32_t at;        // the position deleted
        uint32_t current;  // the record then current
        int32_t position;
    };
    // The steps run on one set, each on what the one before left. Records 1 to 21 remain at the
    // start. Deleting position 2 takes record 2 and brings record 3 there. Position 20 is then
    // record 21, the last, so record 20 becomes current at 19. Deleting position 1 takes record 1,
    // and record 3 moves up to it.
    const Step steps[] = {{2, 3, 2}, {20, 20, 19}, {1, 3, 1}};
    // A new record and its duplicate at the end, the duplicate deleted:
    // the new one, now last, is current.
    ASSERT_EQ(CreateRecord(&all, 0, 1), 0);
    EndRecordEdit(all);
    ASSERT_EQ(CreateRecord(&all, 1, 0), 0);
    EXPECT_EQ(RelationRecordPosition(all), 22);
    // The duplicate is deleted with its edit still open, as the third argument 0 leaves it. Of 22
    // records it was the last, so the position falls to 21.
    EXPECT_EQ(DeleteCurrentRecord(all), 0);
    EXPECT_EQ(Current(all), RecordKey(21));
    EXPECT_EQ(RelationRecordPosition(all), 21);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        ASSERT_TRUE(GotoRelatedRecord(all, step.at));
        EXPECT_EQ(DeleteCurrentRecord(all), 0);
        EXPECT_EQ(Current(all), RecordKey(step.current));
        EXPECT_EQ(RelationRecordPosition(all), step.position);
    }
    d_->mainInstance = nullptr;
    CloseRelationInstance(&all);
}

TEST_F(LifecycleTest, CascadesFollowOnlyDeletingRelationships) {
    DocumentRecord* b = File("B.QZ3");
    DocumentRecord* c = File("C.QZ3");
    DefineFields(b);
    DefineFields(c);
    // One run of the cascade: the options of the three relationships, and the record numbers that
    // must be left in B and C once A1 is deleted.
    struct Case {
        const char* what;
        uint16_t aToB, bToC, aToC;
        std::vector<uint32_t> leftB, leftC;
    };
    // In the chain, A1 "k" takes B1 and B2, and B1 "x" takes C1, while B3 "other" and C2 "y" match
    // nothing deleted and stay. Without the option the same matches exist and no related record
    // goes.
    const std::vector<Case> cases = {
        {"no delete option", 0, relations::kDeleteRelated, 0, {1, 2, 3}, {1, 2}},
        {"chain A to B to C", relations::kDeleteRelated, relations::kDeleteRelated, 0, {3}, {2}},
        {"C reached twice",
         relations::kDeleteRelated,
         relations::kDeleteRelated,
         relations::kDeleteRelated,
         {3},
         {2}},
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(c0.what);
        // A1 "k" relates B1, B2 (match "k"); B1 "x" relates C1 (match "x");
        // A1 relates C1 directly too when aToC is set (C's match "k" on C1).
        for (DocumentRecord* d : {d_, b, c}) {
            // Clears what the case before left. The relationships of that case are still defined,
            // so a delete here may cascade into the next file; each record is therefore looked up
            // just before it is opened.
            for (uint32_t r = 1; r <= 3; ++r)
                if (SlotKeyExists(d->workingFile, Join({FieldKey(5), RecordKey(r)}).data())) {
                    RelationInstance* i = Open(d, r);
                    d->mainInstance = nullptr;
                    DeleteCurrentRecord(i);
                    CloseRelationInstance(&i);
                }
        }
        Put(d_, 1, "k", "");
        Put(b, 1, "x", "k");
        Put(b, 2, "", "k");
        Put(b, 3, "", "other");
        Put(c, 1, "", "x");
        Put(c, 2, "", "y");
        // Defined again for each case under the same field numbers, with that case's options. An
        // option of 0 still leaves a relationship, one that does not delete.
        RelateFiles(d_, 8, b, c0.aToB);
        RelateFiles(b, 8, c, c0.bToC);
        RelateFiles(d_, 7, c, c0.aToC);
        // The clearing deletes above log events as well, and the count below has to start from
        // nothing.
        ClearPluginEventLog();
        RelationInstance* a1 = Open(d_, 1);
        EXPECT_EQ(DeleteCurrentRecord(a1), 0);
        CloseRelationInstance(&a1);
        EXPECT_TRUE(Records(d_).empty());
        EXPECT_EQ(Records(b), c0.leftB);
        EXPECT_EQ(Records(c), c0.leftC);
        EXPECT_EQ(b->recordCount, int32_t(c0.leftB.size()));
        // One event for A1 and one for each record gone from B and C: 1 + 0 + 0 = 1 without the
        // option, 1 + 2 + 1 = 4 for the chain. A record reported twice would raise the sum.
        EXPECT_EQ(PluginEventLog().size(), 1u + (3 - c0.leftB.size()) + (2 - c0.leftC.size()));
        // No delete may leave level 203 behind in the scratch file; the refused and the cancelled
        // deletes below are held to the same rule.
        for (DocumentRecord* d : {d_, b, c})
            EXPECT_FALSE(SlotKeyExists(d->scratchFile, FieldKey(203).data()));
    }
}

TEST_F(LifecycleTest, AReadOnlyRelatedFileStopsTheCascade) {
    DocumentRecord* b = File("B.QZ3");
    DefineFields(b);
    Put(d_, 1, "k", "");
    Put(b, 1, "", "k");
    RelateFiles(d_, 8, b, relations::kDeleteRelated);
    // Made read-only once its record is in place, and writable again before the checks.
    b->readOnly = 1;
    RelationInstance* a1 = Open(d_, 1);
    EXPECT_EQ(DeleteCurrentRecord(a1), kNoPermission);
    b->readOnly = 0;
    // The refusal covers the source record too. If A1 went while B1 had to stay, B1 would be left
    // without the record it belongs to.
    EXPECT_EQ(Records(d_), std::vector<uint32_t>{1});
    EXPECT_EQ(Records(b), std::vector<uint32_t>{1});
    EXPECT_FALSE(SlotKeyExists(d_->scratchFile, FieldKey(203).data()));
    CloseRelationInstance(&a1);
}

TEST_F(LifecycleTest, DeletingAFindRequestTouchesNothingElse) {
    Put(d_, 1, "kept", "");
    // A path of two parts; the first byte counts the four bytes after it. Find requests are kept
    // at this level of the writable file, apart from the records.
    const Key requests = {4, 1, 6, 1, 5};
    RelationInstance* q = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, requests.data(), 1, &q));
    ASSERT_EQ(CreateRecord(&q, 0, 0), 0);
    // The request holds the same text as the name of record 1, so a delete that went by value
    // instead of by key would show up below.
    ASSERT_EQ(Store(q, Ref(d_, kName), "kept"), 0);
    EndRecordEdit(q);
    ASSERT_EQ(CreateRecord(&q, 0, 1), 0);
    EXPECT_EQ(d_->requestCount, 2);
    EXPECT_EQ(DeleteCurrentRecord(q), 0);
    // Requests have a count of their own. The second one goes, the first stays, and neither
    // recordCount nor the plugin event log notices.
    EXPECT_EQ(d_->requestCount, 1);
    EXPECT_FALSE(SlotKeyExists(d_->writableFile, Join({requests, RecordKey(2)}).data()));
    EXPECT_TRUE(SlotKeyExists(d_->writableFile, Join({requests, RecordKey(1)}).data()));
    EXPECT_EQ(Records(d_), std::vector<uint32_t>{1});
    EXPECT_EQ(d_->recordCount, 1);
    EXPECT_TRUE(PluginEventLog().empty());
    CloseRelationInstance(&q);
}

TEST_F(LifecycleTest, DeletedRecordsGiveUpTheirContainers) {
    Put(d_, 1, "a", "");
    d_->hasContainerFields = 1;
    RelationInstance* i = Open(d_, 1);
    const std::vector<uint8_t> name = StorePicture(i, Ref(d_, kPicture), "data");
    ASSERT_EQ(CreateRecord(&i, 1, 1), 0);
    // The duplicate refers to the same stored picture and makes no second copy, so the uses go
    // from 1 to 2. Each delete takes one use away, and the last brings the count to 0.
    EXPECT_EQ(Uses(d_, name.data()), 2u);
    EXPECT_EQ(DeleteCurrentRecord(i), 0);
    EXPECT_EQ(Uses(d_, name.data()), 1u);
    RelationInstance* first = Open(d_, 1);
    EXPECT_EQ(DeleteCurrentRecord(first), 0);
    EXPECT_EQ(Uses(d_, name.data()), 0u);
    CloseRelationInstance(&first);
    CloseRelationInstance(&i);
}

TEST_F(LifecycleTest, AFailedDuplicateLeavesNoKeyAndNoCount) {
    Put(d_, 1, "a", "");
    RelationInstance* i = Open(d_, 1);
    // Every other entry of the table taken: the duplicate's copy cannot be made.
    std::vector<RelationInstance*> taken;
    // Entries are allocated until the table refuses one. They are kept in a list because the test
    // has to give them back by itself.
    RelationInstance* extra = nullptr;
    while (AllocRelationInstance(d_, &extra)) taken.push_back(extra);
    // The duplicate fails part way, so whatever was begun must be undone: the count, the key in
    // the list of all records, the record itself, the edit and the lock on record 2. The instance
    // is back on its source.
    EXPECT_EQ(CreateRecord(&i, 1, 0), -1);
    EXPECT_EQ(d_->recordCount, 1);
    EXPECT_EQ(Current(i), RecordKey(1));
    EXPECT_EQ(i->editDepth, 0);
    EXPECT_EQ(Records(d_), std::vector<uint32_t>{1});
    EXPECT_FALSE(SlotKeyExists(d_->workingFile, Join({FieldKey(13), RecordKey(2)}).data()));
    EXPECT_TRUE(GuestLockModes(d_, Join({FieldKey(5), RecordKey(2)}), true).empty());
    // These entries came from AllocRelationInstance and were not opened on a set, so they are
    // released and not closed.
    for (RelationInstance* r : taken) ReleaseRelationInstance(r);
    // The same call now succeeds, so the failure left nothing behind that blocks the next attempt.
    // How many records exist is checked, not which key the new one got.
    ASSERT_EQ(CreateRecord(&i, 1, 1), 0);
    EXPECT_EQ(d_->recordCount, 2);
    EXPECT_EQ(Records(d_).size(), 2u);
    CloseRelationInstance(&i);
}

// A record went: the user presses Escape, and the next progress update
// polls.
void EscapeOnEvent(const PluginEvent&) {
    // The key stays down after this returns; the test lifts it once the delete has come back.
    plat::SetKeyDown(VK_ESCAPE, true);
    plat::AdvanceClock(200);
}

TEST_F(LifecycleTest, AFoundSetSkipsHeldRecordsAndACancelKeepsWhatWent) {
    const Key found = {2, 1, 7};
    for (uint32_t r = 1; r <= 6; ++r) {
        Put(d_, r, "n", "");
        // Record 6 is kept out of the found set, so it shows that the delete keeps to the list it
        // is given.
        if (r != 6) SlotPutKey(d_->writableFile, Join({found, RecordKey(r)}).data());
    }
    d_->foundCount = 5;
    // The name starts with its length, written as the octal escape \7; the V after it is no octal
    // digit, so the escape ends there.
    sharing::SetUserName(reinterpret_cast<const uint8_t*>("\7Visitor"));
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("E.QZ3", &guest), 0);
    RelationInstance* held = Open(guest, 3);
    // An open edit by another user of the file holds record 3 for as long as it lasts.
    ASSERT_EQ(BeginRecordEdit(held, 0), 0);
    int32_t failed = 0;
    // The held record is passed over and the delete goes on: 1, 2, 4 and 5 go, 3 is counted as
    // failed and stays in the found set, and its error becomes the result.
    EXPECT_EQ(DeleteRecordList(d_, found.data(), &failed), kRecordInUse);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Records(d_), (std::vector<uint32_t>{3, 6}));
    EXPECT_EQ(d_->recordCount, 2);
    EXPECT_EQ(d_->foundCount, 1);
    // Ended before the second part, so that record 3 is no longer held there.
    EndRecordEdit(held);
    CloseRelationInstance(&held);

    // Cancelled after the first record went: it stays deleted, the rest stay.
    for (uint32_t r = 7; r <= 10; ++r) {
        Put(d_, r, "n", "");
        SlotPutKey(d_->writableFile, Join({found, RecordKey(r)}).data());
    }
    // The found set is now 3, 7, 8, 9 and 10. With record 6 outside it the file has six records,
    // so one delete leaves 5 records and 4 found.
    d_->foundCount = 5;
    SetPluginEventObserver(EscapeOnEvent);
    EXPECT_EQ(DeleteRecordList(d_, found.data(), &failed), 1);
    plat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(Records(d_).size(), 5u);
    EXPECT_EQ(d_->recordCount, 5);
    EXPECT_EQ(d_->foundCount, 4);
    EXPECT_FALSE(SlotKeyExists(d_->scratchFile, FieldKey(203).data()));
}

TEST_F(LifecycleTest, DeletingEveryRecordOfASingleUserFileEmptiesItAtOnce) {
    // A file of one user keeps its record list in the file itself.
    d_->perUserFile = d_->workingFile;
    d_->hasContainerFields = 1;
    for (uint32_t r = 1; r <= 3; ++r) Put(d_, r, "n" + std::to_string(r), "");
    RelationInstance* i = Open(d_, 1);
    const std::vector<uint8_t> name = StorePicture(i, Ref(d_, kPicture), "data");
    // One made here too: the list of all records is written through a slot
    // of its own from now on.
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);
    EXPECT_EQ(Listed(d_), (std::vector<Key>{RecordKey(1), RecordKey(2), RecordKey(3), RecordKey(4),
                                            RecordKey(5)}));
    d_->mainInstance = i;
    ClearPluginEventLog();
    int32_t failed = 0;
    // The list given is the list of all records, so the whole file is emptied. The error is 0 and
    // the record count, the index entries, the current record and the container uses must all be
    // gone.
    EXPECT_EQ(DeleteRecordList(d_, Key{2, 1, 13}.data(), &failed), 0);
    EXPECT_EQ(d_->recordCount, 0);
    EXPECT_TRUE(Records(d_).empty());
    EXPECT_TRUE(IndexEntries(d_, kName).empty());
    EXPECT_FALSE(HasCurrentRecord(i));
    EXPECT_EQ(Uses(d_, name.data()), 0u);
    // One event with an empty value stands for the whole file, where a delete record by record
    // would log five.
    ASSERT_EQ(PluginEventLog().size(), 1u);
    EXPECT_TRUE(PluginEventLog()[0].value.empty());
    // New records start again after an emptied file, listed there alone.
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);
    EXPECT_EQ(d_->recordCount, 1);
    // The key is taken from the instance because the test does not fix the number a new record
    // gets here. What matters is that no old key is still listed beside it.
    EXPECT_EQ(Listed(d_), std::vector<Key>{Current(i)});
    d_->mainInstance = nullptr;
    CloseRelationInstance(&i);
}

TEST_F(LifecycleTest, TemporaryListsAreNumberedInTheThirdSlot) {
    uint8_t first[256] = {}, second[256] = {}, scan[256] = {};
    slots::Slot slot = slots::kNoSlot;
    NewSlot(&slot);
    // The call writes the path of the new list into first and leaves the slot on it, so the key
    // put next lands in list 1.
    NewTempList(d_, first, slot);
    SlotPutKey(slot, RecordKey(9).data());
    // The same slot is moved on to list 2. List 1 and its key must still be there afterwards,
    // although no slot stands on it any more.
    NewTempList(d_, second, slot);
    SlotFreeId(slot);
    EXPECT_EQ(Key(first, first + first[0] + 1), Join({FieldKey(202), RecordKey(1)}));
    EXPECT_EQ(Key(second, second + second[0] + 1), Join({FieldKey(202), RecordKey(2)}));
    EXPECT_TRUE(
        SlotKeyExists(d_->scratchFile, Join({FieldKey(202), RecordKey(1), RecordKey(9)}).data()));
    NewObjectScanLevel(d_, scan);
    // Scan levels are numbered apart from the temporary lists: this one is number 1 although two
    // lists exist. The caller deletes it by its path.
    EXPECT_EQ(Key(scan, scan + scan[0] + 1), Join({FieldKey(19), RecordKey(1)}));
    EXPECT_TRUE(SlotKeyExists(d_->scratchFile, scan));
    DeleteObjectScanLevel(d_, scan);
    EXPECT_FALSE(SlotKeyExists(d_->scratchFile, scan));
}

TEST_F(LifecycleTest, ANewRecordOfASortedSetFollowsTheCurrentOne) {
    Put(d_, 1, "c", "");
    Put(d_, 2, "a", "");
    Put(d_, 3, "b", "");
    // The order: the name ascending, entry 1 of a sort order level.
    const Key order = FieldKey(10);
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotCreateLevel(d_->writableFile, order.data(), level);
    std::array<uint8_t, 15> entry{};
    // The direction goes into byte 1 and the path of the field from byte 2 on; the rest of the
    // entry stays zero.
    entry[1] = kSortAscending;
    const Key field = FieldKey(kName);
    std::copy(field.begin(), field.end(), entry.begin() + 2);
    // The entry's number is written in two bytes, 0 and 1, after the length bytes 3 and 2.
    const uint8_t first[] = {3, 2, 0, 1};
    SlotPutSized(level, first, entry);
    SlotFreeId(level);
    RelationInstance* all = Open(d_, 0);
    d_->mainInstance = all;
    ASSERT_EQ(SortDocumentSet(d_, Key{2, 1, 13}.data(), order.data()), 0);
    // By name the order is a, b, c, which is records 2, 3, 1, so position 2 is record 3.
    ASSERT_TRUE(GotoRelatedRecord(all, 2));
    EXPECT_EQ(Current(all), RecordKey(3));
    ASSERT_EQ(CreateRecord(&all, 0, 1), 0);
    EXPECT_EQ(Current(all), RecordKey(4));
    // The new record has no name to sort by. It is placed right after the current one, at 2 + 1 =
    // 3, and the walk below gives 2, 3, 4, 1.
    EXPECT_EQ(all->position, 3);
    std::vector<Key> walked;
    ASSERT_TRUE(GotoRelatedRecord(all, 1));
    WalkPosition w;
    // The walk starts on the current record, so that one is noted before the first step. A walk
    // that was begun is ended before the instance is closed.
    ASSERT_TRUE(BeginRelationWalk(all, 0, &w));
    do walked.push_back(Current(all));
    while (StepRelationWalk(all, 1));
    EndRelationWalk(all);
    EXPECT_EQ(walked, (std::vector<Key>{RecordKey(2), RecordKey(3), RecordKey(4), RecordKey(1)}));
    d_->mainInstance = nullptr;
    CloseRelationInstance(&all);
}

TEST_F(LifecycleTest, TheTextsOfDeletesAndHeldRecords) {
    // The list number and the index within it, with the text expected there.
    const std::vector<std::pair<std::pair<int16_t, int16_t>, std::string>> strings = {
        {{284, 4}, "Preparing delete..."},
        {{284, 5}, "Finding related records..."},
        {{284, 6}, "Records remaining to delete:"},
        {{235, 3}, "Your password does not enable you to do this, or this file is not modifiable."},
        {{236, 3}, "This field is not modifiable."},
        {{240, 6},
         "This operation cannot be completed because one or more required related files are "
         "missing."},
    };
    for (const auto& [at, text] : strings) {
        uint8_t out[256] = {};
        GetIndexedString(out, at.first, at.second);
        EXPECT_EQ(Text(out), text);
    }
    const uint8_t holder[] = {7, 'V', 'i', 's', 'i', 't', 'o', 'r'};
    // One parameter fills both places in the text where the name appears.
    ParamText(holder, nullptr, nullptr, nullptr);
    // The alert expected and the answer to it are set up before the alert is shown.
    responder.ExpectAlert(1530, 1);
    Alert(1530, -1);
    EXPECT_EQ(responder.shown().back().text,
              "Visitor is modifying this record.  You cannot use it until Visitor is finished.");
}

}  // namespace
