// Two loopback guests and the host edit the same records: a guest's edit
// starts from the host's record as it stands when the lock is taken, never
// from a copy read before, so no commit undoes another's; the idle work
// brings reads outside an edit up to date.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>

#include "app/files/host_locks.h"
#include "app/files/index_matches.h"
#include "app/files/level_transfer.h"
#include "app/records/find_requests.h"
#include "app/records/record_creation.h"
#include "app/records/record_notices.h"
#include "app/shell/idle_work.h"
#include "edit_support.h"
#include "engine/find.h"
#include "plat/control.h"

namespace {

using namespace edittest;

// One participant: the host's own user or a guest, with the edit it has
// open (record 0: none) and the values written in it.
struct Actor {
    DocumentRecord* doc = nullptr;
    RelationInstance* editing = nullptr;
    uint32_t record = 0;
    std::map<uint8_t, std::string> pending;
};

class GuestEditsTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        for (uint32_t r = 1; r <= 2; ++r) AddRecord(d_, r, {{kName, "n0"}, {kNumber, "0"}});
        ASSERT_EQ(OpenGuest("E.QZ3", &a_), 0);
        ASSERT_EQ(OpenSecondGuest("E.QZ3", a_, &b_), 0);
        for (DocumentRecord* g : {a_, b_}) {
            SetDocumentRecordState(g, 1);
            ASSERT_TRUE(OpenRelationInstance(g, nullptr, FieldKey(13).data(), 0, &g->mainInstance));
        }
    }

    // Idle rounds, the clock moved past the throttle before each, until no
    // guest has record changes waiting.
    void Idle() {
        for (int round = 0; round < 8; ++round) {
            plat::AdvanceClock((kSyncInterval + 1) * 50 / 3 + 1);
            RunIdleWork();
            if (!a_->recordChangesWaiting && !b_->recordChangesWaiting) return;
        }
        ADD_FAILURE() << "record changes still waiting";
    }
    std::string ReadOnce(DocumentRecord* d, uint32_t record, uint8_t field) {
        RelationInstance* r = Open(d, record);
        const std::string value = Read(r, Ref(d, field));
        CloseRelationInstance(&r);
        return value;
    }
    int16_t StoreOnce(DocumentRecord* d, uint32_t record, uint8_t field, const std::string& v) {
        RelationInstance* r = Open(d, record);
        const int16_t e = Store(r, Ref(d, field), v);
        CloseRelationInstance(&r);
        return e;
    }

    DocumentRecord* a_ = nullptr;
    DocumentRecord* b_ = nullptr;
};

TEST_F(GuestEditsTest, ACommitSurvivesAnotherGuestsEditOfTheSameRecord) {
    for (const bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "with an idle step" : "without an idle step");
        const uint32_t record = idle ? 2 : 1;
        EXPECT_EQ(ReadOnce(b_, record, kName), "n0");  // B's copy of the node
        ASSERT_EQ(StoreOnce(a_, record, kName, "from A"), 0);
        if (idle) {
            Idle();
            EXPECT_EQ(ReadOnce(b_, record, kName), "from A");
        }
        ASSERT_EQ(StoreOnce(b_, record, kNumber, "7"), 0);
        EXPECT_EQ(Stored(d_, record, kName), "from A");
        EXPECT_EQ(Stored(d_, record, kNumber), "7");
        EXPECT_EQ(ReadOnce(b_, record, kName), "from A");
    }
}

// A commit waits for the readers of its record; a user who gives up at the
// question gets the record-in-use answer, and nothing of the edit reaches
// the file or stays in the guest's copy.
TEST_F(GuestEditsTest, ACommitGivenUpAtTheLockQuestionWritesNothing) {
    const Key path = Join({FieldKey(5), RecordKey(1)});
    ASSERT_TRUE(RequestHostLock(b_->workingFile, path.data(), kLockShared));
    SetLockRetryPollForTest([] { plat::AdvanceClock(17); });
    responder.ExpectAlert(8202, 2);  // Cancel
    EXPECT_EQ(StoreOnce(a_, 1, kName, "from A"), kRecordInUse);
    SetLockRetryPollForTest(nullptr);
    EXPECT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(Stored(d_, 1, kName), "n0");
    EXPECT_EQ(ReadOnce(a_, 1, kName), "n0");
    // A let go of its update lock: B's reading lock can become exclusive.
    ReleaseHostLock(b_->workingFile, path.data());
    ASSERT_TRUE(RequestHostLock(b_->workingFile, path.data(), kLockExclusive));
    ReleaseHostLock(b_->workingFile, path.data());
    ASSERT_EQ(StoreOnce(a_, 1, kName, "from A"), 0);
    EXPECT_EQ(Stored(d_, 1, kName), "from A");
}

// Every other wait for a lock that the user gives up at the question ends
// as a refusal, with nothing done without the lock: guest B holds the key,
// the host's own user or guest A asks for it, and cancels.
TEST_F(GuestEditsTest, EveryLockGivenUpAtTheQuestionIsARefusal) {
    const Key indexes = FieldKey(1);  // what the index updates and searches share
    const KeyPath prefix = GetNameIndexPrefix(objects::kContainer);
    const Key containers(prefix.data(), prefix.data() + 1 + prefix.data()[0]);
    const Key copied = FieldKey(77);
    const Key entry = Join({copied, {2, 1, 'k'}});
    SlotPut(d_->workingFile, entry.data(), Key{1, 'v'}.data());
    slots::Slot found = slots::kNoSlot;
    NewSlot(&found);
    // A value list of the host's file, read by its own user under the
    // kind's shared lock.
    const KeyPath listPrefix = GetNameIndexPrefix(objects::kValueList);
    const Key lists(listPrefix.data(), listPrefix.data() + 1 + listPrefix.data()[0]);
    constexpr OSType kListFlavor = FourChars("LIST");
    uint8_t list[objects::kNameRoom] = {};
    {
        FlavorList stored = Picture("a\rb");
        stored.items[0].type = kListFlavor;
        PrepareFlavorList(&stored);
        FlavorList memory = stored;
        ASSERT_EQ(SaveNamedObject(d_, objects::kValueList, list, &stored, true, true), 0);
        DisposeFlavorList(&memory);
    }
    FlavorList listEntry;
    ASSERT_TRUE(ReadObjectEntry(d_, objects::kValueList, list, &listEntry));
    const auto readList = [&] {
        Handle h = nullptr;
        int32_t length = 0;
        const bool read = ReadObjectFlavor(d_, objects::kValueList, list, kListFlavor, &h, &length);
        if (h) DisposeHandle(h);
        FlavorList loaded = listEntry;
        const bool loadedAll = LoadObjectData(d_, objects::kValueList, list, &loaded);
        DisposeFlavorList(&loaded);
        return std::make_pair(read, loadedAll);
    };
    struct Row {
        const char* name;
        Key held;
        int questions;                  // asked (and cancelled) once per lock wanted
        std::function<bool()> refused;  // the refusal answered, nothing done
    };
    const std::vector<Row> rows = {
        {"the host user's commit waiting for the indexes", indexes, 1,
         [&] {
             return StoreOnce(d_, 1, kName, "by the host") == kRecordInUse &&
                    Stored(d_, 1, kName) == "n0";
         }},
        {"the host user's search waiting for the indexes", indexes, 1,
         [&] {
             const Key text = {1, 'n'};
             return FindOrMatch(d_->workingFile, kFindOperation, text.data(),
                                FieldKey(kName).data(), nullptr, found, nullptr) == kFindCancelled;
         }},
        {"a guest's container uses waiting for the counts", containers, 2,
         [&] {
             const Key name = {1, 'p'};
             return !AddObjectUse(a_, objects::kContainer, name.data()) &&
                    !ReleaseObjectUse(a_, objects::kContainer, name.data());
         }},
        {"the host user's reads of a value list waiting for the kind", lists, 2,
         [&] { return readList() == std::make_pair(false, false); }},
        {"a level copied under a shared lock", copied, 1,
         [&] {
             return !CopyLevelLocked(d_->workingFile, d_->scratchFile, copied.data()) &&
                    !SlotKeyExists(d_->scratchFile, entry.data());
         }},
    };
    SetLockRetryPollForTest([] { plat::AdvanceClock(17); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(RequestHostLock(b_->workingFile, row.held.data(), kLockExclusive));
        const size_t asked = responder.shown().size();
        for (int i = 0; i < row.questions; ++i) responder.ExpectAlert(8202, 2);  // Cancel
        EXPECT_TRUE(row.refused());
        EXPECT_EQ(responder.shown().size(), asked + size_t(row.questions));
        ReleaseHostLock(b_->workingFile, row.held.data());
        // Nothing of the refused request stays locked: B takes the key again.
        ASSERT_TRUE(RequestHostLock(b_->workingFile, row.held.data(), kLockExclusive));
        ReleaseHostLock(b_->workingFile, row.held.data());
    }
    SetLockRetryPollForTest(nullptr);
    SlotFreeId(found);
    // Granted, the same calls go on.
    ASSERT_EQ(StoreOnce(d_, 1, kName, "by the host"), 0);
    EXPECT_EQ(Stored(d_, 1, kName), "by the host");
    EXPECT_EQ(readList(), std::make_pair(true, true));
}

// A container reference whose use cannot be counted (the count lock given
// up at the question) is never left behind: a revert keeps the field's
// current picture and answers 301, a duplicate makes no record.
TEST_F(GuestEditsTest, AContainerUseThatCannotBeCountedIsRefused) {
    d_->hasContainerFields = a_->hasContainerFields = 1;
    SetRecordCounter(d_, 2);  // new records follow the two made by hand
    const KeyPath prefix = GetNameIndexPrefix(objects::kContainer);
    const Key containers(prefix.data(), prefix.data() + 1 + prefix.data()[0]);
    RelationInstance* i = Open(a_, 1);
    const std::vector<uint8_t> first = StorePicture(i, Ref(a_, kPicture), "one");
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    const std::vector<uint8_t> second = StorePicture(i, Ref(a_, kPicture), "two");
    ASSERT_NE(first, second);
    const uint32_t firstUses = Uses(d_, first.data()), secondUses = Uses(d_, second.data());
    const int32_t records = d_->recordCount;

    SetLockRetryPollForTest([] { plat::AdvanceClock(17); });
    ASSERT_TRUE(RequestHostLock(b_->workingFile, containers.data(), kLockExclusive));
    responder.ExpectAlert(8202, 2);  // Cancel
    EXPECT_EQ(RevertRecordEdit(i), kRecordInUse);
    EXPECT_EQ(ObjectKey(i, Ref(a_, kPicture)), second);
    EXPECT_EQ(EndRecordEdit(i), 0);
    responder.ExpectAlert(8202, 2);
    EXPECT_EQ(CreateRecord(&i, 1, 1), kRecordInUse);
    EXPECT_EQ(d_->recordCount, records);
    EXPECT_EQ(Current(i), RecordKey(1));
    ReleaseHostLock(b_->workingFile, containers.data());
    SetLockRetryPollForTest(nullptr);
    EXPECT_EQ(Uses(d_, first.data()), firstUses);
    EXPECT_EQ(Uses(d_, second.data()), secondUses);
    EXPECT_EQ(Stored(d_, 1, kName), "n0");

    // Granted, the duplicate counts its picture once more.
    ASSERT_EQ(CreateRecord(&i, 1, 1), 0);
    EXPECT_EQ(d_->recordCount, records + 1);
    EXPECT_EQ(Uses(d_, second.data()), secondUses + 1);
    CloseRelationInstance(&i);

    // A guest's copy of a global container value counts a use at its
    // set-up; refused, it counts none, and its close releases none.
    constexpr uint8_t kGlobalPicture = 7;
    Define(a_, kGlobalPicture, kFieldGlobal, kFieldContainer);
    const Key global = {6, 1, 3, 1, 8, 1, kGlobalPicture};
    const Key listed = {8, 1, 3, 1, 2, 1, 8, 1, kGlobalPicture};
    SlotPut(a_->databaseFile, global.data(), second.data());
    SlotPutKey(a_->databaseFile, listed.data());
    // The copy's list of container fields (the document's flag follows it).
    SlotPutKey(a_->databaseFile,
               KeyPath{catalog::top::kFields, catalog::fields::kContainers, kGlobalPicture}.data());
    const uint32_t uses = Uses(d_, second.data());
    EXPECT_EQ(SetDocumentRecordState(a_, 0), 0);
    SetLockRetryPollForTest([] { plat::AdvanceClock(17); });
    ASSERT_TRUE(RequestHostLock(b_->workingFile, containers.data(), kLockExclusive));
    responder.ExpectAlert(8202, 2);
    EXPECT_EQ(SetDocumentRecordState(a_, 1), kRecordInUse);
    ReleaseHostLock(b_->workingFile, containers.data());
    SetLockRetryPollForTest(nullptr);
    EXPECT_EQ(SetDocumentRecordState(a_, 0), 0);
    EXPECT_EQ(Uses(d_, second.data()), uses);
    EXPECT_EQ(SetDocumentRecordState(a_, 1), 0);
    EXPECT_EQ(Uses(d_, second.data()), uses + 1);
    EXPECT_EQ(SetDocumentRecordState(a_, 0), 0);
    EXPECT_EQ(Uses(d_, second.data()), uses);
    EXPECT_EQ(SetDocumentRecordState(a_, 1), 0);
}

// Random reads, writes, edits held over several steps, commits, reverts and
// idle steps of the host's user and two guests on two records, against a
// map of the committed values: the host's file always holds the model, an
// edit reads the model under its own writes, and after an idle step every
// participant reads the model.
TEST_F(GuestEditsTest, RandomInterleavingsKeepEveryCommit) {
    std::mt19937 rng(5020);
    std::map<std::pair<uint32_t, uint8_t>, std::string> model;
    for (uint32_t r = 1; r <= 2; ++r) model[{r, kName}] = "n0", model[{r, kNumber}] = "0";
    Actor actors[3];
    actors[0].doc = d_, actors[1].doc = a_, actors[2].doc = b_;
    const uint8_t fields[] = {kName, kNumber};
    int values = 0;
    const auto heldByOther = [&](const Actor& self, uint32_t record) {
        for (const Actor& o : actors)
            if (&o != &self && o.record == record) return true;
        return false;
    };
    for (int step = 1; step <= 200 && !HasFailure(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        Actor& x = actors[rng() % 3];
        const uint32_t record = x.record ? x.record : 1 + rng() % 2;
        const uint8_t field = fields[rng() % 2];
        const std::string value = std::to_string(++values);
        switch (rng() % 6) {
            case 0:  // a write of its own edit, or one in the open edit
                if (x.editing) {
                    ASSERT_EQ(Store(x.editing, Ref(x.doc, field), value), 0);
                    x.pending[field] = value;
                } else {
                    const int16_t e = StoreOnce(x.doc, record, field, value);
                    EXPECT_EQ(e, heldByOther(x, record) ? kRecordInUse : 0);
                    if (e == 0) model[{record, field}] = value;
                }
                break;
            case 1:  // an edit begun and held
                if (x.editing) break;
                x.editing = Open(x.doc, record);
                if (BeginRecordEdit(x.editing, 0) == 0) {
                    EXPECT_FALSE(heldByOther(x, record));
                    x.record = record;
                } else {
                    EXPECT_TRUE(heldByOther(x, record));
                    CloseRelationInstance(&x.editing);
                }
                break;
            case 2:  // a read inside the edit
                if (x.editing) {
                    const std::string expected =
                        x.pending.count(field) ? x.pending[field] : model[{record, field}];
                    EXPECT_EQ(Read(x.editing, Ref(x.doc, field)), expected);
                }
                break;
            case 3:
            case 4: {  // the edit committed, or reverted
                if (!x.editing) break;
                const bool revert = rng() % 4 == 0;
                if (revert) RevertRecordEdit(x.editing);
                EndRecordEdit(x.editing);
                CloseRelationInstance(&x.editing);
                if (!revert)
                    for (const auto& [f, v] : x.pending) model[{x.record, f}] = v;
                x.pending.clear();
                x.record = 0;
                break;
            }
            default:
                Idle();
                for (const Actor& o : actors) {
                    if (o.editing) continue;
                    for (uint32_t r = 1; r <= 2; ++r)
                        for (const uint8_t f : fields)
                            EXPECT_EQ(ReadOnce(o.doc, r, f), (model[{r, f}]))
                                << "record " << r << " field " << int(f);
                }
        }
        for (uint32_t r = 1; r <= 2; ++r)
            for (const uint8_t f : fields)
                EXPECT_EQ(Stored(d_, r, f), (model[{r, f}]))
                    << "record " << r << " field " << int(f);
    }
    for (Actor& x : actors)
        if (x.editing) {
            EndRecordEdit(x.editing);
            CloseRelationInstance(&x.editing);
        }
}

}  // namespace
