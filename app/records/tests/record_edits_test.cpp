// Writing field values and editing records: the revert buffer, the short
// and long forms, containers, globals, find requests, nesting, privileges,
// shared records between guests, commits and their index updates.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/support/error_state.h"
#include "app/files/files_state.h"
#include "app/files/host_locks.h"
#include "app/files/sharing.h"
#include "app/records/access.h"
#include "app/records/named_objects.h"
#include "app/slots/long_value_slots.h"
#include "edit_support.h"

namespace {

using namespace edittest;

// Checks the revert buffer entry after each step: it appears at the first write of a field,
// ignores later writes and is gone after the revert.
TEST_F(EditTest, TwoWritesSaveTheFirstValueOnceAndARevertRestoresIt) {
    AddRecord(d_, 1, {{kName, "alpha"}});
    RelationInstance* i = Open(d_, 1);
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    EXPECT_EQ(Store(i, Ref(d_, kName), "beta"), 0);
    EXPECT_EQ(Saved(d_, RecordKey(1), kName), "alpha");
    EXPECT_EQ(Store(i, Ref(d_, kName), "gamma"), 0);
    // Saving again on the second write would put "beta" here, and the revert would then stop
    // halfway.
    EXPECT_EQ(Saved(d_, RecordKey(1), kName), "alpha");
    // A field without a value is saved as an empty entry.
    EXPECT_EQ(Store(i, Ref(d_, kMatch), "m"), 0);
    EXPECT_EQ(Saved(d_, RecordKey(1), kMatch), "");
    EXPECT_EQ(Read(i, Ref(d_, kName)), "gamma");
    EXPECT_EQ(Stored(d_, 1, kName), "alpha");  // only the working copy changed
    EXPECT_EQ(RevertRecordEdit(i), 0);
    EXPECT_EQ(Read(i, Ref(d_, kName)), "alpha");
    EXPECT_EQ(Read(i, Ref(d_, kMatch)), "");
    EXPECT_EQ(Saved(d_, RecordKey(1), kName), "<none>");
    EndRecordEdit(i);
    EXPECT_EQ(Stored(d_, 1, kName), "alpha");
    // A commit that changes a record brings this count to 1 in the commit test further down; a
    // reverted edit must not be counted, nor send an event.
    EXPECT_EQ(RecordModCount(i), 0xFFFF);
    EXPECT_TRUE(Events().empty());
    CloseRelationInstance(&i);
}

// A new record has no earlier name to go back to, so its text write leaves no revert entry. The
// container write does leave one, empty because the field held no object.
TEST_F(EditTest, ANewRecordSavesOnlyContainersAndTheSameObjectKeepsItsCount) {
    RelationInstance* i = Open(d_, 0);
    ASSERT_EQ(CreateRecord(&i, 0, 0), 0);
    const Key key = Current(i);
    EXPECT_EQ(Store(i, Ref(d_, kName), "new"), 0);
    EXPECT_EQ(Saved(d_, key, kName), "<none>");
    FlavorList scrap = Picture("one");
    FieldRefRecord picture = Ref(d_, kPicture);
    ASSERT_EQ(StoreContainerObject(i, &picture, &scrap), 0);
    DisposeFlavorList(&scrap);
    EXPECT_EQ(Saved(d_, key, kPicture), "");  // the field had no object
    const std::vector<uint8_t> name = ObjectKey(i, picture);
    // Keys start with their length, so a zero here would mean that the field refers to no object.
    ASSERT_GT(name[0], 0);
    EXPECT_EQ(Uses(d_, name.data()), 1u);
    // The same object again, with a use to add: the count stays.
    EXPECT_EQ(SetContainerReference(i, &picture, name.data(), 1), 0);
    // Counting the repeated reference would give 2, and the single clear below could then no
    // longer bring the object to 0.
    EXPECT_EQ(Uses(d_, name.data()), 1u);
    EndRecordEdit(i);
    EXPECT_EQ(Events(), std::vector<int16_t>{kPluginRecordCreated});
    // Cleared: the object loses its only use and goes.
    EXPECT_EQ(SetContainerReference(i, &picture, nullptr, 1), 0);
    EXPECT_EQ(Uses(d_, name.data()), 0u);
    CloseRelationInstance(&i);
}

// Follows two use counts. The first object goes 1, 2 with the duplicate record, 1 when replaced, 2
// after the revert; the second goes to 1 and back to 0.
TEST_F(EditTest, RevertingAContainerGivesItsObjectTheUseBack) {
    AddRecord(d_, 1, {{kName, "r"}});
    SetRecordCounter(d_, 1);
    d_->hasContainerFields = 1;
    RelationInstance* i = Open(d_, 1);
    FieldRefRecord picture = Ref(d_, kPicture);
    FlavorList one = Picture("one"), two = Picture("two");
    ASSERT_EQ(StoreContainerObject(i, &picture, &one), 0);
    const std::vector<uint8_t> first = ObjectKey(i, picture);
    // A second record holds the first object too, so that it outlives the change.
    ASSERT_EQ(CreateRecord(&i, 1, 1), 0);
    EXPECT_EQ(Uses(d_, first.data()), 2u);
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    ASSERT_EQ(StoreContainerObject(i, &picture, &two), 0);
    const std::vector<uint8_t> second = ObjectKey(i, picture);
    // Without the other record this would be 0 and the object would be gone before the revert
    // needs it.
    EXPECT_EQ(Uses(d_, first.data()), 1u);
    EXPECT_EQ(Uses(d_, second.data()), 1u);
    EXPECT_EQ(RevertRecordEdit(i), 0);
    EndRecordEdit(i);
    EXPECT_EQ(ObjectKey(i, picture), first);
    EXPECT_EQ(Uses(d_, first.data()), 2u);
    EXPECT_EQ(Uses(d_, second.data()), 0u);
    DisposeFlavorList(&one);
    DisposeFlavorList(&two);
    CloseRelationInstance(&i);
}

// A style-run list of one run: style 9 from the first character.
Handle OneStyleRun() {
    Handle runs = NewHandle(4);
    // Two 16-bit numbers, high byte first: position 1, then style 9.
    const uint8_t bytes[] = {0, 1, 0, 9};
    std::memcpy(*runs, bytes, 4);
    return runs;
}

// A length byte reaches 255, so 256 is the first plain text that needs the long form. Styles force
// the long form at any length, here with 3 characters.
TEST_F(EditTest, ShortLongAndStyledForms) {
    AddRecord(d_, 1, {{kNumber, "1"}});
    RelationInstance* i = Open(d_, 1);
    struct Case {
        size_t length;
        bool styled;
        bool longForm;
    };
    // Each form replaces the one before: long after short, short after styled.
    for (const Case c : {Case{255, false, false}, Case{256, false, true}, Case{3, true, true},
                         Case{10, false, false}, Case{0, false, false}}) {
        SCOPED_TRACE(std::to_string(c.length) + (c.styled ? " styled" : ""));
        const std::string text(c.length, 'x');
        Handle runs = c.styled ? OneStyleRun() : nullptr;
        ASSERT_EQ(StoreLong(i, Ref(d_, kName), text, runs), 0);
        uint8_t v[256] = {};
        const Key path = Join({FieldKey(5), RecordKey(1), FieldKey(kName)});
        // A short value begins with its length, so text can't be mistaken for an entry starting 0,
        // 2. As v is zeroed, a stored zero-length value would count as plain; the empty case
        // therefore expects no such entry.
        const bool plain = SlotGet(d_->workingFile, path.data(), v) && !(v[0] == 0 && v[1] == 2);
        EXPECT_EQ(plain, !c.longForm && c.length > 0);
        const Key styles = Join({path, Key{3, 2, 0xFF, 0x00}});
        // The runs lie in a key below the value's own, so the 10-character store that follows the
        // styled one has to remove them as well.
        EXPECT_EQ(SlotKeyExists(d_->workingFile, styles.data()), c.styled);
        EXPECT_EQ(Read(i, Ref(d_, kName)), text);
    }
    CloseRelationInstance(&i);
}

// The earlier value is saved in the form it had: none, short, long or styled.
TEST_F(EditTest, ARevertRestoresTheEarlierValueInEachForm) {
    struct Case {
        size_t length;
        bool styled;
    };
    uint32_t record = 0;
    for (const Case c : {Case{0, false}, Case{3, false}, Case{255, false}, Case{256, false},
                         Case{700, false}, Case{3, true}}) {
        SCOPED_TRACE(std::to_string(c.length) + (c.styled ? " styled" : ""));
        // Every case gets a record of its own, so nothing left by an earlier form can make a later
        // one pass.
        ++record;
        AddRecord(d_, record, {{kNumber, "1"}});
        RelationInstance* i = Open(d_, record);
        std::string original(c.length, 'o');
        // Cycling through the alphabet can show pieces of a long value put back in the wrong
        // order, which one repeated letter could not.
        for (size_t k = 0; k < original.size(); ++k) original[k] = char('a' + k % 26);
        Handle runs = c.styled ? OneStyleRun() : nullptr;
        ASSERT_EQ(StoreLong(i, Ref(d_, kName), original, runs), 0);
        // The original was stored before this edit begins, which makes it the earlier value that
        // the edit must save.
        ASSERT_EQ(BeginRecordEdit(i, 0), 0);
        ASSERT_EQ(Store(i, Ref(d_, kName), "changed"), 0);
        EXPECT_EQ(Read(i, Ref(d_, kName)), "changed");
        // Read in the working copy, before the edit ends and drops it.
        EXPECT_EQ(RevertRecordEdit(i), 0);
        EXPECT_EQ(Read(i, Ref(d_, kName)), original);
        const Key styles = Join({FieldKey(5), RecordKey(record), FieldKey(kName), {3, 2, 0xFF, 0}});
        // The edit is still open, so the restored styles are looked for in the scratch file; the
        // read after EndRecordEdit then checks the value once the working copy is gone.
        EXPECT_EQ(SlotKeyExists(d_->scratchFile, styles.data()), c.styled);
        EndRecordEdit(i);
        EXPECT_EQ(Read(i, Ref(d_, kName)), original);
        CloseRelationInstance(&i);
    }
}

// A global can be written without putting the record in edit. The refused write to a read-only
// file must not leave an edit open either, hence the depth and count checks after both.
TEST_F(EditTest, GlobalsOutsideEditsAndReadOnlyFiles) {
    AddRecord(d_, 1, {{kName, "kept"}});
    RelationInstance* i = Open(d_, 1);
    EXPECT_EQ(Store(i, Ref(d_, kGlobal), "everywhere"), 0);
    EXPECT_EQ(i->editDepth, 0);
    EXPECT_EQ(Read(i, Ref(d_, kGlobal)), "everywhere");
    EXPECT_EQ(RecordState().recordsInEdit, 0);
    d_->readOnly = 1;
    EXPECT_EQ(Store(i, Ref(d_, kName), "changed"), kNoPermission);
    EXPECT_EQ(i->editDepth, 0);
    EXPECT_EQ(RecordState().recordsInEdit, 0);
    // Lifted first, so that the next refusal can only come from the field reference; the differing
    // error codes tell the two causes apart.
    d_->readOnly = 0;
    FieldRefRecord hidden = Ref(d_, kName);
    hidden.summary.access = kAccessReadOnly;
    EXPECT_EQ(Store(i, hidden, "changed"), kNotModifiable);
    EXPECT_EQ(Stored(d_, 1, kName), "kept");
    CloseRelationInstance(&i);
}

// A find request is addressed by its own path. A related field needs the relationship in its key,
// or it would share an entry with the same field of the main file.
TEST_F(EditTest, ARequestKeepsARelatedValueUnderItsQualifiedReference) {
    Relate(d_, kSelf, kName, kMatch);
    const Key requests = {4, 1, 6, 1, 5};
    RelationInstance* q = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, requests.data(), 1, &q));
    ASSERT_EQ(CreateRecord(&q, 0, 0), 0);
    EXPECT_EQ(Current(q), RecordKey(1));
    EXPECT_EQ(q->position, 1);
    ASSERT_EQ(Store(q, Ref(d_, kMatch, kSelf), "abc"), 0);
    uint8_t qualified[256] = {};
    ComposeFieldRef(FieldKey(kSelf).data(), FieldKey(kMatch).data(), 1, qualified);
    // The first byte of qualified is its length, so one more byte than that is copied to keep the
    // prefix.
    const Key path = Join({requests, RecordKey(1), Key(qualified, qualified + qualified[0] + 1)});
    uint8_t v[256] = {};
    // Read before the edit ends: a request's value is already in the writable file, unlike a
    // record's, which waits for the commit.
    ASSERT_TRUE(SlotGet(d_->writableFile, path.data(), v));
    EXPECT_EQ(Text(v), "abc");
    EndRecordEdit(q);
    // The next request follows the last.
    ASSERT_EQ(CreateRecord(&q, 0, 1), 0);
    EXPECT_EQ(Current(q), RecordKey(2));
    EXPECT_EQ(d_->requestCount, 2);
    CloseRelationInstance(&q);
}

// A nonzero nest adds a level to an open edit; zero leaves the depth at 1, so a single end then
// commits. The table gives the depth expected after each step.
TEST_F(EditTest, NestedEditsCommitAtTheOutermostEnd) {
    AddRecord(d_, 1, {{kName, "a"}});
    RelationInstance* i = Open(d_, 1);
    struct Step {
        const char* what;
        bool begin;
        uint8_t nest;
        int16_t depth;
    };
    const std::vector<std::vector<Step>> runs = {
        {{"begin", true, 0, 1}, {"nest", true, 1, 2}, {"end", false, 0, 1}, {"end", false, 0, 0}},
        {{"begin", true, 0, 1}, {"no nest", true, 0, 1}, {"end", false, 0, 0}},
    };
    for (const auto& run : runs) {
        for (const Step& s : run) {
            SCOPED_TRACE(s.what);
            if (s.begin) {
                EXPECT_EQ(BeginRecordEdit(i, s.nest), 0);
            } else {
                // Checked before each end, the inner one included: "b" must not reach the file
                // while the depth is still 1 or more.
                EXPECT_EQ(Stored(d_, 1, kName), "a");
                EndRecordEdit(i);
            }
            EXPECT_EQ(i->editDepth, s.depth);
            // Counts records, not levels, so it stays 1 at depth 2.
            EXPECT_EQ(RecordState().recordsInEdit, s.depth ? 1 : 0);
            if (s.depth == 1 && s.begin) {
                EXPECT_EQ(Store(i, Ref(d_, kName), "b"), 0);
            }
        }
        EXPECT_EQ(Stored(d_, 1, kName), "b");
        // Written outside an edit, so it commits by itself and gives the next run its "a" back.
        Store(i, Ref(d_, kName), "a");
    }
    CloseRelationInstance(&i);
}

TEST_F(EditTest, WithoutTheEditPrivilegeOnlyNewRecordsChange) {
    AddRecord(d_, 1, {{kName, "old"}});
    SetRecordCounter(d_, 1);
    // Sets every privilege bit except the one for editing; the later assignment likewise withholds
    // creating alone.
    d_->privileges = uint8_t(~kPrivilegeEdit);
    RelationInstance* i = Open(d_, 1);
    EXPECT_EQ(Store(i, Ref(d_, kName), "x"), kNoPermission);
    EXPECT_FALSE(RelationIsEditable(i, 0));
    ASSERT_EQ(CreateRecord(&i, 0, 1), 0);
    const Key created = Current(i);
    EXPECT_TRUE(RelationIsEditable(i, 0));
    EXPECT_EQ(Store(i, Ref(d_, kName), "mine"), 0);
    EXPECT_EQ(Read(i, Ref(d_, kName)), "mine");
    d_->privileges = uint8_t(~kPrivilegeCreate);
    RelationInstance* j = Open(d_, 1);
    const int32_t count = d_->recordCount;
    EXPECT_EQ(CreateRecord(&j, 0, 0), kNoPermission);
    // A refused creation must leave no trace: the count is unchanged and the instance still stands
    // on record 1.
    EXPECT_EQ(d_->recordCount, count);
    EXPECT_EQ(Current(j), RecordKey(1));
    CloseRelationInstance(&j);
    CloseRelationInstance(&i);
}

TEST_F(EditTest, CommitsIndexNewRecordsAndReindexOnlyChangedFields) {
    AddRecord(d_, 1, {{kName, "alpha"}, {kMatch, "one"}});
    // With the counter at 1 the next record created gets id 2, clear of the record added by hand.
    SetRecordCounter(d_, 1);
    RelationInstance* i = Open(d_, 1);
    ASSERT_EQ(CreateRecord(&i, 0, 0), 0);
    ASSERT_EQ(Current(i), RecordKey(2));
    const Key created = Current(i);
    EXPECT_EQ(Store(i, Ref(d_, kName), "beta"), 0);
    EXPECT_EQ(Store(i, Ref(d_, kMatch), "two"), 0);
    // Index entries are made at the commit, not at the store, so an uncommitted value can't be
    // found through the index yet.
    EXPECT_EQ(EntriesOf(IndexEntries(d_, kName), created), 0u);
    EndRecordEdit(i);
    EXPECT_EQ(EntriesOf(IndexEntries(d_, kName), created), 1u);
    EXPECT_EQ(EntriesOf(IndexEntries(d_, kMatch), created), 1u);
    EXPECT_EQ(Stored(d_, 2, kName), "beta");

    // The match field's index taken away by hand stays away: only the
    // changed name is indexed again.
    SlotDelete(d_->workingFile, Join({FieldKey(1), FieldKey(kMatch)}).data());
    const auto before = IndexEntries(d_, kName);
    RelationInstance* old = Open(d_, 1);
    // No edit is open here, so this store begins and commits its own; the index, count and event
    // are already up to date on the next line.
    ASSERT_EQ(Store(old, Ref(d_, kName), "gamma"), 0);
    const auto after = IndexEntries(d_, kName);
    EXPECT_EQ(EntriesOf(after, RecordKey(1)), 1u);
    EXPECT_NE(after, before);
    EXPECT_TRUE(IndexEntries(d_, kMatch).empty());
    EXPECT_EQ(RecordModCount(old), 1);
    EXPECT_EQ(Events(), (std::vector<int16_t>{kPluginRecordCreated, kPluginRecordChanged}));
    // A commit without a change neither counts nor hands an event over.
    ASSERT_EQ(BeginRecordEdit(old, 0), 0);
    EndRecordEdit(old);
    EXPECT_EQ(RecordModCount(old), 1);
    EXPECT_EQ(Events().size(), 2u);
    CloseRelationInstance(&old);
    CloseRelationInstance(&i);
}

// Builds a length-prefixed string: one length byte and room for 32 characters, so name must not be
// longer than that.
void SetUser(const std::string& name) {
    uint8_t p[33] = {uint8_t(name.size())};
    std::memcpy(p + 1, name.data(), name.size());
    sharing::SetUserName(p);
}

TEST_F(EditTest, GuestWindowsShareOneLockAndOthersWaitForIt) {
    AddRecord(d_, 1, {{kName, "shared"}});
    SetUser("Visitor");
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("E.QZ3", &guest), 0);
    // The guest was opened while the user was "Visitor" and goes on holding its locks under that
    // name; the host acts as "Owner" from here.
    SetUser("Owner");
    const Key lock = Join({FieldKey(5), RecordKey(1)});
    RelationInstance* first = Open(guest, 1);
    RelationInstance* second = Open(guest, 1);
    ASSERT_EQ(BeginRecordEdit(first, 0), 0);
    EXPECT_EQ(GuestLockModes(d_, lock), std::vector<uint8_t>{kLockUpdate});
    ASSERT_EQ(BeginRecordEdit(second, 0), 0);
    // The second window joins the first one's edit instead of asking for a lock of its own, which
    // is why the lock list still has one entry.
    EXPECT_EQ(second->editOwner, first);
    EXPECT_EQ(GuestLockModes(d_, lock), std::vector<uint8_t>{kLockUpdate});

    // The host's own user is refused, told who holds the record.
    RelationInstance* own = Open(d_, 1);
    // Emptied first, so that the name found afterwards must come from this refusal.
    ReporterState().lockHolderName = {};
    EXPECT_EQ(Store(own, Ref(d_, kName), "mine"), kRecordInUse);
    EXPECT_EQ(std::string(ReporterState().lockHolderName.begin() + 1,
                          ReporterState().lockHolderName.begin() + 1 + ReporterState().lockHolderName[0]),
              "Visitor");
    EXPECT_EQ(own->editDepth, 0);

    // Two changes through the second window, then a revert through it.
    ASSERT_EQ(Store(second, Ref(guest, kName), "one"), 0);
    ASSERT_EQ(Store(second, Ref(guest, kName), "two"), 0);
    EXPECT_EQ(Read(first, Ref(guest, kName)), "two");
    ASSERT_EQ(Store(second, Ref(guest, kName), "three"), 0);

    // Ending the second window's edit ends the first's: the write-back runs
    // under the exclusive lock (request 35, mode 2), then the lock goes
    // (request 29).
    recordHex(TRUE);
    // Recording starts just before this call, so the filter below sees the requests of the end of
    // the edit and not the earlier locking.
    EndRecordEdit(second);
    EXPECT_EQ(first->editDepth, 0);
    std::vector<std::string> locks;
    // In a line starting with "> ", the hex pair at offset 6 is the request and the one at 10 the
    // mode: 23 is 35 and 1D is 29.
    for (const std::string& line : Recorded())
        if (line.substr(0, 2) == "> " && (line.substr(6, 2) == "23" || line.substr(6, 2) == "1D"))
            locks.push_back(line.substr(6, 2) + "/" + line.substr(10, 2));
    EXPECT_EQ(locks, (std::vector<std::string>{"23/02", "1D/00"}));
    EXPECT_TRUE(GuestLockModes(d_, lock).empty());
    EXPECT_EQ(Stored(d_, 1, kName), "three");
    // The same store that was refused above now passes, which shows that the lock has really been
    // released.
    EXPECT_EQ(Store(own, Ref(d_, kName), "mine"), 0);
    CloseRelationInstance(&own);
    CloseRelationInstance(&second);
    CloseRelationInstance(&first);
}

// The peer never begins an edit itself; being on the same record is enough for it to revert the
// changes made through i.
TEST_F(EditTest, ARevertAfterTwoChangesRestoresTheOriginal) {
    AddRecord(d_, 1, {{kName, "original"}});
    RelationInstance* i = Open(d_, 1);
    RelationInstance* peer = Open(d_, 1);
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    ASSERT_EQ(Store(i, Ref(d_, kName), "one"), 0);
    ASSERT_EQ(Store(i, Ref(d_, kName), "two"), 0);
    // Another instance on the record takes the modification over to revert it.
    EXPECT_EQ(RevertRecordEdit(peer), 0);
    // The flag must be cleared on the instance that made the changes, since ending its edit would
    // otherwise commit and count a change that no longer exists.
    EXPECT_EQ(i->modified, 0);
    EXPECT_EQ(Read(i, Ref(d_, kName)), "original");
    EndRecordEdit(i);
    EXPECT_EQ(Stored(d_, 1, kName), "original");
    EXPECT_EQ(RecordModCount(i), 0xFFFF);
    CloseRelationInstance(&peer);
    CloseRelationInstance(&i);
}

}  // namespace
