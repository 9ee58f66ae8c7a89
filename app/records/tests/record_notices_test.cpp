// Record notices of a shared file: two loopback guests of one hosted file
// note the records the others create, change and delete, and take the
// changes over in throttled steps.
#include "app/records/record_notices.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/docwindow/redraw_calls.h"
#include "app/exchange/plugin_events.h"
#include "app/files/host_locks.h"
#include "app/records/calc_services.h"
#include "app/records/related_sets.h"
#include "app/records/set_walks.h"
#include "app/slots/scan_slots.h"
#include "plat/control.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;
using loopbacktest::Bytes;
using slots::Slot;

// A key starts with the count of the bytes after it, followed by segments that each carry their
// own length. In {2, 1, 13} two bytes follow: a one-byte segment holding 13. Records are listed as
// keys below this level.
const Key kAll = {2, 1, 13};
const Key kFound = {2, 1, 7};
// Changes noted but not yet taken over sit below this level of the scratch file, one entry per
// record key.
const Key kPending = {2, 1, 200};

// Moves the test clock on by whole ticks (60 a second).
void Wait(uint32_t ticks) {
    // A tick is 50/3 ms. The added millisecond makes up for the truncating division: 25 ticks give
    // 416 + 1 = 417 ms, just past the exact 416.67, so a wait does not fall short of its ticks.
    plat::AdvanceClock(ticks * 50 / 3 + 1);
}

// A record made through the host: its level path {5, id} and its key.
struct Made {
    Bytes level;
    Key key;
};

// Sets up one hosted file with two guests, a_ and b_. Most tests act through one slot, call
// Deliver so that the notices reach the guests, then Sync the guest under test and look at its
// lists, counts and logs.
class RecordNoticesTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        host_ = File("H.QZ3");
        ASSERT_NE(host_, nullptr);
        ASSERT_EQ(OpenGuest("H.QZ3", &a_), 0);
        ASSERT_EQ(OpenSecondGuest("H.QZ3", a_, &b_), 0);
        ASSERT_NE(a_, b_);
        // Both guests get their records set up and a main instance on the list of all records. The
        // null record key leaves that instance without a current record.
        for (DocumentRecord* g : {a_, b_}) {
            SetDocumentRecordState(g, 1);
            ASSERT_TRUE(OpenRelationInstance(g, nullptr, kAll.data(), 0, &g->mainInstance));
        }
        // The event log is emptied last, so that the tests see only events from their own steps.
        ClearPluginEventLog();
    }

    // Asks for a new object's lock under an empty level path; the id comes back length-prefixed.
    // The lock is given up again before returning, so that Change and Delete can take their own.
    static Made Create(Slot by) {
        std::array<uint8_t, 256> id{};
        const uint8_t noLevel[1] = {0};
        RequestNewObjectLock(by, noLevel, id.data(), nullptr);
        EXPECT_GT(id[0], 0);
        Made m;
        // With the id {1, 7} the level path becomes {4, 1, 5, 1, 7} and the key {2, 1, 7}. The
        // leading byte of each counts everything after it, including the length byte of the id.
        m.level = {uint8_t(2 + 1 + id[0]), 1, 5};
        m.level.insert(m.level.end(), id.begin(), id.begin() + 1 + id[0]);
        m.key = {uint8_t(id[0] + 1)};
        m.key.insert(m.key.end(), id.begin(), id.begin() + 1 + id[0]);
        UnlockHostKey(by, m.level.data());
        return m;
    }
    // An exclusive lock taken and released: notice 2, or 4 with a flag.
    static void Change(Slot by, const Made& m, bool flagged = false) {
        LockHostKey(by, m.level.data(), 2);
        if (flagged)
            ReleaseHostLockFlagged(by, m.level.data(), 1);
        else
            ReleaseHostLock(by, m.level.data());
    }
    // The exclusive lock comes first, as in Change, but no release follows the delete request.
    // Tests that don't care about the flag leave it 0.
    static void Delete(Slot by, const Made& m, uint8_t flag = 0) {
        LockHostKey(by, m.level.data(), 2);
        EXPECT_TRUE(RequestDeleteRecordLock(by, m.level.data(), flag));
    }
    // The notices waiting in the module reach their guests.
    static void Deliver() { PollHostConnections(0); }
    // A step after the throttle has passed.
    static void Sync(DocumentRecord* d) {
        // One tick more than the interval, so that the step is not held back by the throttle
        // whatever ran just before.
        Wait(kSyncInterval + 1);
        SyncSharedRecords(d);
    }

    // The pending change code of the record (0: none).
    static uint8_t Pending(DocumentRecord* d, const Key& k) {
        uint8_t value[256] = {};
        // The entry is the record's key joined to the pending level. Its value is length-prefixed,
        // so the code stands in value[1], and a missing entry reads as 0.
        const Key entry = Join({kPending, k});
        return SlotGet(d->scratchFile, entry.data(), value) ? value[1] : 0;
    }
    static std::vector<Key> Listed(DocumentRecord* d, const Key& level) {
        std::vector<Key> keys;
        Slot s = slots::kNoSlot;
        NewSlot(&s);
        // A level that does not exist gives an empty list, the same as a level without keys. The
        // slot is freed in both cases.
        if (SlotFindLevel(d->writableFile, level.data(), s)) {
            // Each returned key carries its length in key[0], so key[0] + 1 bytes are copied and
            // leftovers of a longer earlier key stay out.
            uint8_t key[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(s, key)) keys.emplace_back(key, key + 1 + key[0]);
        }
        SlotFreeId(s);
        return keys;
    }
    static std::vector<int16_t> Events(DocumentRecord* d) {
        std::vector<int16_t> events;
        // The log is shared by all open documents, so the events of the host and the other guest
        // are filtered out here.
        for (const PluginEvent& e : PluginEventLog())
            if (e.document == d) events.push_back(e.event);
        return events;
    }

    DocumentRecord* host_ = nullptr;
    DocumentRecord* a_ = nullptr;
    DocumentRecord* b_ = nullptr;
};

TEST_F(RecordNoticesTest, ARecordCreatedAndDeletedBeforeTheStepLeavesNoTrace) {
    const Made r = Create(a_->workingFile);
    Deliver();
    EXPECT_EQ(Pending(b_, r.key), kNoticeRecordCreated);
    EXPECT_TRUE(b_->recordChangesWaiting);
    EXPECT_EQ(Pending(a_, r.key), 0) << "the creator hears nothing";
    // The creation is still pending in b_ when the deletion arrives, so the two cancel out and the
    // entry goes away instead of turning into a deletion.
    Delete(a_->workingFile, r, 1);
    Deliver();
    EXPECT_EQ(Pending(b_, r.key), 0);
    Sync(b_);
    EXPECT_EQ(b_->recordCount, 0);
    EXPECT_TRUE(Listed(b_, kAll).empty());
    EXPECT_TRUE(Events(b_).empty());
    EXPECT_FALSE(b_->recordChangesWaiting);
    // Both notices count as taken although neither led to a change in the list.
    EXPECT_EQ(b_->noticesTaken, 2);
}

TEST_F(RecordNoticesTest, ChangesKeepWhatWasPending) {
    // Created, then changed both ways: still a creation, added once.
    const Made r = Create(a_->workingFile);
    Change(a_->workingFile, r);
    Change(a_->workingFile, r, true);
    Deliver();
    EXPECT_EQ(Pending(b_, r.key), kNoticeRecordCreated);
    Sync(b_);
    EXPECT_EQ(b_->recordCount, 1);
    EXPECT_EQ(Listed(b_, kAll), std::vector<Key>{r.key});
    // One event only: the two changes were absorbed by the pending creation and are not reported
    // separately.
    EXPECT_EQ(Events(b_), std::vector<int16_t>{kPluginRecordCreated});

    // Deleted, then a late change: still a deletion.
    Delete(a_->workingFile, r);
    Deliver();
    // Called directly, to bring in a change after the deletion has been noted. The pending
    // deletion must win, or the step would treat a deleted record as merely changed.
    NoteSharedRecordChange(b_, kNoticeRecordChanged, r.key.data());
    EXPECT_EQ(Pending(b_, r.key), kNoticeRecordDeleted);

    // A change alone is noted as it came, and drops the cached node unless
    // this copy edits the record.
    const Made s = Create(host_->workingFile);
    Deliver();
    // Takes over two things at once: the deletion of r left pending above and the creation of s.
    // After it, only the change made below can be pending.
    Sync(b_);
    // A node of the record in this guest's per-user file, below the same {5, id} path that the
    // record's lock uses. It stands for a cached copy that a change by others makes stale.
    const Key node = Join({FieldKey(5), s.key, FieldKey(1)});
    const uint8_t value[] = {1, 'x'};
    SlotPut(b_->perUserFile, node.data(), value);
    Change(a_->workingFile, s, true);
    Deliver();
    EXPECT_EQ(Pending(b_, s.key), kNoticeRecordEdited);
    ClearPluginEventLog();
    ClearRedrawLog();
    Sync(b_);
    EXPECT_FALSE(SlotKeyExists(b_->perUserFile, node.data()));
    EXPECT_EQ(Events(b_), std::vector<int16_t>{kPluginRecordChanged});
    EXPECT_EQ(RedrawLog(b_), std::vector<RedrawCall>{RedrawCall::kInvalidateFieldInWindow});

    SlotPut(b_->perUserFile, node.data(), value);
    RelationInstance* editor = nullptr;
    ASSERT_TRUE(OpenRelationInstance(b_, s.key.data(), kAll.data(), 0, &editor));
    // A nonzero edit depth on any open instance of the record marks it as being edited here. The
    // step must then keep the cached node and skip the redraw, while the plug-in event is still
    // sent.
    editor->editDepth = 1;
    Change(a_->workingFile, s);
    Deliver();
    ClearPluginEventLog();
    ClearRedrawLog();
    Sync(b_);
    EXPECT_TRUE(SlotKeyExists(b_->perUserFile, node.data())) << "the edit keeps its copy";
    EXPECT_EQ(Events(b_), std::vector<int16_t>{kPluginRecordChanged});
    EXPECT_TRUE(RedrawLog(b_).empty());
    editor->editDepth = 0;
    CloseRelationInstance(&editor);
}

TEST_F(RecordNoticesTest, TheFirstRecordOfAnEmptyFileBecomesCurrentOnEveryGuest) {
    const Made r = Create(host_->workingFile);
    Deliver();
    // Delivery alone only notes the creation, so there is no current record until the step. The
    // step then makes the first record current at position 1, in each guest separately.
    for (DocumentRecord* g : {a_, b_}) {
        EXPECT_FALSE(HasCurrentRecord(g->mainInstance));
        Sync(g);
        EXPECT_EQ(g->recordCount, 1);
        EXPECT_EQ(Current(g->mainInstance), r.key);
        EXPECT_EQ(g->mainInstance->position, 1);
        EXPECT_TRUE(g->recordsChangedSinceSummary);
    }
    // A second record leaves the current one alone.
    const Made s = Create(host_->workingFile);
    Deliver();
    Sync(b_);
    EXPECT_EQ(b_->recordCount, 2);
    EXPECT_EQ(Current(b_->mainInstance), r.key);
    EXPECT_EQ(Listed(b_, kAll), (std::vector<Key>{r.key, s.key}));
}

TEST_F(RecordNoticesTest, AFoundSetNeitherGainsNorMovesForRecordsOutsideIt) {
    std::vector<Made> r;
    for (int i = 0; i < 3; ++i) r.push_back(Create(host_->workingFile));
    Deliver();
    Sync(b_);
    ASSERT_EQ(b_->recordCount, 3);
    // The found set: records 2 and 3.
    for (int i : {1, 2}) SlotPutKey(b_->writableFile, Join({kFound, r[size_t(i)].key}).data());
    // The found set is built by hand, so the flag and the count must agree with the two keys put
    // below its level.
    b_->foundSetExists = 1;
    b_->foundCount = 2;
    b_->recordsChangedSinceSummary = 0;
    RelationInstance* all = nullptr;
    RelationInstance* found = nullptr;
    ASSERT_TRUE(OpenRelationInstance(b_, r[2].key.data(), kAll.data(), 0, &all));
    ASSERT_TRUE(OpenRelationInstance(b_, r[2].key.data(), kFound.data(), 0, &found));
    // Asking for the positions also leaves them stored in the instances, so the checks below can
    // tell which of them a deletion resets.
    ASSERT_EQ(RelationRecordPosition(all), 3);
    ASSERT_EQ(RelationRecordPosition(found), 2);

    const Made added = Create(a_->workingFile);
    Deliver();
    Sync(b_);
    EXPECT_EQ(b_->recordCount, 4);
    EXPECT_EQ(Listed(b_, kAll).size(), 4u);
    // The new record joins the list of all records only. The found set, its count and the summary
    // flag stay as they were, since nothing inside the set changed.
    EXPECT_EQ(Listed(b_, kFound), (std::vector<Key>{r[1].key, r[2].key}));
    EXPECT_EQ(b_->foundCount, 2);
    EXPECT_FALSE(b_->recordsChangedSinceSummary);

    Delete(host_->workingFile, r[0]);
    Deliver();
    Sync(b_);
    EXPECT_EQ(b_->recordCount, 3);
    EXPECT_EQ(b_->foundCount, 2);
    EXPECT_EQ(all->position, 0) << "to be counted again";
    // Record 3 is second of the remaining ones once record 1 is gone, so the fresh count gives 2.
    // The found instance needed no recount, as nothing before it in its own list went away.
    EXPECT_EQ(RelationRecordPosition(all), 2);
    EXPECT_EQ(found->position, 2);
    EXPECT_FALSE(b_->recordsChangedSinceSummary);

    // One inside it leaves the found set; the main instance moves off it.
    SetRelationLevelPath(b_->mainInstance, kFound.data());
    // The main instance now stands on record 2 within the found set {2, 3}. Deleting that record
    // must move it to record 3, the only one left there.
    SetCurrentRecordKey(b_->mainInstance, r[1].key.data());
    Delete(host_->workingFile, r[1]);
    Deliver();
    Sync(b_);
    EXPECT_EQ(b_->foundCount, 1);
    EXPECT_EQ(Listed(b_, kFound), std::vector<Key>{r[2].key});
    EXPECT_EQ(Current(b_->mainInstance), r[2].key);
    EXPECT_TRUE(b_->recordsChangedSinceSummary);
    (void)added;
    CloseRelationInstance(&all);
    CloseRelationInstance(&found);
}

TEST_F(RecordNoticesTest, StepsAreThrottledRightAcrossTheWrapOfTheTickCount) {
    // Runs two steps: one that starts the interval and one tried first too early, then late
    // enough. It is used at the start of the count and across its wrap, where a plain comparison
    // of tick values would go wrong.
    const auto secondStepWithin = [&](const char* where) {
        SCOPED_TRACE(where);
        Create(a_->workingFile);
        Deliver();
        Sync(b_);  // the step the next ones count from
        const Made r = Create(a_->workingFile);
        Deliver();
        // The first try comes about 20 ticks short of the interval and must leave the entry and
        // the flag alone. The 30 further ticks bring it about 10 past, and the change is taken
        // over.
        Wait(kSyncInterval - 20);
        SyncSharedRecords(b_);
        EXPECT_EQ(Pending(b_, r.key), kNoticeRecordCreated) << "nothing applied";
        EXPECT_TRUE(b_->recordChangesWaiting);
        Wait(30);
        SyncSharedRecords(b_);
        EXPECT_EQ(Pending(b_, r.key), 0);
        EXPECT_FALSE(b_->recordChangesWaiting);
    };
    secondStepWithin("from the start");
    // The first step about 100 ticks before the tick count wraps: the
    // millisecond counter below wraps many times on the way there (read at
    // every turn).
    const uint32_t target = 0xFFFFFFFFu - 100 - kSyncInterval;
    // One turn of 1,000,000,000 ms is 60,000,000 ticks, less than the 100,000,000 that must remain
    // for another turn, so the loop cannot overshoot the target.
    while (target - TickCount() > 100'000'000u) {
        plat::AdvanceClock(1'000'000'000u);
        TickCount();
    }
    // Up to 100,000,000 ticks may remain, and times 50 that no longer fits 32 bits, hence the
    // 64-bit product. Divided by 3 it is at most about 1,670,000,000 ms, which fits again.
    plat::AdvanceClock(static_cast<uint32_t>(uint64_t{target - TickCount()} * 50 / 3));
    ASSERT_GT(TickCount(), target - 5);
    secondStepWithin("across the wrap");
    // A small count proves that the wrap really fell within the case just run.
    EXPECT_LT(TickCount(), 1000u);
}

TEST_F(RecordNoticesTest, AStepStopsAfterItsSliceAndTheNextGoesOn) {
    std::vector<Made> r;
    for (int i = 0; i < 5; ++i) r.push_back(Create(a_->workingFile));
    Deliver();
    // Each change takes 25 ticks: the third ends the slice.
    SetPluginEventObserver([](const PluginEvent&) { Wait(25); });
    // Each created record sends one event, and the observer spends 25 ticks on it. The time used
    // is about 25, 50 and then 75 ticks, where the step stops with two of the five records still
    // pending.
    Sync(b_);
    EXPECT_EQ(b_->changesApplied, 3);
    EXPECT_EQ(b_->recordCount, 3);
    EXPECT_TRUE(b_->recordChangesWaiting);
    // The two records left take only about 50 ticks, so this step finishes and clears the flag.
    Sync(b_);
    EXPECT_EQ(b_->recordCount, 5);
    EXPECT_FALSE(b_->recordChangesWaiting);
    EXPECT_EQ(Listed(b_, kAll).size(), 5u);
}

TEST_F(RecordNoticesTest, NoticeSixAloneSetsTheWaitingFlagUntilTheNextStep) {
    // This notice names no record, so the flag goes up without a pending entry. The step must
    // clear it even though it finds nothing to apply.
    RequestDeleteEndNotice(a_->workingFile);
    Deliver();
    EXPECT_TRUE(b_->recordChangesWaiting);
    Sync(b_);
    EXPECT_FALSE(b_->recordChangesWaiting);
    // The same once pending changes were taken over before.
    const Made r = Create(a_->workingFile);
    Deliver();
    Sync(b_);
    RequestDeleteEndNotice(a_->workingFile);
    Deliver();
    EXPECT_TRUE(b_->recordChangesWaiting);
    Sync(b_);
    EXPECT_FALSE(b_->recordChangesWaiting);
    EXPECT_EQ(b_->recordCount, 1);
    (void)r;
}

TEST_F(RecordNoticesTest, NoticesAreReadWithinTheirLength) {
    // A notice is matched by its connection and by the handle of the slot, which it carries low
    // byte first.
    const uint16_t connection = SlotEntry(b_->workingFile).connection;
    const uint16_t word = SlotEntry(b_->workingFile).handle;
    const uint8_t lo = uint8_t(word), hi = uint8_t(word >> 8);
    struct Case {
        const char* name;
        Bytes notice;
        size_t length;  // bytes received
        uint8_t pending;
    };
    // After the handle come the kind, a zero byte, the key's length and the key. In notice 4 that
    // length also covers the trailing flag: 2 means 'k' plus flag, while 1 leaves only the flag
    // and so no key. A refused notice leaves nothing pending.
    const std::vector<Case> cases = {
        {"whole", {lo, hi, 1, 0, 1, 'k'}, 6, kNoticeRecordCreated},
        {"its key past the length", {lo, hi, 1, 0, 2, 'k', 'x'}, 6, 0},
        {"no room for the key's length", {lo, hi, 1, 0}, 4, 0},
        {"an empty key", {lo, hi, 2, 0, 0}, 5, 0},
        {"notice 4 with its flag only", {lo, hi, 4, 0, 1, 1}, 6, 0},
        {"notice 4 with key and flag", {lo, hi, 4, 0, 2, 'k', 1}, 7, kNoticeRecordEdited},
        {"another slot", {uint8_t(lo + 1), hi, 1, 0, 1, 'k'}, 6, 0},
        {"another kind", {lo, hi, 12, 0, 1, 'k'}, 6, 0},
    };
    const Key k = {2, 1, 'k'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pending entries and the flag are cleared before each case, or an accepted notice would
        // hide a later refusal.
        SlotDelete(b_->scratchFile, kPending.data());
        b_->recordChangesWaiting = 0;
        sharing::HandleHostNotice(connection, c.notice.data(), uint16_t(c.length));
        EXPECT_EQ(Pending(b_, k), c.pending);
        EXPECT_EQ(b_->recordChangesWaiting, c.pending != 0);
    }
    // A document whose window let it go takes no notices.
    SetDocumentRecordState(b_, 0);
    const Bytes whole = {lo, hi, 1, 0, 1, 'k'};
    // The same bytes were accepted as the first case above, so only the document's state can be
    // the reason for ignoring them.
    sharing::HandleHostNotice(connection, whole.data(), uint16_t(whole.size()));
    EXPECT_EQ(Pending(b_, k), 0);
}

// A guest's count follows its own list: a creation told of a record the
// list holds already, or a deletion of one it does not hold (a notice sent
// twice, or one for a record the open read with the list), moves nothing.
TEST_F(RecordNoticesTest, AGuestCountsOnlyWhatItsListGainsOrLoses) {
    const Made r = Create(a_->workingFile);
    Deliver();
    Sync(b_);
    ASSERT_EQ(b_->recordCount, 1);
    const uint16_t connection = SlotEntry(b_->workingFile).connection;
    const uint16_t word = SlotEntry(b_->workingFile).handle;
    // Builds a notice by hand and runs a step on it at once. It adds no flag byte, so it suits the
    // creation and deletion kinds used here but not notice 4.
    const auto notice = [&](uint8_t kind, const Key& k) {
        Bytes n = {uint8_t(word), uint8_t(word >> 8), kind, 0};
        n.insert(n.end(), k.begin() + 1, k.end());  // the record's key segment
        sharing::HandleHostNotice(connection, n.data(), uint16_t(n.size()));
        Sync(b_);
    };
    notice(kNoticeRecordCreated, r.key);
    EXPECT_EQ(b_->recordCount, 1) << "created twice";
    notice(kNoticeRecordDeleted, RecordKey(999));
    EXPECT_EQ(b_->recordCount, 1) << "a record never listed";
    // The first deletion takes the count from 1 to 0. The second finds no such key in the list and
    // must not take it below 0.
    notice(kNoticeRecordDeleted, r.key);
    notice(kNoticeRecordDeleted, r.key);
    EXPECT_EQ(b_->recordCount, 0) << "deleted twice";
    EXPECT_TRUE(Listed(b_, kAll).empty());
}

TEST_F(RecordNoticesTest, TheHostsOwnWindowCountsItsRecordsOnce) {
    SetDocumentRecordState(host_, 1);
    const Made r = Create(a_->workingFile);
    // No Deliver is needed for the host's own document: count and pending entry are there as soon
    // as Create returns. The step that follows sends the event but must not count the record a
    // second time.
    EXPECT_EQ(host_->recordCount, 1);
    EXPECT_EQ(Pending(host_, r.key), kNoticeRecordCreated);
    Sync(host_);
    EXPECT_EQ(host_->recordCount, 1);
    EXPECT_TRUE(SlotKeyExists(host_->workingFile, Join({kAll, r.key}).data()));
    EXPECT_EQ(Events(host_), std::vector<int16_t>{kPluginRecordCreated});
    Delete(a_->workingFile, r);
    Sync(host_);
    EXPECT_EQ(host_->recordCount, 0);
    EXPECT_EQ(Events(host_), (std::vector<int16_t>{kPluginRecordCreated, kPluginRecordsDeleted}));
}

TEST_F(RecordNoticesTest, DeletedRecordsLeaveTheRememberedKeys) {
    const Made r = Create(host_->workingFile);
    const Made s = Create(host_->workingFile);
    Deliver();
    Sync(a_);
    Sync(b_);
    // The remembered keys have fixed room. Only the key's own bytes are copied in, so the
    // comparisons below also look at just that many bytes.
    std::copy(r.key.begin(), r.key.end(), b_->lastRecordKey.begin());
    std::copy(r.key.begin(), r.key.end(), b_->previousRecordKey.begin());
    std::copy(s.key.begin(), s.key.end(), a_->lastRecordKey.begin());
    std::copy(r.key.begin(), r.key.end(), a_->previousRecordKey.begin());
    Delete(host_->workingFile, r);
    Deliver();
    Sync(a_);
    Sync(b_);
    const Key none = {2, 1, 0};
    // In b_ both remembered keys named the deleted record, so both end as the empty key {2, 1, 0}.
    // In a_ only the previous one did, and it ends equal to the last key, s.
    EXPECT_EQ(Key(b_->lastRecordKey.begin(), b_->lastRecordKey.begin() + 3), none);
    EXPECT_EQ(Key(b_->previousRecordKey.begin(), b_->previousRecordKey.begin() + 3), none);
    EXPECT_EQ(Key(a_->lastRecordKey.begin(), a_->lastRecordKey.begin() + s.key.size()), s.key);
    EXPECT_EQ(Key(a_->previousRecordKey.begin(), a_->previousRecordKey.begin() + s.key.size()),
              s.key);
}

TEST_F(RecordNoticesTest, SettingUpStartsAfreshAndReservesTheWorkingLevelOnce) {
    const Made r = Create(a_->workingFile);
    Deliver();
    ASSERT_TRUE(b_->recordChangesWaiting);
    SetDocumentRecordState(b_, 1);
    // Setting up again drops what was noted before: the pending creation, the waiting flag and the
    // count of notices.
    EXPECT_EQ(Pending(b_, r.key), 0);
    EXPECT_FALSE(b_->recordChangesWaiting);
    EXPECT_EQ(b_->noticesTaken, 0);
    EXPECT_FALSE(b_->workingLevelReserved) << "a guest keeps more than one slot";

    const Key work = {4, 1, 2, 1, 3};
    const Key reserved = Join({work, FieldKey(1)});
    // An entry is put below the working level beforehand, so that the check further down can tell
    // a level created anew from one merely left in place.
    SlotPutKey(host_->writableFile, reserved.data());
    SetDocumentRecordState(host_, 1);
    EXPECT_TRUE(host_->workingLevelReserved);
    EXPECT_TRUE(host_->windowSetUp);
    Slot level = slots::kNoSlot;
    NewSlot(&level);
    ASSERT_TRUE(SlotFindLevel(host_->writableFile, work.data(), level));
    uint8_t key[kReturnedKeyRoom + 1] = {};
    EXPECT_FALSE(SlotNextKey(level, key)) << "created again empty";
    SlotFreeId(level);
    SetDocumentRecordState(host_, 0);
    EXPECT_FALSE(host_->windowSetUp);
}

TEST_F(RecordNoticesTest, ASortedListTakesNewRecordsAtItsEndAndBecomesSemiSorted) {
    const Made r = Create(host_->workingFile);
    const Made s = Create(host_->workingFile);
    Deliver();
    Sync(b_);
    // The order: s in group "a", then r in group "b".
    const Key order = {2, 1, 8};
    // Makes the one-segment key of a sort value: "b" gives {2, 1, 'b'}. It copies just the first
    // character, so the text must be exactly one character long.
    const auto component = [](const char* text) {
        return Key{uint8_t(std::strlen(text) + 1), uint8_t(std::strlen(text)), uint8_t(text[0])};
    };
    Slot container = slots::kNoSlot, node = slots::kNoSlot, leaf = slots::kNoSlot;
    for (Slot* x : {&container, &node, &leaf}) NewSlot(x);
    // The sorted order is nested: the order level, a node "A", a level for each group and the
    // record keys inside. The leaf slot is used again for the second group once the first has its
    // key.
    SlotCreateLevel(b_->writableFile, order.data(), container);
    SlotCreateLevel(container, component("A").data(), node);
    SlotCreateLevel(node, component("a").data(), leaf);
    SlotPutKey(leaf, s.key.data());
    SlotCreateLevel(node, component("b").data(), leaf);
    SlotPutKey(leaf, r.key.data());
    for (Slot x : {container, node, leaf}) SlotFreeId(x);
    // State 1 with the main instance as its owner presents the hand-built levels as a finished
    // sort. The summary flag is cleared so that only the new record can raise it.
    b_->sorted = 1;
    b_->sortedInstance = b_->mainInstance;
    b_->recordsChangedSinceSummary = 0;

    const Made t = Create(a_->workingFile);
    Deliver();
    Sync(b_);
    EXPECT_EQ(b_->sorted, 2);
    EXPECT_TRUE(b_->recordsChangedSinceSummary);
    int16_t scan = kNoScan;
    AllocScanSlot(&scan);
    ASSERT_NE(scan, kNoScan);
    std::vector<Key> walked;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    int16_t depth = 0;
    // The scan walks all groups in order and returns the record keys they hold, so the list shows
    // the order a user would go through.
    for (bool more = OpenScanFirst(b_->writableFile, order.data(), scan, key); more;
         more = ScanNextKey(scan, 0, &depth, key))
        walked.emplace_back(key, key + 1 + key[0]);
    FreeScanSlot(scan);
    // The sorted part keeps s before r, against the order of creation, and t follows after both
    // groups without being sorted in.
    EXPECT_EQ(walked, (std::vector<Key>{s.key, r.key, t.key}));
}

TEST_F(RecordNoticesTest, DocumentsRelatedToTheFileHearOfChangesAndDeletions) {
    // Notes each call the step makes for related documents: which document, which record was
    // current at that moment, and whether the field was null, meaning no particular field.
    struct Related : CalcServices {
        void NotifyRelatedFieldChange(DocumentRecord* d, RelationInstance* r, const uint8_t* field,
                                      int16_t, uint8_t) override {
            heard.push_back({d, Current(r), field == nullptr});
        }
        struct Heard {
            DocumentRecord* document;
            Key record;
            bool anyField;
            bool operator==(const Heard&) const = default;
        };
        std::vector<Heard> heard;
    } related;
    InstallCalcServices(&related);
    const Made r = Create(host_->workingFile);
    Deliver();
    Sync(b_);
    Change(a_->workingFile, r);
    Deliver();
    Sync(b_);
    EXPECT_TRUE(related.heard.empty()) << "no document relates to it";
    // With a back reference counted, the same kind of change that went unheard above is now passed
    // on, and so is the deletion after it.
    b_->backReferenceCount = 1;
    Change(a_->workingFile, r);
    Deliver();
    Sync(b_);
    Delete(a_->workingFile, r);
    Deliver();
    Sync(b_);
    b_->backReferenceCount = 0;
    // The services object lives on this test's stack, so it must be uninstalled before the test
    // ends, or later tests would call into a dead object.
    InstallCalcServices(nullptr);
    using Heard = Related::Heard;
    EXPECT_EQ(related.heard, (std::vector<Heard>{{b_, r.key, true}, {b_, r.key, true}}));
}

}  // namespace
