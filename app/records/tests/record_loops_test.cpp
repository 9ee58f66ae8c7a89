// Record loops (stops, failures, related sets, options), subtracting record
// lists, omitting records and the record flag entry.
#include "app/records/record_loops.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/records/calc_services.h"
#include "app/records/relation_table.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;

// The relationship in field 9 joins the id to the parent field of the same file, so the records
// related to a record are those that name it as parent.
constexpr uint8_t kId = 1, kParent = 2, kRel = 9;
// Paths of the list of all records and of the found set.
const Key kAll = {2, 1, 13}, kFound = {2, 1, 7};

// What a routine saw, and what it answers at which visit.
struct Visits {
    // Record numbers in the order of the visits, with the flags of the instance at the same index.
    std::vector<uint32_t> records;
    std::vector<std::pair<uint8_t, uint8_t>> flags;  // recalcDependents, notifyWindows
    std::vector<int16_t> answers;                    // by visit; 0 beyond
};

uint32_t Number(const RelationInstance* r) {
    uint32_t n = 0;
    // The byte after the length says how many bytes the number has, highest first: {2, 1, 7} gives
    // 7 and {3, 2, 1, 4} gives 1 * 256 + 4 = 260.
    for (int i = 0; i < r->recordKey[1]; ++i) n = n << 8 | r->recordKey[2 + i];
    return n;
}

// The argument must be a Visits. The visit is noted before it is answered, so a record at which
// the loop stops is still in the list.
int16_t Visit(RelationInstance* r, void* argument) {
    auto* v = static_cast<Visits*>(argument);
    v->records.push_back(Number(r));
    v->flags.emplace_back(r->recalcDependents, r->notifyWindows);
    const size_t i = v->records.size() - 1;
    return i < v->answers.size() ? v->answers[i] : 0;
}

class RecordLoopTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("L.QZ3");
        Define(d_, kId, kFieldData, kFieldText, true);
        Define(d_, kParent, kFieldData, kFieldText, true);
        Relate(d_, kRel, kId, kParent);
        // Ten records; 4 and 7 are the children of 1, 9 of 2.
        for (uint32_t r = 1; r <= 10; ++r) {
            // Three records have a parent and the others an empty one, so a loop over related sets
            // meets both kinds.
            const std::string parent = r == 4 || r == 7 ? "1" : r == 9 ? "2" : "";
            AddRecord(d_, r, {{kId, std::to_string(r)}, {kParent, parent}});
        }
    }
    std::vector<uint32_t> List(const Key& path) {
        std::vector<uint32_t> keys;
        slots::Slot level = slots::kNoSlot;
        NewSlot(&level);
        if (SlotFindLevel(d_->writableFile, path.data(), level)) {
            // Takes the number from byte 2 alone, which is enough for the one-byte keys of records
            // 1 to 10. A missing level gives an empty list.
            uint8_t key[kReturnedKeyRoom];
            while (SlotNextKey(level, key)) keys.push_back(key[2]);
        }
        SlotFreeId(level);
        return keys;
    }
    // The set at path sorted by the id field as text: 1, 10, 2, 3, ... 9.
    void SortById(const Key& path) {
        const Key order = {2, 1, 10};
        slots::Slot level = slots::kNoSlot;
        NewSlot(&level);
        SlotCreateLevel(d_->writableFile, order.data(), level);
        std::array<uint8_t, 15> entry{};
        // The direction goes into byte 1 and the path of the id field into bytes 2 to 4.
        entry[1] = kSortAscending;
        entry[2] = 2, entry[3] = 1, entry[4] = kId;
        const uint8_t key[] = {3, 2, 0, 1};
        SlotPutSized(level, key, entry);
        SlotFreeId(level);
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_EQ(SortDocumentSet(d_, path.data(), order.data()), 0);
        ASSERT_TRUE(d_->sorted);
    }
    DocumentRecord* d_ = nullptr;
};

TEST_F(RecordLoopTest, StopsFailuresAndRelatedSets) {
    struct Case {
        const char* name;
        bool related;
        std::vector<int16_t> answers;
        int16_t error;
        int32_t failed;
        std::vector<uint32_t> visited;
    };
    const std::vector<uint32_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // An answer of 1 stops the loop at once and is returned. Another nonzero answer counts as a
    // failure and the loop goes on: 7 at record 4 and 9 at record 9 give two failures, and the
    // later error, 9, is the result. A stop inside a related set ends the whole loop and not just
    // that set.
    const Case cases[] = {
        {"stop at the third", false, {0, 0, 1}, 1, 0, {1, 2, 3}},
        {"two failures of ten", false, {0, 0, 0, 7, 0, 0, 0, 0, 9}, 9, 2, all},
        {"every record", false, {}, 0, 0, all},
        // Record 1 relates to 4 and 7, record 2 to 9; the others to none.
        {"related records", true, {}, 0, 0, {4, 7, 9}},
        {"a stop in a related set", true, {1}, 1, 0, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Visits v;
        v.answers = c.answers;
        // Starts at -1, so that a 0 can only have been written by the loop.
        int32_t failed = -1;
        const Key rel = FieldKey(kRel);
        EXPECT_EQ(RunRecordLoop(d_, kAll.data(), c.related ? rel.data() : nullptr, 283,
                                kLoopShowProgress, Visit, &v, &failed),
                  c.error);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(v.records, c.visited);
    }
    // The loop's instance is closed again.
    EXPECT_EQ(RecordState().relationsInUse, 0);
}

TEST_F(RecordLoopTest, OptionsReachTheInstanceAndRecordWideDependentsFollowOnce) {
    // Notes the key of each request for a record-wide recalculation, to show how often it is made
    // and for which key.
    struct Double : CalcServices {
        std::vector<Key> lists;
        void RecalcRecordWideDependents(DocumentRecord*, const uint8_t* key) override {
            lists.emplace_back(key, key + key[0] + 1);
        }
    } calc;
    InstallCalcServices(&calc);
    Visits v;
    int32_t failed = 0;
    // With these options the instance has both flags off during the visits, and in place of a
    // recalculation at each of the ten records a single request follows.
    EXPECT_EQ(RunRecordLoop(d_, kAll.data(), nullptr, 286, 0x1E, Visit, &v, &failed), 0);
    ASSERT_EQ(v.flags.size(), 10u);
    EXPECT_EQ(v.flags[0], (std::pair<uint8_t, uint8_t>{0, 0}));
    EXPECT_EQ(calc.lists, (std::vector<Key>{{2, 1, 250}}));
    // Emptied, so that flags[0] belongs to the second run. There the recalculation flag is on and
    // no further request is noted.
    v = {};
    EXPECT_EQ(RunRecordLoop(d_, kAll.data(), nullptr, 286, 0, Visit, &v, &failed), 0);
    EXPECT_EQ(v.flags[0], (std::pair<uint8_t, uint8_t>{1, 0}));
    EXPECT_EQ(calc.lists.size(), 1u);
    // calc is local to this test, so it is taken out before it goes away.
    InstallCalcServices(nullptr);
}

TEST_F(RecordLoopTest, ASortedSetIsWalkedInItsOrderUnlessKeyOrderIsAsked) {
    RelationInstance* main = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, kAll.data(), 0, &main));
    d_->mainInstance = main;
    SortById(kAll);
    // The ids are sorted as text, so "10" comes right after "1" and before "2".
    const std::vector<uint32_t> sorted = {1, 10, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const auto& [options, expected] :
         {std::pair{uint8_t(0), sorted},
          std::pair{uint8_t(kLoopKeyOrder),
                    std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}) {
        Visits v;
        int32_t failed = 0;
        EXPECT_EQ(RunRecordLoop(d_, kAll.data(), nullptr, 283, options, Visit, &v, &failed), 0);
        EXPECT_EQ(v.records, expected) << int(options);
    }
    // Omitting from the sorted set keeps the order without the records.
    SetCurrentRecordKey(main, RecordKey(2).data());
    OmitRecords(main, 1);
    EXPECT_EQ(Current(main), RecordKey(3));
    EXPECT_TRUE(d_->sorted);
    Visits v;
    int32_t failed = 0;
    EXPECT_EQ(RunRecordLoop(d_, kFound.data(), nullptr, 283, 0, Visit, &v, &failed), 0);
    EXPECT_EQ(v.records, (std::vector<uint32_t>{1, 10, 3, 4, 5, 6, 7, 8, 9}));
    CloseRelationInstance(&main);
}

TEST_F(RecordLoopTest, SubtractingAListFromAnother) {
    // No found set yet: it becomes a copy of all records.
    SubtractRecordList(d_, kAll.data(), d_, kFound.data());
    EXPECT_EQ(List(kFound), List(kAll));
    // Removed and filled anew with three keys: ten records less 2, 5 and 9 leave seven. The list
    // subtracted from must keep its ten, and the scratch level must be gone.
    SlotDelete(d_->writableFile, kFound.data());
    for (uint32_t r : {2u, 5u, 9u})
        SlotPutKey(d_->writableFile, Join({kFound, RecordKey(r)}).data());
    SubtractRecordList(d_, kAll.data(), d_, kFound.data());
    EXPECT_EQ(List(kFound), (std::vector<uint32_t>{1, 3, 4, 6, 7, 8, 10}));
    EXPECT_EQ(List(kAll).size(), 10u);
    EXPECT_FALSE(SlotKeyExists(d_->scratchFile, Key{2, 1, 254}.data()));
}

TEST_F(RecordLoopTest, OmittingRecordsFromTheCurrentOne) {
    RelationInstance* r = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(2).data(), kAll.data(), 0, &r));
    // Omits 2, 3 and 4, counted from the current record. Record 5 becomes current, and the
    // instance, opened on all records, now stands on the found set.
    OmitRecords(r, 3);
    EXPECT_EQ(List(kFound), (std::vector<uint32_t>{1, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(d_->foundCount, 7);
    EXPECT_EQ(Current(r), RecordKey(5));
    EXPECT_EQ(Key(r->levelPath.begin(), r->levelPath.begin() + 3), kFound);
    // At the end the instance moves back; more than there are stops there.
    SetCurrentRecordKey(r, RecordKey(10).data());
    OmitRecords(r, 1);
    EXPECT_EQ(Current(r), RecordKey(9));
    // Six records are left and the current one, 9, is the last. Since omitting moves back from the
    // end, a count of 50 takes them all and leaves no current record.
    OmitRecords(r, 50);
    EXPECT_TRUE(List(kFound).empty());
    EXPECT_EQ(d_->foundCount, 0);
    EXPECT_FALSE(HasCurrentRecord(r));
    CloseRelationInstance(&r);
}

TEST_F(RecordLoopTest, TheFlagEntryOfARecord) {
    RelationInstance* r = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(3).data(), kAll.data(), 0, &r));
    EXPECT_FALSE(HasRecordFlagEntry(r));
    // With 0 as the second argument the entry is set to the third; with 1 it is toggled and the
    // third does not count. The result is the state afterwards.
    EXPECT_TRUE(SetRecordFlagEntry(r, 0, 1));
    EXPECT_TRUE(HasRecordFlagEntry(r));
    EXPECT_FALSE(SetRecordFlagEntry(r, 1, 0)) << "toggled off";
    EXPECT_FALSE(HasRecordFlagEntry(r));
    EXPECT_TRUE(SetRecordFlagEntry(r, 1, 0)) << "toggled on";
    EXPECT_FALSE(SetRecordFlagEntry(r, 0, 0));
    EXPECT_FALSE(HasRecordFlagEntry(r));
    CloseRelationInstance(&r);
}

}  // namespace
