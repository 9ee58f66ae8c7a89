// The record sort: orders of one and two fields walked both ways, the
// group levels it makes, components of FE/FF keys and long keys, related
// fields, long values, unusable orders, clearing the order, sorted
// relationships; and sorts of many records against SQLite's ORDER BY.
#include "app/records/sort_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/records/named_objects.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/set_orders.h"
#include "app/records/set_walks.h"
#include "app/records/sort_flavors.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/scan_slots.h"
#include "app/support/memory_calls.h"
#include "plat/control.h"
#include "win/input.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;

constexpr uint8_t kText = 1, kNumber = 2, kDate = 3, kSummary = 4, kContainer = 5, kGlobal = 6,
                  kMatch = 7, kSelfRel = 9, kSortedRel = 10;

const Key kAll = FieldKey(13);
const Key kOrder = FieldKey(10);
const Key kSorted = FieldKey(8);

struct Entry {
    uint8_t field;
    uint8_t flags = kSortAscending;
    uint8_t relation = 0;
};

// A 20-byte sort entry, zero-padded.
std::array<uint8_t, kSortEntryBytes> EntryBytes(const Entry& e) {
    std::array<uint8_t, kSortEntryBytes> b{};
    b[1] = e.flags;
    const Key f = FieldKey(e.field);
    std::copy(f.begin(), f.end(), b.begin() + 2);
    if (e.relation) {
        const Key r = FieldKey(e.relation);
        std::copy(r.begin(), r.end(), b.begin() + 8);
    }
    return b;
}

class SortEngineTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("S.QZ3");
        Define(d_, kText, kFieldData, kFieldText);
        Define(d_, kNumber, kFieldData, kFieldNumber);
        Define(d_, kDate, kFieldData, kFieldDate);
        Define(d_, kSummary, kFieldSummary, kFieldNumber);
        Define(d_, kContainer, kFieldData, kFieldContainer);
        Define(d_, kGlobal, kFieldGlobal, kFieldText);
        Define(d_, kMatch, kFieldData, kFieldText, true);
        Relate(d_, kSelfRel, kMatch, kMatch);
    }
    void TearDown() override {
        CloseRelationInstance(&all_);
        RecordSetTest::TearDown();
    }

    // The sort order at K10 of the fifth slot, entries numbered from 1.
    void StoreOrder(const std::vector<Entry>& entries) {
        slots::Slot level = slots::kNoSlot;
        NewSlot(&level);
        SlotCreateLevel(d_->writableFile, kOrder.data(), level);
        uint8_t n = 0;
        for (const Entry& e : entries) {
            const uint8_t key[] = {3, 2, 0, ++n};
            SlotPutSized(level, key, std::span<const uint8_t>(EntryBytes(e).data(), 15));
        }
        SlotFreeId(level);
    }
    // Sorts all records and walks them from the first on (or the last back).
    std::vector<uint32_t> SortAll(const std::vector<Entry>& entries, bool backward = false) {
        StoreOrder(entries);
        if (!all_) {
            EXPECT_TRUE(OpenRelationInstance(d_, nullptr, kAll.data(), 0, &all_));
            d_->mainInstance = all_;
        }
        EXPECT_EQ(SortDocumentSet(d_, kAll.data(), kOrder.data()), 0);
        return WalkAll(backward);
    }
    std::vector<uint32_t> WalkAll(bool backward = false) {
        std::vector<uint32_t> ids;
        const int32_t n = CountRelatedRecords(all_);
        if (!GotoRelatedRecord(all_, backward ? n : 1)) return ids;
        WalkPosition w;
        EXPECT_TRUE(BeginRelationWalk(all_, 0, &w));
        do ids.push_back(Id(Current(all_)));
        while (StepRelationWalk(all_, backward ? -1 : 1));
        EndRelationWalk(all_);
        return ids;
    }
    static uint32_t Id(const Key& key) {
        uint32_t n = 0;
        for (uint32_t r = 1; r < 100000; ++r)
            if (RecordKey(r) == key) return r;
        return n;
    }
    // The group levels of the output level at K8: each group's keys.
    std::vector<std::vector<Key>> Groups() {
        std::vector<std::vector<Key>> groups;
        slots::Slot out = slots::kNoSlot, group = slots::kNoSlot;
        NewSlot(&out);
        NewSlot(&group);
        if (SlotFindLevel(d_->writableFile, kSorted.data(), out)) {
            uint8_t name[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(out, name)) {
                groups.emplace_back();
                SlotFindLevel(out, name, group);
                uint8_t key[kReturnedKeyRoom + 1] = {};
                while (SlotNextKey(group, key)) groups.back().emplace_back(key, key + key[0] + 1);
            }
        }
        SlotFreeId(out);
        SlotFreeId(group);
        return groups;
    }

    DocumentRecord* d_ = nullptr;
    RelationInstance* all_ = nullptr;
};

TEST_F(SortEngineTest, ComponentsOfFeAndFfKeysAndLongKeys) {
    struct Case {
        Key key, component;
    };
    Key long61(62, 'a'), cut60(61, 'a');
    long61[0] = 61;
    cut60[0] = 60;
    Key ff60(61, 'b'), fe60(61, 'b');
    ff60[0] = 60, ff60[1] = 0xFF;
    fe60[0] = 60, fe60[1] = 0xFE, fe60[2] = 0xFF;
    const Case cases[] = {
        {{2, 0x00, 0x02}, {2, 0x00, 0x02}},
        {{2, 0xFF, 0x01}, {3, 0xFE, 0xFF, 0x01}},
        {{1, 0xFE}, {2, 0xFE, 0xFE}},
        {{2, 0xFD, 0xFF}, {2, 0xFD, 0xFF}},
        {long61, cut60},
        {ff60, fe60},  // the prefix pushes the last byte out
    };
    for (const Case& c : cases) {
        uint8_t key[kSortKeyRoom + 2] = {};
        std::copy(c.key.begin(), c.key.end(), key);
        FinishSortComponent(key);
        EXPECT_EQ(Key(key, key + key[0] + 1), c.component) << int(c.key[1]);
    }
}

TEST_F(SortEngineTest, OneAndTwoFieldOrdersWalkBothWaysWithTiesInKeyOrder) {
    const std::vector<std::tuple<std::string, std::string>> records = {
        {"pear", "3"},  {"apple", "10"}, {"", "2"},     {"pear", "3"},   {"fig", "-1"},
        {"apple", "9"}, {"", "7"},       {"fig", "-1"}, {"apple", "10"},
    };
    for (uint32_t r = 0; r < records.size(); ++r)
        AddRecord(d_, r + 1,
                  {{kText, std::get<0>(records[r])}, {kNumber, std::get<1>(records[r])}});

    // One field: text ascending; empty values first, ties by record key.
    const std::vector<uint32_t> byText = {3, 7, 2, 6, 9, 5, 8, 1, 4};
    EXPECT_EQ(SortAll({{kText}}), byText);
    EXPECT_EQ(SortAll({{kText}}, true), std::vector<uint32_t>(byText.rbegin(), byText.rend()));
    EXPECT_EQ(Groups().size(), 1u) << "one field makes only group 1";

    // Two fields: text descending (an empty value's inverted key begins
    // with FF, so it needs the FE in front), then number ascending.
    const std::vector<uint32_t> byBoth = {1, 4, 5, 8, 6, 2, 9, 3, 7};
    EXPECT_EQ(SortAll({{kText, kSortDescending}, {kNumber}}), byBoth);
    EXPECT_EQ(SortAll({{kText, kSortDescending}, {kNumber}}, true),
              std::vector<uint32_t>(byBoth.rbegin(), byBoth.rend()));
    // Group 1 holds one key per distinct text; one group level per text
    // with the link to group 1 behind its keys.
    const auto groups = Groups();
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].size(), 4u);
    const KeyPath link{catalog::set_tree::kParentLink};
    for (size_t g = 1; g < groups.size(); ++g)
        EXPECT_EQ(groups[g].back(), Key(link.data(), link.data() + 3));
    for (const Key& k : groups[0]) EXPECT_LT(k[2], 0xFF) << "no component reaches the link key";
}

TEST_F(SortEngineTest, KeysEqualInTheirFirst60BytesTieAndGoByRecordKey) {
    // Sort keys of text are cut by the engine at 60 bytes: the two long
    // values agree there and count as equal.
    const std::string stem(70, 'k');
    AddRecord(d_, 1, {{kText, stem + "z"}});
    AddRecord(d_, 2, {{kText, stem + "a"}});
    AddRecord(d_, 3, {{kText, "k"}});
    EXPECT_EQ(SortAll({{kText}}), (std::vector<uint32_t>{3, 1, 2}));
    EXPECT_EQ(SortAll({{kText, kSortDescending}}), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(SortEngineTest, RelatedFieldsAndLongValuesSortByTheirValues) {
    // Each record's match value relates it to the records of the same
    // match; the related record (the first of them) gives its number.
    AddRecord(d_, 1, {{kMatch, "b"}, {kNumber, "5"}});
    AddRecord(d_, 2, {{kMatch, "a"}, {kNumber, "9"}});
    AddRecord(d_, 3, {{kMatch, "b"}, {kNumber, "1"}});
    AddRecord(d_, 4, {{kMatch, "c"}, {kNumber, "2"}});
    // Two consecutive fields through the same relationship.
    EXPECT_EQ(
        SortAll(
            {{kNumber, kSortAscending, kSelfRel}, {kMatch, kSortAscending, kSelfRel}, {kNumber}}),
        (std::vector<uint32_t>{4, 3, 1, 2}));
    EXPECT_EQ(RecordState().relationsInUse, 1) << "the related records were closed";

    // A long value (stored as a sub-level) is read the long way.
    Handle h = NewHandle(3000);
    std::fill_n(reinterpret_cast<uint8_t*>(*h), 3000, uint8_t('m'));
    SlotBigPut(d_->workingFile, Join({FieldKey(5), RecordKey(2), FieldKey(kText)}).data(), h, 3000);
    DisposeHandle(h);
    AddRecord(d_, 5, {{kText, "n"}});
    AddRecord(d_, 6, {{kText, "l"}});
    EXPECT_EQ(SortAll({{kText}, {kNumber}}), (std::vector<uint32_t>{3, 4, 1, 6, 2, 5}));
}

TEST_F(SortEngineTest, AnOrderOfUnsortableFieldsAnswers404AndLeavesTheLevelEmpty) {
    AddRecord(d_, 1, {{kText, "x"}});
    const std::vector<std::vector<Entry>> orders = {
        {{kText, kSortAscending | kSortSkip}},
        {{44}},
        {{kContainer}},
        {{kGlobal}},
        {{kContainer}, {kGlobal}, {kSummary, kSortAscending | kSortSkip}}};
    for (const auto& order : orders) {
        StoreOrder(order);
        slots::Slot level = slots::kNoSlot, out = slots::kNoSlot;
        NewSlot(&level);
        NewSlot(&out);
        SlotFindLevel(d_->writableFile, kOrder.data(), level);
        EXPECT_EQ(SortRecordSet(d_, nullptr, kAll.data(), kSortProgressList, 0, level,
                                d_->writableFile, kSorted.data()),
                  kSortMissing);
        ASSERT_TRUE(SlotFindLevel(d_->writableFile, kSorted.data(), out));
        uint8_t key[kReturnedKeyRoom + 1] = {};
        EXPECT_FALSE(SlotNextKey(out, key));
        EXPECT_FALSE(SlotKeyExists(d_->scratchFile, d_->sortWorkKey.data()));
        SlotFreeId(level);
        SlotFreeId(out);
    }
}

// Every value read lets 9 ticks pass, so that the progress is polled
// before each record after the first; the user presses Escape during the
// third read.
int g_reads = 0;
bool SlowRead(RelationInstance*, FieldRefRecord*, FieldValueAccessor*, int16_t*) {
    plat::AdvanceClock(150);
    if (++g_reads == 3) plat::SetKeyDown(VK_ESCAPE, true);
    return true;
}

TEST_F(SortEngineTest, ACancelKeepsTheRecordsAlreadyAdded) {
    for (uint32_t r = 1; r <= 8; ++r) AddRecord(d_, r, {{kNumber, std::to_string(100 - r)}});
    d_->readHook = SlowRead;
    g_reads = 0;
    StoreOrder({{kNumber}});
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotFindLevel(d_->writableFile, kOrder.data(), level);
    EXPECT_EQ(SortRecordSet(d_, nullptr, kAll.data(), kSortProgressList, 1, level, d_->writableFile,
                            kSorted.data()),
              1);
    plat::SetKeyDown(VK_ESCAPE, false);
    SlotFreeId(level);
    // The poll before the fourth record stopped the walk: the order holds
    // the first three records, sorted.
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    std::vector<uint32_t> ids;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    for (bool found = OpenScanFirst(d_->writableFile, kSorted.data(), scan, key); found;) {
        ids.push_back(Id(Key(key, key + key[0] + 1)));
        int16_t depth = 0;
        found = ScanNextKey(scan, 0, &depth, key);
    }
    FreeScanSlot(scan);
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 2, 1}));
    d_->readHook = nullptr;
}

TEST_F(SortEngineTest, EmptySetsKeepTheOrderAndClearingForgetsPositions) {
    for (uint32_t r = 1; r <= 4; ++r) AddRecord(d_, r, {{kNumber, std::to_string(10 - r)}});
    EXPECT_EQ(SortAll({{kNumber}}), (std::vector<uint32_t>{4, 3, 2, 1}));
    EXPECT_EQ(d_->sortedInstance, all_);
    // The found set is empty: sorting it keeps the order of all records.
    EXPECT_EQ(SortDocumentSet(d_, FieldKey(7).data(), kOrder.data()), 0);
    EXPECT_EQ(d_->sorted, 1);
    EXPECT_EQ(WalkAll(), (std::vector<uint32_t>{4, 3, 2, 1}));

    RelationInstance* other = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, kAll.data(), 0, &other));
    ASSERT_TRUE(GotoRelatedRecord(other, 3));
    ASSERT_TRUE(GotoRelatedRecord(all_, 2));
    ClearSortOrder(d_, kAll.data());
    EXPECT_EQ(all_->position, 0);
    EXPECT_EQ(other->position, 0);
    EXPECT_EQ(d_->sorted, 0);
    EXPECT_FALSE(SlotKeyExists(d_->writableFile, kSorted.data()));
    EXPECT_EQ(WalkAll(), (std::vector<uint32_t>{1, 2, 3, 4}));
    CloseRelationInstance(&other);

    // The sorted instance's entry, released and taken again for the found
    // set, does not make that set read the order of all records.
    EXPECT_EQ(SortAll({{kNumber}}), (std::vector<uint32_t>{4, 3, 2, 1}));
    CloseRelationInstance(&all_);
    EXPECT_EQ(d_->sortedInstance, nullptr);
    RelationInstance* found = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, FieldKey(7).data(), 0, &found));
    uint8_t order[64];
    EXPECT_FALSE(SortedOrderKey(d_, found, found->levelPath.data(), order));
    CloseRelationInstance(&found);
}

TEST_F(SortEngineTest, HandleToSortLevelStoresEntriesAtTheirLengthAndSkipsUnsortableOnes) {
    std::vector<Entry> entries = {{kText},    {kContainer}, {kNumber, kSortByValueList},
                                  {kSummary}, {44},         {kGlobal}};
    Handle h = NewHandle(uint32_t(entries.size() * kSortEntryBytes));
    for (size_t i = 0; i < entries.size(); ++i) {
        auto b = EntryBytes(entries[i]);
        if (i == 2) b[14] = 3, b[15] = 2, b[16] = 1, b[17] = 7;  // a value list key
        std::copy(b.begin(), b.end(), reinterpret_cast<uint8_t*>(*h) + i * kSortEntryBytes);
    }
    const Key level = Join({FieldKey(240), FieldKey(5), FieldKey(1)});
    const auto stored = [&]() {
        std::vector<std::pair<uint16_t, uint16_t>> out;  // number, length
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        if (SlotFindLevel(d_->scratchFile, level.data(), s)) {
            uint8_t key[kReturnedKeyRoom + 1] = {};
            std::array<uint8_t, 64> value{};
            uint16_t length = 0;
            while (SlotNextSized(s, key, value, &length))
                out.emplace_back(uint16_t(key[2] << 8 | key[3]), length);
        }
        SlotFreeId(s);
        return out;
    };
    EXPECT_TRUE(HandleToSortLevel(h, d_->scratchFile, level.data(), d_));
    EXPECT_EQ(stored(), (std::vector<std::pair<uint16_t, uint16_t>>{{1, 15}, {3, 18}}));
    // Without a document every entry is kept.
    EXPECT_TRUE(HandleToSortLevel(h, d_->scratchFile, level.data(), nullptr));
    EXPECT_EQ(stored().size(), 6u);
    // Nothing sortable: no level.
    SetHandleSize(h, kSortEntryBytes * 2);
    std::copy_n(EntryBytes({kGlobal}).data(), kSortEntryBytes, reinterpret_cast<uint8_t*>(*h));
    EXPECT_FALSE(HandleToSortLevel(h, d_->scratchFile, level.data(), d_));
    EXPECT_FALSE(SlotKeyExists(d_->scratchFile, level.data()));
    DisposeHandle(h);
}

TEST_F(SortEngineTest, SortedRelationshipsWalkInSortOrder) {
    Relate(d_, kSortedRel, kMatch, kText, relations::kSortRelated);
    Define(d_, kText, kFieldData, kFieldText, true);
    // The relationship's "SORT" flavour: number descending.
    PutRelationshipSortEntry(d_, kSortedRel, EntryBytes({kNumber, kSortDescending}));

    AddRecord(d_, 1, {{kMatch, "t"}});
    const std::vector<std::string> numbers = {"4", "12", "7", "12", "-3"};
    for (uint32_t r = 0; r < numbers.size(); ++r)
        AddRecord(d_, 10 + r, {{kText, "t"}, {kNumber, numbers[r]}});
    AddRecord(d_, 20, {{kText, "u"}, {kNumber, "99"}});
    RelationInstance* s = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), nullptr, 0, &s));
    RelationInstance* r = nullptr;
    ASSERT_EQ(OpenRelationByName(s, FieldKey(kSortedRel).data(), 1, &r), 0);
    EXPECT_EQ(Current(r), RecordKey(11)) << "the first record in sort order";
    std::vector<uint32_t> ids;
    WalkPosition w;
    ASSERT_TRUE(BeginRelationWalk(r, 0, &w));
    do ids.push_back(Id(Current(r)));
    while (StepRelationWalk(r, 1));
    EndRelationWalk(r);
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 13, 12, 10, 14}));
    EXPECT_EQ(RelationRecordPosition(r), 5);
    const Key sorting = Join(
        {FieldKey(240), FieldKey(5), Join({FieldKey(15), RecordKey(1), FieldKey(kSortedRel)})});
    EXPECT_FALSE(SlotKeyExists(d_->scratchFile, sorting.data())) << "no sort in progress";
    CloseRelationInstance(&r);
    CloseRelationInstance(&s);
}

}  // namespace

namespace {

using namespace recordsettest;

// 20,000 records of few distinct values (so ties are many), sorted on one
// and on two fields and walked: each walk equals SQLite's ORDER BY the same
// columns, then the record id.
TEST_F(SortEngineTest, SortsAgreeWithSqliteOrderBy) {
    constexpr uint32_t kRecords = 20000;
    std::mt19937 random(48);
    const std::vector<std::string> words = {"ash", "birch", "cedar", "elm", "fir", "oak", "yew"};
    std::string dump;
    std::map<Key, uint32_t> ids;
    for (uint32_t r = 1; r <= kRecords; ++r) {
        std::string text = words[random() % words.size()];
        if (random() % 2) text += " " + words[random() % words.size()];
        const int number = int(random() % 400) - 200;
        const std::string num = std::to_string(number / 4) + (number % 4 ? ".5" : "");
        const std::string date = std::to_string(1 + random() % 12) + "/" +
                                 std::to_string(1 + random() % 28) + "/" +
                                 std::to_string(1990 + random() % 15);
        AddRecord(d_, r, {{kText, text}, {kNumber, num}, {kDate, date}});
        ids[RecordKey(r)] = r;
        dump += "R\t" + std::to_string(r) + "\t" + text + "\t" + num + "\t" + date + "\n";
    }
    const std::vector<std::pair<std::string, std::vector<Entry>>> sorts = {
        {"number", {{kNumber}}},
        {"date", {{kDate}}},
        {"text", {{kText}}},
        {"text,number", {{kText}, {kNumber}}},
        {"date,text", {{kDate}, {kText}}},
        {"-number,text", {{kNumber, kSortDescending}, {kText}}},
    };
    for (const auto& [columns, order] : sorts) {
        StoreOrder(order);
        if (!all_) {
            ASSERT_TRUE(OpenRelationInstance(d_, nullptr, kAll.data(), 0, &all_));
        }
        d_->mainInstance = all_;
        ASSERT_EQ(SortDocumentSet(d_, kAll.data(), kOrder.data()), 0);
        std::string walked;
        ASSERT_TRUE(GotoRelatedRecord(all_, 1));
        WalkPosition w;
        ASSERT_TRUE(BeginRelationWalk(all_, 0, &w));
        do walked += " " + std::to_string(ids[Current(all_)]);
        while (StepRelationWalk(all_, 1));
        EndRelationWalk(all_);
        dump += "S\t" + columns + "\t" + walked + "\n";
    }
    EXPECT_EQ(fieldtest::ReferenceVerdict("sort_order_reference.py",
                                          [&](FILE* out) { std::fputs(dump.c_str(), out); }),
              "ok\n");
}

}  // namespace
