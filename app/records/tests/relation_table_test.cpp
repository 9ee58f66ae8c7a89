// The instance table's claims and chains, and the record-node cache.
#include "app/records/relation_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/records/field_values.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;

using RelationTableTest = RecordSetTest;

// Follows the next links from d->instances, so the vector has the list's own order with the head
// first. A document without instances gives an empty vector.
std::vector<RelationInstance*> Chain(const DocumentRecord* d) {
    std::vector<RelationInstance*> chain;
    for (RelationInstance* r = d->instances; r; r = r->next) chain.push_back(r);
    return chain;
}

TEST_F(RelationTableTest, ClaimsFillTheTableAndTheLastOneFailsUntouched) {
    DocumentRecord* d = File("T.QZ3");
    std::vector<RelationInstance*> claimed;
    // Every claim goes through the same document, so the table limit is also the length this one
    // chain reaches.
    for (int i = 0; i < kRelationTableSize; ++i) {
        RelationInstance* r = nullptr;
        ASSERT_TRUE(AllocRelationInstance(d, &r)) << i;
        claimed.push_back(r);
    }
    EXPECT_EQ(RecordState().relationsInUse, kRelationTableSize);
    // Starts as a valid entry so that the null check below proves the failed claim clears its
    // output instead of leaving the old pointer there.
    RelationInstance* extra = RelationTableEntry(0);
    EXPECT_FALSE(AllocRelationInstance(d, &extra));
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(RecordState().relationsInUse, kRelationTableSize);
    EXPECT_EQ(Chain(d).size(), size_t(kRelationTableSize));
    // Releasing lowers the count as closing does: it always equals the claims.
    ReleaseRelationInstance(claimed[5]);
    CloseRelationInstance(&claimed[7]);
    // Two entries were given back by two different routes, one through ReleaseRelationInstance and
    // one through CloseRelationInstance, and each must lower the count by one.
    EXPECT_EQ(RecordState().relationsInUse, kRelationTableSize - 2);
    RelationInstance* again = nullptr;
    // Exactly two entries are free, so two claims succeed and the third fails. The pointer can be
    // overwritten because the claimed instances stay reachable through the document's chain.
    EXPECT_TRUE(AllocRelationInstance(d, &again));
    EXPECT_TRUE(AllocRelationInstance(d, &again));
    EXPECT_FALSE(AllocRelationInstance(d, &again));
}

TEST_F(RelationTableTest, AClosedEntryIsReusedAndChainsStayIntact) {
    DocumentRecord* d = File("T.QZ3");
    RelationInstance *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_TRUE(AllocRelationInstance(d, &a));
    ASSERT_TRUE(AllocRelationInstance(d, &b));
    ASSERT_TRUE(AllocRelationInstance(d, &c));
    // Claims on an empty table take entries in index order: 0, 1, 2.
    EXPECT_EQ(a, RelationTableEntry(0));
    EXPECT_EQ(b, RelationTableEntry(1));
    EXPECT_EQ(c, RelationTableEntry(2));
    // A new instance is linked in at the head, so the chain reads newest first.
    EXPECT_EQ(Chain(d), (std::vector<RelationInstance*>{c, b, a}));
    // Closing sets the caller's pointer to null, so the address has to be kept here to recognise
    // the entry when it is claimed again.
    RelationInstance* middle = b;
    CloseRelationInstance(&b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(Chain(d), (std::vector<RelationInstance*>{c, a}));
    RelationInstance* next = nullptr;
    ASSERT_TRUE(AllocRelationInstance(d, &next));
    // Entry 1 is the gap between two claimed entries, and the next claim fills it instead of
    // moving on to entry 3.
    EXPECT_EQ(next, middle);
    RelationInstance* head = next;
    // The reused entry was linked at the head, giving next, c, a. Closing it tests removal of the
    // head, where the close of b tested removal from the middle.
    CloseRelationInstance(&next);
    EXPECT_EQ(Chain(d), (std::vector<RelationInstance*>{c, a}));
    (void)head;
    CloseRelationInstance(&c);
    EXPECT_EQ(Chain(d), (std::vector<RelationInstance*>{a}));
    // Closing a null pointer is allowed and leaves the count alone: a is still claimed, so it
    // stays at 1.
    RelationInstance* none = nullptr;
    CloseRelationInstance(&none);
    EXPECT_EQ(RecordState().relationsInUse, 1);
}

TEST_F(RelationTableTest, SameInstanceClonesAndAccessors) {
    DocumentRecord* d = File("T.QZ3");
    const Key key = RecordKey(3);
    // Keys here carry their length in the first byte: 2, followed by the bytes 1 and 13.
    const uint8_t all[] = {2, 1, 13};
    RelationInstance *a = nullptr, *b = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d, key.data(), all, 0, &a));
    EXPECT_EQ(a->levelSlot, d->writableFile);
    // The edit state is set by hand, which makes a look like an instance in the middle of an edit
    // without starting one.
    a->editDepth = 2;
    a->modified = 1;
    a->savedScan = static_cast<uint8_t*>(std::calloc(1, kSavedScanBytes));
    a->savedScan[0] = 9;
    // A copy refers to the same record but starts outside the edit: depth and modified state are
    // not carried over. The saved scan is duplicated into a buffer of its own, so neither instance
    // depends on the other's memory.
    ASSERT_TRUE(CopyRelationInstance(a, &b));
    EXPECT_TRUE(SameRelationInstance(a, b));
    EXPECT_FALSE(SameRelationInstance(a, nullptr));
    // Null never matches, not even another null.
    EXPECT_FALSE(SameRelationInstance(nullptr, nullptr));
    EXPECT_EQ(b->editDepth, 0);
    EXPECT_FALSE(RecordIsModified(b));
    ASSERT_NE(b->savedScan, a->savedScan);
    EXPECT_EQ(b->savedScan[0], 9);
    EXPECT_EQ(b->next, a);
    // With an edit owner set, b answers for the owner's changes: it was unmodified a moment ago
    // and now reports modified because a is.
    b->editOwner = a;
    EXPECT_TRUE(RecordIsModified(b));
    EXPECT_FALSE(RecordIsNew(b));
    // The request mode is part of what makes two instances the same, so changing it on one side
    // ends the match.
    b->requestMode = 1;
    EXPECT_FALSE(SameRelationInstance(a, b));
    RelationInstance* found = nullptr;
    // The instance passed before the output is left out of the search. Leaving out b finds a,
    // while leaving out a finds nothing, since b has an edit depth of 0.
    EXPECT_TRUE(FindEditingInstance(d, key.data(), 0, 1, b, &found));
    EXPECT_EQ(found, a);
    EXPECT_FALSE(FindEditingInstance(d, key.data(), 0, 1, a, &found));
    RelationInstance* keeps = nullptr;
    // Unlike CopyRelationInstance above, this clone with 1 as its second argument keeps the edit
    // depth of 2.
    ASSERT_TRUE(CloneRelationInstance(a, 1, &keeps));
    EXPECT_EQ(keeps->editDepth, 2);
    CloseRelationInstance(&keeps);
    CloseRelationInstance(&b);
    CloseRelationInstance(&a);
    EXPECT_EQ(RecordState().relationsInUse, 0);
}

TEST_F(RelationTableTest, RecordNodesAreCachedAndAFourthBusyOneIsNot) {
    DocumentRecord* d = File("T.QZ3");
    Define(d, 1, kFieldData, kFieldText);
    for (uint32_t r = 1; r <= 4; ++r) AddRecord(d, r, {{1, "v" + std::to_string(r)}});
    RelationInstance* r[4] = {};
    for (uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(OpenRelationInstance(d, RecordKey(i + 1).data(), nullptr, 0, &r[i]));
    slots::Slot first = slots::kNoSlot, again = slots::kNoSlot;
    ASSERT_TRUE(OpenRecordNode(r[0], 0, &first));
    CloseRecordNode(r[0], &first);
    EXPECT_EQ(first, slots::kNoSlot);
    ASSERT_TRUE(OpenRecordNode(r[0], 0, &again));
    // The first close reset its slot variable to kNoSlot, so the second open supplies the value
    // that the third is compared with.
    slots::Slot cachedSlot = again;
    CloseRecordNode(r[0], &again);
    ASSERT_TRUE(OpenRecordNode(r[0], 0, &again));
    EXPECT_EQ(again, cachedSlot);
    // The node of r[0] is still open from the call above. These three bring the open count to
    // four, one more than the cache can hold.
    slots::Slot busy[3] = {};
    for (int i = 1; i < 4; ++i) ASSERT_TRUE(OpenRecordNode(r[i], 0, &busy[i - 1]));
    EXPECT_EQ(RecordState().recordNodesOpen, 4);
    EXPECT_NE(busy[0], busy[1]);
    EXPECT_NE(busy[1], busy[2]);
    // All three cache entries busy: the fourth request has a slot of its own.
    EXPECT_NE(busy[2], cachedSlot);
    FieldValueAccessor value{};
    uint8_t text[256];
    InitValueAccessor(text, nullptr, 0, &value);
    // Reading the field through the uncached slot shows that it is bound to record 4 and not to
    // one of the cached records.
    ReadStoredFieldValue(d, busy[2], FieldKey(1).data(), &value);
    EXPECT_EQ(std::string(text + 1, text + 1 + text[0]), "v4");
    for (int i = 1; i < 4; ++i) CloseRecordNode(r[i], &busy[i - 1]);
    CloseRecordNode(r[0], &again);
    EXPECT_EQ(RecordState().recordNodesOpen, 0);
    // A record without a node gives no slot and leaves the cache entry free.
    RelationInstance* missing = nullptr;
    // An instance can be opened for a key that has no record; the absence shows up when its node
    // is asked for.
    ASSERT_TRUE(OpenRelationInstance(d, RecordKey(99).data(), nullptr, 0, &missing));
    slots::Slot none = 0;
    EXPECT_FALSE(OpenRecordNode(missing, 0, &none));
    EXPECT_EQ(none, slots::kNoSlot);
    EXPECT_EQ(RecordState().recordNodesOpen, 0);
    for (auto*& i : r) CloseRelationInstance(&i);
    CloseRelationInstance(&missing);
}

TEST_F(RelationTableTest, DirectModeWaitsForEditsAndForgetsIdleNodes) {
    DocumentRecord* d = File("T.QZ3");
    Define(d, 1, kFieldData, kFieldText);
    AddRecord(d, 1, {{1, "x"}});
    RelationInstance* r = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d, RecordKey(1).data(), nullptr, 0, &r));
    slots::Slot s = slots::kNoSlot;
    ASSERT_TRUE(OpenRecordNode(r, 0, &s));
    const slots::Slot cached = s;
    CloseRecordNode(r, &s);
    // While the count of records in edit is not zero, the request for direct mode is ignored. The
    // same call succeeds once the count is back at 0.
    RecordState().recordsInEdit = 1;
    SetRelationFlag(r, 1);
    EXPECT_EQ(r->directMode, 0);
    RecordState().recordsInEdit = 0;
    SetRelationFlag(r, 1);
    EXPECT_EQ(r->directMode, 1);
    // The cached entry was forgotten: its slot is unbound until used again.
    EXPECT_EQ(SlotEntry(cached).kind, slots::SlotKind::kAllocated);
    // Pending dependents block the field change hook in the same way: the call returns normally
    // but the flag stays 0.
    r->dependentsPending = 1;
    SetFieldChangeHook(r, 1);
    EXPECT_EQ(r->fieldChangeHook, 0);
    CloseRelationInstance(&r);
}

}  // namespace
