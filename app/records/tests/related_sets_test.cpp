// Related record sets of a file related to itself, their counts and
// positions, and walks over sets.
#include "app/records/related_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/files/level_transfer.h"
#include "app/records/field_values.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "app/slots/scan_slots.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;

// The match value of a source record is in kSource and is looked for in kTarget. kRel and
// kSortedRel join the same two fields and differ only in the sort flag.
constexpr uint8_t kSource = 1, kTarget = 2, kRel = 9, kSortedRel = 10;

// Source and target records live in one file and are told apart by which of the two match fields
// they fill in.
class RelatedSetTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("S.QZ3");
        Define(d_, kSource, kFieldData, kFieldText);
        // This is the side a match value is searched in, so it is the one defined with an index.
        Define(d_, kTarget, kFieldData, kFieldText, true);
        doc_ = d_;
        if (AsGuest()) {
            // The same file as a guest sees it: records and matches come
            // from the host, the fields level as the guest's copy holds it.
            ASSERT_EQ(OpenGuest("S.QZ3", &doc_), 0);
            // If both documents shared a working slot, the guest run would only repeat the local
            // one.
            ASSERT_NE(doc_->workingFile, d_->workingFile);
            CopyLevelAcrossSlots(doc_->workingFile, doc_->writableFile,
                                 Join({FieldKey(3), FieldKey(5)}).data());
        }
        // The relationships go into the document the sets are opened in, which for a guest is not
        // the one holding the records.
        Relate(doc_, kRel, kSource, kTarget);
        Relate(doc_, kSortedRel, kSource, kTarget, relations::kSortRelated);
    }
    // SetUp runs on the finished object, so the base's SetUp reaches the override of a derived
    // fixture.
    virtual bool AsGuest() const { return false; }
    // Opens the file with record r as the current one, ready to be the source of a relationship.
    // The caller closes the instance; it is null if the open failed.
    RelationInstance* On(uint32_t r) {
        RelationInstance* i = nullptr;
        EXPECT_TRUE(OpenRelationInstance(doc_, RecordKey(r).data(), nullptr, 0, &i));
        return i;
    }
    // The keys of the related set, walked from its first record.
    std::vector<Key> Walk(RelationInstance* related) {
        // Going to record 1 first settles the empty set, so the loop can take the current key
        // before it steps. The walk moves the instance itself and leaves it on the last record.
        std::vector<Key> keys;
        if (!GotoRelatedRecord(related, 1)) return keys;
        WalkPosition w;
        EXPECT_TRUE(BeginRelationWalk(related, 0, &w));
        do keys.push_back(Current(related));
        while (StepRelationWalk(related, 1));
        EndRelationWalk(related);
        return keys;
    }
    // Where a related set is cached in the scratch file: level 15, then the source record, then
    // the relationship. The set of record 1 through kRel is at {15, record 1, 9}.
    Key RelatedLevel(uint32_t source, uint8_t relation) {
        return Join({FieldKey(15), RecordKey(source), FieldKey(relation)});
    }
    // d_ holds the records; doc_ is the document the sets are read in (d_
    // itself, or a loopback guest of it).
    DocumentRecord* d_ = nullptr;
    DocumentRecord* doc_ = nullptr;
};

// The related-set cases hold for the file itself and for a guest of it.
class RelatedSetOfEither : public RelatedSetTest, public testing::WithParamInterface<bool> {
  protected:
    bool AsGuest() const override { return GetParam(); }
};
// Bool() runs each case twice, with false as "Local" and with true as "Guest".
INSTANTIATE_TEST_SUITE_P(LocalAndGuest, RelatedSetOfEither, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "Guest" : "Local";
                         });

// The two lines "B" and "A" match records 10 and 12, and 11; record 13 matches neither. The set
// comes in key order, 10, 11, 12, not in the order of the lines, which would be 10, 12, 11.
TEST_P(RelatedSetOfEither, LinesOfTheMatchValueRelateTheirSetsInKeyOrder) {
    AddRecord(d_, 1, {{kSource, "B\rA"}});
    AddRecord(d_, 2, {{kSource, ""}});
    AddRecord(d_, 10, {{kTarget, "B"}});
    AddRecord(d_, 11, {{kTarget, "A"}});
    AddRecord(d_, 12, {{kTarget, "B"}});
    AddRecord(d_, 13, {{kTarget, "C"}});
    RelationInstance* s = On(1);
    RelationInstance* r = nullptr;
    // The number is the position to open the set at; 1 makes the first related record current.
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 1, &r), 0);
    EXPECT_EQ(Current(r), RecordKey(10));
    EXPECT_EQ(r->position, 1);
    EXPECT_EQ(r->source, s);
    EXPECT_EQ(r->levelSlot, doc_->scratchFile);
    EXPECT_EQ(CountRelatedRecords(r), 3);
    EXPECT_EQ(Walk(r), (std::vector<Key>{RecordKey(10), RecordKey(11), RecordKey(12)}));
    // Zero stands for a position not known, which makes the next call count it. Walk left the
    // instance on record 12, the third.
    r->position = 0;
    EXPECT_EQ(RelationRecordPosition(r), 3);
    EXPECT_TRUE(IsCachedRelatedRecord(r, s, FieldKey(kRel).data()));
    CloseRelationInstance(&r);
    // n = 0: the set without a current record.
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 0, &r), 0);
    EXPECT_FALSE(HasCurrentRecord(r));
    // With no current record the key is a single zero byte, not an empty path.
    EXPECT_EQ(Current(r), (Key{2, 1, 0}));
    EXPECT_EQ(RelationRecordPosition(r), 0);
    CloseRelationInstance(&r);
    // A sorted relationship whose order cannot be used yet opens unsorted.
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kSortedRel).data(), 1, &r), 0);
    EXPECT_EQ(Walk(r), (std::vector<Key>{RecordKey(10), RecordKey(11), RecordKey(12)}));
    CloseRelationInstance(&r);
    CloseRelationInstance(&s);

    // An empty match value: nothing related, and the empty level is cached.
    s = On(2);
    // This result still hands back an instance, for a set with no records, so it has to be closed
    // like one from a success.
    EXPECT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 1, &r), kNoRelatedRecord);
    EXPECT_TRUE(SlotKeyExists(doc_->scratchFile, RelatedLevel(2, kRel).data()));
    CloseRelationInstance(&r);
    const uint8_t none[] = {0};
    // An empty key and a key with no relationship both fail outright and give no instance, unlike
    // the empty set above.
    EXPECT_EQ(OpenRelationByName(s, none, 1, &r), relations::kNoSuchRelationship);
    EXPECT_EQ(OpenRelationByName(s, FieldKey(33).data(), 1, &r), relations::kNoSuchRelationship);
    EXPECT_EQ(r, nullptr);
    CloseRelationInstance(&s);
    // Every instance opened above has been closed, so the shared count has to be back at zero; one
    // forgotten close would show here.
    EXPECT_EQ(RecordState().relationsInUse, 0);
}

// No record fills in kTarget, so every set is empty, but opening one still builds and caches its
// level. That is enough to reach the limit with 302 records.
TEST_P(RelatedSetOfEither, TheLevelPast300DropsTheUnusedOnesFirst) {
    for (uint32_t r = 1; r <= 302; ++r) AddRecord(d_, r, {{kSource, "x" + std::to_string(r)}});
    // These two instances stay open through the loop, which keeps the level of record 1 in use
    // while all the later ones are closed again.
    RelationInstance* held = On(1);
    RelationInstance* keep = nullptr;
    EXPECT_EQ(OpenRelationByName(held, FieldKey(kRel).data(), 1, &keep), kNoRelatedRecord);
    ASSERT_NE(keep, nullptr);
    for (uint32_t r = 2; r <= 301; ++r) {
        RelationInstance* s = On(r);
        RelationInstance* related = nullptr;
        OpenRelationByName(s, FieldKey(kRel).data(), 1, &related);
        CloseRelationInstance(&related);
        CloseRelationInstance(&s);
    }
    // Record 1 and records 2 to 301 make 301 levels, and the oldest unused one is still there:
    // nothing is dropped until another level is to be built.
    EXPECT_EQ(doc_->relatedLevelsBuilt, 301);
    EXPECT_TRUE(SlotKeyExists(doc_->scratchFile, RelatedLevel(2, kRel).data()));
    RelationInstance* s = On(302);
    RelationInstance* related = nullptr;
    OpenRelationByName(s, FieldKey(kRel).data(), 1, &related);
    // Building the level of record 302 first drops the unused ones and starts the count over. The
    // level of record 1 survives because it is in use, yet it is not counted again.
    EXPECT_EQ(doc_->relatedLevelsBuilt, 1);
    EXPECT_FALSE(SlotKeyExists(doc_->scratchFile, RelatedLevel(2, kRel).data()));
    EXPECT_TRUE(SlotKeyExists(doc_->scratchFile, RelatedLevel(1, kRel).data()));
    EXPECT_TRUE(SlotKeyExists(doc_->scratchFile, RelatedLevel(302, kRel).data()));
    CloseRelationInstance(&related);
    CloseRelationInstance(&s);
    CloseRelationInstance(&keep);
    CloseRelationInstance(&held);
}

TEST_P(RelatedSetOfEither, GoingToRecordsOfTheFoundSetAndOfARelatedSet) {
    for (uint32_t r = 1; r <= 10; ++r) {
        AddRecord(d_, r, {{kTarget, "m"}});
        SlotPutKey(doc_->writableFile, Join({FieldKey(7), RecordKey(r)}).data());
    }
    // Adding keys to level 7 does not touch the document's count of found records, so the test
    // sets it to match.
    doc_->foundCount = 10;
    RelationInstance* found = nullptr;
    ASSERT_TRUE(OpenRelationInstanceForField(doc_, 4, FieldKey(7).data(), 0, &found));
    EXPECT_EQ(Current(found), RecordKey(4));
    EXPECT_TRUE(GotoRelatedRecord(found, 10));
    EXPECT_EQ(Current(found), RecordKey(10));
    EXPECT_EQ(RelationRecordPosition(found), 10);
    // Past the end of a found set the instance loses its current record; the related set further
    // down behaves differently.
    EXPECT_FALSE(GotoRelatedRecord(found, 11));
    EXPECT_FALSE(HasCurrentRecord(found));
    EXPECT_TRUE(GotoRelatedRecord(found, 1));
    // A move that would leave the set is refused and the instance stays on record 1, so the move
    // by 3 that follows ends at position 4.
    EXPECT_FALSE(MoveRelationRecord(found, -1));
    EXPECT_EQ(Current(found), RecordKey(1));
    EXPECT_TRUE(MoveRelationRecord(found, 3));
    EXPECT_EQ(Current(found), RecordKey(4));
    EXPECT_EQ(found->position, 4);
    EXPECT_FALSE(GotoRelatedRecord(found, 0));
    EXPECT_FALSE(HasCurrentRecord(found));
    EXPECT_EQ(found->position, 0);
    CloseRelationInstance(&found);

    // The value differs from the "m" of the first ten records, so only 21 to 23 are related to
    // record 20.
    AddRecord(d_, 20, {{kSource, "m3"}});
    for (uint32_t r = 21; r <= 23; ++r) AddRecord(d_, r, {{kTarget, "m3"}});
    RelationInstance* s = On(20);
    RelationInstance* related = nullptr;
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 2, &related), 0);
    EXPECT_EQ(Current(related), RecordKey(22));
    // In a related set, going past the end fails but keeps the current record, the second of
    // three.
    EXPECT_FALSE(GotoRelatedRecord(related, 5));
    EXPECT_EQ(Current(related), RecordKey(22));
    CloseRelationInstance(&related);
    // Opening at a position the set does not have reports no related record, though the set itself
    // has three.
    EXPECT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 4, &related), kNoRelatedRecord);
    CloseRelationInstance(&related);
    CloseRelationInstance(&s);
}

// The set is records 2, 3 and 4, opened at its second record. Each removal below takes away the
// record the instance stands on.
TEST_P(RelatedSetOfEither, RevalidationAfterDeletionsMovesToTheNextOrTheLastOrNone) {
    AddRecord(d_, 1, {{kSource, "q"}});
    for (uint32_t r = 2; r <= 4; ++r) AddRecord(d_, r, {{kTarget, "q"}});
    RelationInstance* s = On(1);
    RelationInstance* r = nullptr;
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 2, &r), 0);
    const Key level = RelatedLevel(1, kRel);
    const auto remove = [&](uint32_t record) {
        // Only the cached level loses the key; the record and its match value stay in the file, so
        // a set built again would contain it.
        SlotDelete(doc_->scratchFile, Join({level, RecordKey(record)}).data());
    };
    remove(3);
    RevalidateCurrentRecord(r, 0);
    EXPECT_EQ(Current(r), RecordKey(4));
    // Nothing follows record 4, so the instance falls back to the last record left, 2.
    // Revalidating once more changes nothing, as that record is still in the set.
    remove(4);
    RevalidateCurrentRecord(r, 0);
    EXPECT_EQ(Current(r), RecordKey(2));
    RevalidateCurrentRecord(r, 0);
    EXPECT_EQ(Current(r), RecordKey(2));
    remove(2);
    RevalidateCurrentRecord(r, 0);
    // With the set empty there is no neighbour to move to, and the position becomes 0 along with
    // the record.
    EXPECT_FALSE(HasCurrentRecord(r));
    EXPECT_EQ(r->position, 0);
    CloseRelationInstance(&r);
    CloseRelationInstance(&s);
}

// Records 2 to 8 make a set of seven, with one instance at position 2 and another at 5, on either
// side of the change made at position 3.
TEST_P(RelatedSetOfEither, PositionsFollowInsertionsAndCountsAreReset) {
    AddRecord(d_, 1, {{kSource, "p"}});
    for (uint32_t r = 2; r <= 8; ++r) AddRecord(d_, r, {{kTarget, "p"}});
    RelationInstance* s = On(1);
    RelationInstance *two = nullptr, *five = nullptr;
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 2, &two), 0);
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 5, &five), 0);
    // Counting stores the result in the instance; without it there would be no count for the
    // adjustment to raise from 7 to 8.
    EXPECT_EQ(CountRelatedRecords(five), 7);
    CountRelatedRecords(two);
    // One record more at position 3 moves the instance behind it from 5 to 6 and leaves the one at
    // 2 alone.
    AdjustPositions(doc_, five->levelPath.data(), 3, 1, 0, 1);
    EXPECT_EQ(five->position, 6);
    EXPECT_EQ(two->position, 2);
    EXPECT_EQ(five->relatedCount, 8);
    EXPECT_TRUE(ResetRelatedCounts(doc_, FieldKey(kRel).data(), RecordKey(1).data(), 0));
    EXPECT_EQ(five->position, 0);
    EXPECT_EQ(five->relatedCount, 0);
    // The adjustment changed the numbers only and no record was added, so counting again gives 5,
    // not 6.
    EXPECT_EQ(RelationRecordPosition(five), 5);
    // An open related instance keeps its level through a clear of the cache.
    ClearRelatedCache(doc_);
    EXPECT_TRUE(SlotKeyExists(doc_->scratchFile, RelatedLevel(1, kRel).data()));
    CloseRelationInstance(&two);
    CloseRelationInstance(&five);
    ClearRelatedCache(doc_);
    // With no instance left on any set, the clear takes away the whole cache level, not just the
    // sets under it.
    EXPECT_FALSE(SlotKeyExists(doc_->scratchFile, FieldKey(15).data()));
    CloseRelationInstance(&s);
}

}  // namespace

namespace {

using namespace recordsettest;

// 5,000 source records whose match value holds one to three lines, 50,000
// target records with an indexed match field; every related set, its count
// and each record's position against SQLite.
TEST_P(RelatedSetOfEither, EveryRelatedSetAgreesWithSqlite) {
    // With 50,000 targets on 12,000 values, a value is shared by about four records on average, so
    // sets of several records are common.
    constexpr uint32_t kTargets = 50000, kSources = 5000, kValues = 12000;
    // The fixed seed gives the same records on every run, so a disagreement can be reproduced.
    std::mt19937 random(23);
    // Turns the keys met on a walk back into record numbers for the dump.
    std::map<Key, uint32_t> ids;
    std::string dump;
    for (uint32_t t = 1; t <= kTargets; ++t) {
        const std::string value = "w" + std::to_string(random() % kValues);
        AddRecord(d_, t, {{kTarget, value}});
        ids[RecordKey(t)] = t;
        dump += "T " + std::to_string(t) + " " + value + "\n";
    }
    // Sources are numbered after the targets, from 50,001 to 55,000, so no record is both.
    for (uint32_t s = kTargets + 1; s <= kTargets + kSources; ++s) {
        std::string value, listed;
        // The lines are drawn independently of each other, so the same one can occur twice in a
        // match value.
        const uint32_t lines = 1 + uint32_t(random() % 3);
        for (uint32_t l = 0; l < lines; ++l) {
            // Beyond the targets' values now and then: a line that relates nothing.
            const std::string line = "w" + std::to_string(random() % (kValues + kValues / 10));
            // The match value separates its lines with a carriage return; the dump uses a bar
            // instead, to keep each record on a line of its own.
            value += (l ? "\r" : "") + line;
            listed += (l ? "|" : "") + line;
        }
        AddRecord(d_, s, {{kSource, value}});
        dump += "S " + std::to_string(s) + " " + listed + "\n";
    }
    // Five thousand sets go far past the 300 cached levels, so the dropping of unused ones is
    // exercised along the way. Closing both instances each time is what leaves the levels unused.
    for (uint32_t s = kTargets + 1; s <= kTargets + kSources; ++s) {
        RelationInstance* source = On(s);
        RelationInstance* related = nullptr;
        const int16_t e = OpenRelationByName(source, FieldKey(kRel).data(), 1, &related);
        // Both results leave an instance to count, so an empty set is dumped as well, with its
        // count and no keys.
        ASSERT_TRUE(e == 0 || e == kNoRelatedRecord) << e;
        std::string keys, positions;
        const int32_t count = CountRelatedRecords(related);
        if (e == 0) {
            WalkPosition w;
            ASSERT_TRUE(BeginRelationWalk(related, 0, &w));
            do {
                keys += " " + std::to_string(ids[Current(related)]);
                // Forgetting the position makes the next call count it from the set instead of
                // returning what the walk kept.
                related->position = 0;
                positions += " " + std::to_string(RelationRecordPosition(related));
            } while (StepRelationWalk(related, 1));
            EndRelationWalk(related);
        }
        // A source with two related records 7 and 9 gives a line such as "R 50001 2 7 9 / 1 2":
        // the count, the keys, then their positions.
        dump +=
            "R " + std::to_string(s) + " " + std::to_string(count) + keys + " /" + positions + "\n";
        CloseRelationInstance(&related);
        CloseRelationInstance(&source);
    }
    EXPECT_EQ(fieldtest::ReferenceVerdict("related_sets_reference.py",
                                          [&](FILE* out) { std::fputs(dump.c_str(), out); }),
              "ok\n");
}

}  // namespace

namespace {

using namespace recordsettest;

TEST_F(RelatedSetTest, SortSpecificationsAreCheckedAndSummariesFlagARebuild) {
    const Key spec = Join({FieldKey(240), FieldKey(5), FieldKey(1)});
    // An entry has the flags in byte 1, the field's key from byte 2 and the relationship's key
    // from byte 8; the other bytes stay zero. An empty relationship key means a field of the file
    // itself.
    const auto entry = [&](uint8_t n, uint8_t flags, const Key& relation) {
        std::array<uint8_t, 20> bytes{};
        bytes[1] = flags;
        const Key field = FieldKey(kTarget);
        std::copy(field.begin(), field.end(), bytes.begin() + 2);
        std::copy(relation.begin(), relation.end(), bytes.begin() + 8);
        SlotPutSized(d_->scratchFile, Join({spec, FieldKey(n)}).data(), bytes);
    };
    // A specification with no entries counts as missing, just like one that names something that
    // does not exist.
    EXPECT_EQ(CheckSortSpecification(d_, d_->scratchFile, nullptr, spec.data()), kSortMissing);
    entry(1, kSortAscending, Key{0});
    entry(2, kSortAscending, FieldKey(kRel));
    EXPECT_EQ(CheckSortSpecification(d_, d_->scratchFile, nullptr, spec.data()), 0);
    // The specification is sound at this point, so asking for the flag must leave it clear.
    FlagSortForRebuild(d_, d_->scratchFile, spec.data());
    EXPECT_EQ(d_->sortNeedsRebuild, 0);
    // No relationship 44 is defined. The entry is marked to be skipped, yet it is checked all the
    // same and fails the whole specification.
    entry(3, kSortSkip, FieldKey(44));
    EXPECT_EQ(CheckSortSpecification(d_, d_->scratchFile, nullptr, spec.data()), kSortMissing);
    FlagSortForRebuild(d_, d_->scratchFile, spec.data());
    EXPECT_EQ(d_->sortNeedsRebuild, 1);
}

}  // namespace

namespace {

using namespace recordsettest;

// A position counted again past 309 records: a related set's rows stop at
// the limit, the list of all records and a found set count in full.
TEST_F(RelatedSetTest, OnlyRelatedSetsStopCountingPositionsAt309) {
    AddRecord(d_, 1, {{kSource, "s"}});
    // Records 2 to 320 make 319 target records, ten more than the limit. Record 1 is the source
    // and is left out of the found set.
    for (uint32_t r = 2; r <= 320; ++r) {
        AddRecord(d_, r, {{kTarget, "s"}});
        SlotPutKey(d_->writableFile, Join({FieldKey(7), RecordKey(r)}).data());
    }
    d_->foundCount = 319;
    // Level 13 lists every record, so record 315 is at 315. Level 7 lacks record 1, so the same
    // record is at 314.
    for (const uint8_t level : {uint8_t(13), uint8_t(7)}) {
        RelationInstance* set = nullptr;
        ASSERT_TRUE(
            OpenRelationInstance(d_, RecordKey(315).data(), FieldKey(level).data(), 0, &set));
        EXPECT_EQ(RelationRecordPosition(set), level == 13 ? 315 : 314) << int(level);
        CloseRelationInstance(&set);
    }
    RelationInstance* s = On(1);
    RelationInstance* related = nullptr;
    // The related set starts at record 2, so its 309th record is 310. That is the last position a
    // recount still reaches.
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 309, &related), 0);
    related->position = 0;
    EXPECT_EQ(RelationRecordPosition(related), 309);
    // The limit applies to counting alone: going to the 310th record works, but once its position
    // is forgotten it comes back as 0, not known.
    ASSERT_TRUE(GotoRelatedRecord(related, 310));
    related->position = 0;
    EXPECT_EQ(RelationRecordPosition(related), 0);
    CloseRelationInstance(&related);
    CloseRelationInstance(&s);
}

// The document's sorted order (K8): one node "A" whose groups each hold one
// record, records 250 down to 1.
TEST_F(RelatedSetTest, ASortedSetResumesFromItsSavedScan) {
    std::vector<uint32_t> order;
    for (uint32_t r = 1; r <= 250; ++r) {
        AddRecord(d_, r, {{kTarget, "s"}});
        // Inserting at the front turns the order around, so it runs from 250 down to 1.
        order.insert(order.begin(), r);
    }
    PutSortedOrder(d_, order);
    RelationInstance* all = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, FieldKey(13).data(), 0, &all));
    // The document has to be marked as sorted and point to this instance before positions in it
    // follow the order instead of the record keys.
    d_->sorted = 1;
    d_->sortedInstance = all;
    ASSERT_TRUE(GotoRelatedRecord(all, 200));
    // The order starts at 250, so its 200th record is 250 - 199 = 51.
    EXPECT_EQ(Current(all), RecordKey(51));
    EXPECT_EQ(RelationRecordPosition(all), 200);
    ASSERT_NE(all->savedScan, nullptr);
    // The first ten records leave the order: a walk from its start would
    // count them no more, the saved scan resumes where it stood.
    slots::Slot node = slots::kNoSlot;
    NewSlot(&node);
    ASSERT_TRUE(SlotFindLevel(d_->writableFile, OrderNode().data(), node));
    // Each group holds one record, so this removes 250 down to 241 from the order, all of them
    // before the current record.
    for (size_t i = 0; i < 10; ++i) SlotDelete(node, OrderGroup(i).data());
    SlotFreeId(node);
    EXPECT_TRUE(MoveRelationRecord(all, 1));
    EXPECT_EQ(Current(all), RecordKey(50));
    // The position is carried on from 200 by the move and takes no notice of the ten records gone.
    EXPECT_EQ(RelationRecordPosition(all), 201);
    // Without the saved state the position is counted from the start.
    all->position = 0;
    // Record 50 was at 201; with ten records before it gone, a count from the start gives 191.
    EXPECT_EQ(RelationRecordPosition(all), 191);
    // The document holds a plain pointer to the instance, so it is cleared before the instance
    // goes away.
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&all);
}

// The order (K8) of records 5 down to 1 as the main instance's set sorts
// them: a deleted record leaves the order (the main instance's own moves it
// to a neighbour there), and one the order never held makes it go.
TEST_F(RelatedSetTest, ARecordGoneFromTheSetLeavesTheSortedOrder) {
    for (uint32_t r = 1; r <= 5; ++r) AddRecord(d_, r, {{kTarget, "s"}});
    PutSortedOrder(d_, {5, 4, 3, 2, 1});
    RelationInstance* main = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(3).data(), FieldKey(13).data(), 0, &main));
    d_->mainInstance = main;
    d_->sorted = 1;
    d_->sortedInstance = main;
    const auto sorted = [&] { return SortedOrder(d_); };
    // With the third argument 0 the sorted order is not looked at; the same call with 1 takes
    // record 4 out of it.
    RevalidateDocumentRecord(d_, RecordKey(4).data(), 0, 0);
    EXPECT_EQ(sorted().size(), 5u) << "no sort check asked";
    RevalidateDocumentRecord(d_, RecordKey(4).data(), 1, 0);
    EXPECT_EQ(sorted(), (std::vector<Key>{RecordKey(5), RecordKey(3), RecordKey(2), RecordKey(1)}));
    EXPECT_EQ(d_->sorted, 1);
    // Record 4 was not the main instance's own, so that one stays where it is.
    EXPECT_EQ(Current(main), RecordKey(3));
    // The main instance's own record deleted: its neighbour in the order
    // becomes current, the next one, or at the end the previous one.
    const auto remove = [&](uint32_t r) {
        SlotDelete(d_->writableFile, Join({FieldKey(13), RecordKey(r)}).data());
    };
    // The record leaves the list of all records first, so that revalidation finds it gone.
    remove(3);
    RevalidateDocumentRecord(d_, RecordKey(3).data(), 1, 0);
    // Once 4 is out, the order is 5, 3, 2, 1. The record after 3 is 2, which then stands second in
    // 5, 2, 1.
    EXPECT_EQ(Current(main), RecordKey(2));
    EXPECT_EQ(sorted(), (std::vector<Key>{RecordKey(5), RecordKey(2), RecordKey(1)}));
    EXPECT_EQ(RelationRecordPosition(main), 2);
    SetCurrentRecordKey(main, RecordKey(1).data());
    remove(1);
    RevalidateDocumentRecord(d_, RecordKey(1).data(), 1, 0);
    // Record 1 was the last in the order, so the instance moves back to the one before it.
    EXPECT_EQ(Current(main), RecordKey(2));
    EXPECT_EQ(sorted(), (std::vector<Key>{RecordKey(5), RecordKey(2)}));
    EXPECT_EQ(d_->sorted, 1);
    // Set by hand so that the reset to 0 can be seen when the order is thrown away.
    main->position = 2;
    // Record 9 was never in the order, which shows that the order does not fit the records. The
    // whole order goes and the document counts as unsorted.
    RevalidateDocumentRecord(d_, RecordKey(9).data(), 1, 0);
    EXPECT_EQ(d_->sorted, 0);
    EXPECT_TRUE(sorted().empty());
    EXPECT_EQ(main->position, 0);
    d_->mainInstance = nullptr;
    CloseRelationInstance(&main);
}

}  // namespace

namespace {

using namespace recordsettest;

TEST_F(RelatedSetTest, TheAllRecordsListWhileHostingAndFieldsThatMayNotBeRead) {
    AddRecord(d_, 1, {{kSource, "a"}});
    AddRecord(d_, 2, {{kTarget, "a"}});
    RelationInstance* s = On(1);
    // The network is loaded: the fourth slot is the scratch file, while the
    // list of all records stays in the file itself.
    ASSERT_NE(d_->perUserFile, d_->writableFile);
    EXPECT_TRUE(CurrentRecordInSet(s));
    // The key is taken as it is, with no check that record 7 exists; CurrentRecordInSet is what
    // finds that out.
    SetCurrentRecordKey(s, RecordKey(7).data());
    EXPECT_FALSE(CurrentRecordInSet(s));
    SetCurrentRecordKey(s, RecordKey(1).data());

    // The target match field's definition says no access: no related set,
    // and an order by that field is not usable.
    FieldDefSummary hidden{};
    hidden.fieldClass = kFieldData;
    hidden.type = kFieldText;
    hidden.indexFlags = kFieldIndexed;
    // Apart from the missing access the definition matches that of an ordinary indexed text field,
    // so the refusal can only come from the access.
    hidden.access = 0;
    // Clears the full access bit alone; the cast is needed because ~ works on a wider int.
    d_->privileges = uint16_t(~kPrivilegeFullAccess);  // the whole file would see it
    FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kTarget).data(), &hidden);
    RelationInstance* r = nullptr;
    // An unreadable match field is an error of its own and gives no instance, whereas a set
    // without records does give one.
    EXPECT_EQ(OpenRelationByName(s, FieldKey(kRel).data(), 1, &r), kFieldNotReadable);
    EXPECT_EQ(r, nullptr);
    const Key spec = Join({FieldKey(240), FieldKey(5), FieldKey(2)});
    std::array<uint8_t, 20> entry{};
    entry[1] = kSortAscending;
    const Key field = FieldKey(kTarget);
    std::copy(field.begin(), field.end(), entry.begin() + 2);
    SlotPutSized(d_->scratchFile, Join({spec, FieldKey(1)}).data(), entry);
    // The field exists, so the order is not reported as missing but as one that cannot be used.
    EXPECT_EQ(CheckSortSpecification(d_, d_->scratchFile, nullptr, spec.data()), kSortNotUsable);
    CloseRelationInstance(&s);
}

// A sorted relationship whose sort field may not be read opens all the
// same, its set walked in key order.
TEST_F(RelatedSetTest, AnOrderByAFieldThatMayNotBeReadLeavesTheSetInKeyOrder) {
    constexpr uint8_t kRank = 3;
    Define(d_, kRank, kFieldData, kFieldNumber);
    std::array<uint8_t, kSortEntryBytes> entry{};
    entry[1] = kSortAscending;
    const Key rank = FieldKey(kRank);
    std::copy(rank.begin(), rank.end(), entry.begin() + 2);
    PutRelationshipSortEntry(d_, kSortedRel, entry);
    // Two sources with the same match value: the second one's set is first opened after access is
    // withdrawn, so no set sorted earlier can answer for it.
    AddRecord(d_, 1, {{kSource, "m"}});
    AddRecord(d_, 2, {{kSource, "m"}});
    AddRecord(d_, 10, {{kTarget, "m"}, {kRank, "3"}});
    AddRecord(d_, 11, {{kTarget, "m"}, {kRank, "1"}});
    AddRecord(d_, 12, {{kTarget, "m"}, {kRank, "2"}});
    // Returns the keys in the order walked; the open's result goes out through the pointer, as the
    // caller checks both.
    const auto related = [&](uint32_t source, int16_t* error) {
        RelationInstance* s = On(source);
        RelationInstance* r = nullptr;
        *error = OpenRelationByName(s, FieldKey(kSortedRel).data(), 1, &r);
        std::vector<Key> keys = Walk(r);
        CloseRelationInstance(&r);
        CloseRelationInstance(&s);
        return keys;
    };
    // Starts at a value other than 0, so the check for success can only pass if the open has set
    // it.
    int16_t error = -1;
    // The ranks of 10, 11 and 12 are 3, 1 and 2, so ascending order gives 11, 12, 10.
    EXPECT_EQ(related(1, &error), (std::vector<Key>{RecordKey(11), RecordKey(12), RecordKey(10)}));
    EXPECT_EQ(error, 0);
    FieldDefSummary hidden{};
    hidden.fieldClass = kFieldData;
    hidden.type = kFieldNumber;
    hidden.access = 0;
    d_->privileges = uint16_t(~kPrivilegeFullAccess);  // the whole file would see it
    FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, rank.data(), &hidden);
    // The same three records now come in key order, and the open still succeeds: losing the order
    // is not an error.
    EXPECT_EQ(related(2, &error), (std::vector<Key>{RecordKey(10), RecordKey(11), RecordKey(12)}));
    EXPECT_EQ(error, 0);
}

}  // namespace

// Going to records from wherever the instance stands: the list of all
// records in key order or in a sorted order, records 2 to 601, one removed
// and record 1 added first behind the instance's back.
class GotoNearestTest : public RelatedSetTest, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        RelatedSetTest::SetUp();
        std::vector<uint32_t> order;
        for (uint32_t r = 2; r <= 601; ++r) {
            AddRecord(d_, r, {});
            order.push_back(r);
        }
        ASSERT_TRUE(OpenRelationInstance(d_, nullptr, FieldKey(13).data(), 0, &all_));
        if (Sorted()) {
            // The fixed seed keeps the order the same from run to run, so the expected keys stay
            // reproducible.
            std::shuffle(order.begin(), order.end(), std::mt19937(3));
            PutSortedOrder(d_, order);
            d_->sorted = 1;
            d_->sortedInstance = all_;
        }
    }
    void TearDown() override {
        // The document must not keep pointing to an instance that is about to be closed, also when
        // a test has stopped early.
        d_->sortedInstance = nullptr;
        CloseRelationInstance(&all_);
        RelatedSetTest::TearDown();
    }
    bool Sorted() const { return GetParam(); }
    // The set walked afresh from its first record: keys and, in a sorted
    // order, the depth each step forwards reports.
    std::vector<Key> Fresh(std::vector<int16_t>* depths) {
        std::vector<Key> keys;
        uint8_t key[kReturnedKeyRoom + 1] = {};
        if (Sorted()) {
            // The first key comes from opening the scan, which reports no depth, so its entry
            // stays at the initial 0. In key order no depths are collected at all.
            int16_t scan = kNoScan, depth = 0;
            AllocScanSlot(&scan);
            for (bool more = OpenScanFirst(d_->writableFile, FieldKey(8).data(), scan, key); more;
                 more = ScanNextKey(scan, 0, &depth, key)) {
                keys.emplace_back(key, key + 1 + key[0]);
                depths->push_back(depth);
            }
            FreeScanSlot(scan);
            return keys;
        }
        slots::Slot level = slots::kNoSlot;
        NewSlot(&level);
        if (SlotFindLevel(d_->writableFile, FieldKey(13).data(), level)) {
            while (SlotNextKey(level, key)) keys.emplace_back(key, key + 1 + key[0]);
        }
        SlotFreeId(level);
        return keys;
    }
    // Takes the record out of the list, the count and, if there is one, the order, as these are
    // kept apart. The instance is not told.
    void Remove(const Key& key) {
        SlotDelete(d_->writableFile, Join({FieldKey(13), key}).data());
        --d_->recordCount;
        if (Sorted()) ScanFindAndDelete(d_->writableFile, FieldKey(8).data(), key.data());
    }
    // Record 1 sorts before 2 in key order by itself; in the sorted order it needs a group of its
    // own in front.
    void AddFirst(uint32_t r) {
        AddRecord(d_, r, {});
        if (!Sorted()) return;
        slots::Slot node = slots::kNoSlot, leaf = slots::kNoSlot;
        NewSlot(&node);
        NewSlot(&leaf);
        ASSERT_TRUE(SlotFindLevel(d_->writableFile, OrderNode().data(), node));
        SlotCreateLevel(node, TextKey("f").data(), leaf);  // before every "g" group
        SlotPutKey(leaf, RecordKey(r).data());
        SlotFreeId(node);
        SlotFreeId(leaf);
    }
    RelationInstance* all_ = nullptr;
};
INSTANTIATE_TEST_SUITE_P(KeyAndSortOrder, GotoNearestTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "Sorted" : "Unsorted";
                         });

// After each change and each jump the instance has to agree with a walk done afresh, whichever end
// or place it went from.
TEST_P(GotoNearestTest, KeyPositionAndDepthMatchAWalkFromTheStart) {
    enum Change { kGo, kRemoveAt, kAddFirst };
    const struct {
        Change change;
        int32_t n;
    } steps[] = {
        {kGo, 1},   {kGo, 2},   {kGo, 3},   {kGo, 2},       {kGo, 450},      {kGo, 449},
        {kGo, 600}, {kGo, 601}, {kGo, 598}, {kGo, 120},     {kRemoveAt, 50}, {kGo, 121},
        {kGo, 120}, {kGo, 599}, {kGo, 600}, {kAddFirst, 1}, {kGo, 122},      {kGo, 600},
        {kGo, 599}, {kGo, 3},   {kGo, 0},   {kGo, 300},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << int(s.change) << " " << s.n);
        std::vector<int16_t> depths;
        // Walked again for each step, so the expected keys follow the removal and the addition.
        std::vector<Key> fresh = Fresh(&depths);
        if (s.change == kRemoveAt) {
            // Position 50 lies before the current record at 120, so every later position moves
            // down by one without the instance knowing.
            Remove(fresh[size_t(s.n - 1)]);
            continue;
        }
        if (s.change == kAddFirst) {
            AddFirst(uint32_t(s.n));
            continue;
        }
        const bool exists = s.n >= 1 && s.n <= int32_t(fresh.size());
        ASSERT_EQ(GotoRelatedRecord(all_, s.n), exists);
        if (!exists) {
            EXPECT_FALSE(HasCurrentRecord(all_));
            EXPECT_EQ(all_->position, 0);
            continue;
        }
        EXPECT_EQ(Current(all_), fresh[size_t(s.n - 1)]);
        EXPECT_EQ(all_->position, s.n);
        // The first record is left out, because the fresh walk has no reported depth for it.
        if (Sorted() && s.n > 1) {
            EXPECT_EQ(all_->scanCursor, depths[size_t(s.n - 1)]);
        }
    }
}

// The next record is one key step away, whatever the position; the last
// one is reached from the end of the set.
TEST_P(GotoNearestTest, TheNextRecordCostsOneStep) {
    ASSERT_TRUE(GotoRelatedRecord(all_, 500));
    // The result is dropped on purpose: taking the count clears it, so the steps of the first jump
    // do not add to the next ones.
    TakeSetWalkStepsForTest();
    for (int32_t n = 501; n <= 505; ++n) {
        ASSERT_TRUE(GotoRelatedRecord(all_, n));
        EXPECT_EQ(TakeSetWalkStepsForTest(), 1) << n;
    }
    WalkPosition w;
    ASSERT_TRUE(BeginRelationWalk(all_, 0, &w));
    // The walk goes from 505 to 506, so the jump to 507 should again be one step.
    ASSERT_TRUE(StepRelationWalk(all_, 1));
    EndRelationWalk(all_);
    TakeSetWalkStepsForTest();
    ASSERT_TRUE(GotoRelatedRecord(all_, 507));
    EXPECT_EQ(TakeSetWalkStepsForTest(), 1) << "a walk keeps the place exact";
    // Record 2 comes first in key order, so counting forwards to the 600th would take 599 steps;
    // at most two shows that it was reached from the end.
    ASSERT_TRUE(SetRelationMatch(all_, RecordKey(2).data(), nullptr));
    ASSERT_TRUE(GotoRelatedRecord(all_, 600));
    EXPECT_LE(TakeSetWalkStepsForTest(), 2);
}
