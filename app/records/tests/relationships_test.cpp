// The relationship table: loading at open, lookups, the walk over entries,
// names, changing entries, back references between documents, and a
// guest's table read through its local copy.
#include "app/records/relationships.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/records/list_data.h"
#include "app/records/named_objects.h"
#include "app/records/relationship_loading.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "loopback_support.h"
#include "win/files.h"

namespace {

using Key = std::array<uint8_t, objects::kNameRoom>;

// Turns length-prefixed bytes into a string, so {2, 'r', 's'} gives "rs". A length of 0 gives an
// empty string.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Builds a record from plain byte lists by giving each its length byte: {1, 3} becomes 2, 1, 3, 0,
// 0, 0. A list may hold at most five bytes. Without a reference the stored length is 0, which
// makes the relationship point at its own document.
RelationshipRecord Record(const std::vector<uint8_t>& here, const std::vector<uint8_t>& there,
                          uint16_t options, const std::vector<uint8_t>& reference = {}) {
    auto pstr = [](const std::vector<uint8_t>& b) {
        std::array<uint8_t, 6> p{};
        p[0] = uint8_t(b.size());
        std::copy(b.begin(), b.end(), p.begin() + 1);
        return p;
    };
    RelationshipRecord r;
    // The temporary arrays live until the end of this full expression, so the pointers taken from
    // them are valid for the call. The last argument clears the record first, which matters
    // because r is not initialised.
    FillRelationRecord(&r, pstr(here).data(), pstr(reference).data(), pstr(there).data(), nullptr,
                       options, true);
    return r;
}

// A relationship stored as a named object of kind 4 with its display name.
Key StoreRelationship(DocumentRecord* doc, const std::string& name,
                      const RelationshipRecord& record) {
    // Writes to the file alone and leaves the in-memory table as it is. A test has to reload the
    // relationships or reopen the document before the new one can be looked up. The record goes
    // into a handle, which is how the flavor list carries it.
    Handle h = NewHandle(relations::kRecordSize);
    StoreRelationshipRecord(record, std::span<uint8_t, relations::kRecordSize>(
                                        reinterpret_cast<uint8_t*>(*h), relations::kRecordSize));
    FlavorList list;
    ClearFlavorList(&list);
    AddScrapFlavor(&list, FourChars("QXRL"), reinterpret_cast<uintptr_t>(h), kFlavorHandle);
    PrepareFlavorList(&list);
    // Keeps the list as it stood before SaveNamedObject, which is given a pointer it can write
    // through. This copy is the one disposed of afterwards.
    FlavorList memory = list;
    Key key{};
    // The key goes in empty and comes back filled with the one chosen for the new object, which is
    // what callers later use for lookups.
    SaveNamedObject(doc, objects::kRelationship, key.data(), &list, true, true);
    DisposeFlavorList(&memory);

    // The display name is kept apart from the record: below the level 1, 251, then the level 1,
    // 31, under the relationship's key.
    const uint8_t prefix[] = {2, 1, 251}, names[] = {2, 1, 31};
    slots::Slot top = slots::kNoSlot, level = slots::kNoSlot;
    NewSlot(&top);
    NewSlot(&level);
    SlotOpenLevel(doc->workingFile, prefix, top);
    SlotOpenLevel(top, names, level);
    // The upper level was needed just to reach the names level, so its slot is given back before
    // the write.
    SlotFreeId(top);
    std::array<uint8_t, 256> value{};
    // The length has to fit in one byte, so a name may be at most 255 bytes long; with its length
    // byte that fills the buffer exactly.
    value[0] = uint8_t(name.size());
    std::memcpy(value.data() + 1, name.data(), name.size());
    SlotPut(level, key.data(), value.data());
    SlotFreeId(level);
    return key;
}

// One step of the walk. The index is the entry's position in the table, so it skips numbers where
// entries have been freed, and the target is null while the related file is unresolved.
struct Walked {
    int16_t index;
    Key key;
    DocumentRecord* target;
};

// Collects what NextRelationship yields until it returns false. The index is both input and
// output: it starts at -1, before the first entry, and has to be handed back unchanged for the
// walk to advance.
std::vector<Walked> Walk(DocumentRecord* doc) {
    std::vector<Walked> out;
    int16_t index = -1;
    Walked w{};
    while (NextRelationship(doc, &index, &w.target, w.key.data(), nullptr)) {
        w.index = index;
        out.push_back(w);
    }
    return out;
}

// Counts the open documents by following the list, which lets a test show that a lookup opened a
// file or left the list alone.
int OpenCount() {
    int n = 0;
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) ++n;
    return n;
}

// Global because the report hooks in the tests are lambdas without captures. It outlives a single
// test, so each test that uses it clears it first.
std::vector<int16_t> g_reported;

// Fixture for tests that open real database files, alone or as host and guest. Documents may be
// left open at the end of a test, since the teardown closes them.
class RelationshipTest : public loopbacktest::LoopbackTest {
  protected:
    // The table limit and the report hook outlast a test, so both are reset before anything else
    // runs. The loop takes the list head again after each close, because the closed record can't
    // be used to reach the next one. The base teardown comes last, once no document is open.
    void TearDown() override {
        SetRelationshipTableLimitForTest(0);
        SetErrorReportHookForTest(nullptr);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        LoopbackTest::TearDown();
    }

    // A failed open is recorded as a test failure but doesn't stop the test, and the result may
    // then be null.
    DocumentRecord* Open(const std::string& name) {
        FileSpec spec = Spec(name);
        DocumentRecord* d = nullptr;
        EXPECT_EQ(OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                               nullptr),
                  0);
        return d;
    }
    DocumentRecord* Create(const std::string& name) {
        loopbacktest::CreateDatabase(Spec(name));
        return Open(name);
    }
    // A reference from a to the file of other (the bytes after its length).
    static std::vector<uint8_t> ReferenceTo(DocumentRecord* a, DocumentRecord* other) {
        // Works on a copy, because the chooser takes a pointer to a spec it may write to. The two
        // documents must differ: a document's reference to itself has length 0, which the check
        // below rejects.
        FileSpec spec = other->spec;
        std::array<uint8_t, 6> reference{};
        EXPECT_TRUE(ChooseRelatedFileReference(a, &spec, reference.data()));
        EXPECT_NE(reference[0], 0);
        return {reference.begin() + 1, reference.begin() + 1 + reference[0]};
    }
    // Goes through the handle on each call. Tests ask again after a change instead of holding the
    // pointer, since growing the table can move its memory.
    static RelationshipEntry* Entries(DocumentRecord* doc) {
        return reinterpret_cast<RelationshipEntry*>(*doc->relationships);
    }
};

TEST_F(RelationshipTest, StoredFormHasItsOptionWordBigEndian) {
    const uint8_t reserved[] = {2, 'r', 's'};
    RelationshipRecord r = Record({7}, {9}, 0x0105, {1, 3});
    // A second fill without clear adds the reserved bytes; the null arguments leave the three ids
    // from the first fill in place.
    FillRelationRecord(&r, nullptr, nullptr, nullptr, reserved, 0x0105, false);
    std::array<uint8_t, relations::kRecordSize> stored{};
    StoreRelationshipRecord(r, stored);
    // The order is the option word, the field id here, the field id there, the file reference and
    // the reserved bytes. Each id takes 6 bytes with its length and the reserved part takes 8, so
    // 2 + 6 + 6 + 6 + 8 gives 28. The word 0x0105 is stored as 01, 05.
    const std::array<uint8_t, relations::kRecordSize> expected = {
        0x01, 0x05, 1, 7, 0, 0, 0, 0,   1,   9, 0, 0, 0, 0,
        2,    1,    3, 0, 0, 0, 2, 'r', 's', 0, 0, 0, 0, 0};
    EXPECT_EQ(stored, expected);
    RelationshipRecord back;
    LoadRelationshipRecord(stored, &back);
    std::array<uint8_t, relations::kRecordSize> again{};
    // Storing the loaded record again must give the same bytes, which shows that loading loses
    // nothing, the reserved bytes included.
    StoreRelationshipRecord(back, again);
    EXPECT_EQ(again, expected);
    EXPECT_EQ(back.options, 0x0105);

    // Without clear only the options and the ids given change.
    const uint8_t there[] = {1, 4};
    FillRelationRecord(&back, nullptr, nullptr, there, nullptr, 2, false);
    // The options are replaced, not merged: combining 0x0105 with 2 would have given 0x0107.
    EXPECT_EQ(back.options, 2);
    EXPECT_EQ(back.matchHere[1], 7);
    EXPECT_EQ(back.matchThere[1], 4);
    EXPECT_EQ(back.fileReference[0], 2);
}

TEST_F(RelationshipTest, StoredRelationshipsLoadAtOpenWithTheirNames) {
    DocumentRecord* a = Create("A.QZ3");
    const Key self = StoreRelationship(a, "Self", Record({7}, {8}, relations::kSortRelated));
    const Key other =
        StoreRelationship(a, "Other", Record({9}, {2}, relations::kAllowCreation, {2, 1, 5}));
    EXPECT_EQ(a->relationshipCount, 0);  // nothing read yet
    // Closing and opening again makes the document read its relationships from the file, which
    // StoreRelationship wrote behind the table's back.
    CloseDocumentFile(a);
    a = Open("A.QZ3");
    ASSERT_NE(a, nullptr);

    const auto walked = Walk(a);
    ASSERT_EQ(walked.size(), 2u);
    // Entries come in the order in which the relationships were stored.
    EXPECT_EQ(walked[0].key, self);
    EXPECT_EQ(walked[1].key, other);
    // Loading reads the records but looks for no related file, so targets stay null and entries
    // unresolved until one is asked for.
    EXPECT_EQ(walked[0].target, nullptr);
    EXPECT_EQ(Entries(a)[1].state, relations::kUnresolved);

    uint8_t here[6], there[6];
    uint16_t options = 0;
    ASSERT_TRUE(GetRelationFields(a, other.data(), here, there));
    EXPECT_EQ(here[1], 9);
    EXPECT_EQ(there[1], 2);
    ASSERT_TRUE(GetRelationshipOptions(a, other.data(), &options));
    EXPECT_EQ(options, relations::kAllowCreation);
    RelationshipRecord record;
    ASSERT_TRUE(GetRelationshipRecord(a, other.data(), &record));
    // The reference was given as the three bytes 2, 1, 5, so its stored length is 3.
    EXPECT_EQ(record.fileReference[0], 3);

    std::array<uint8_t, 256> name{};
    EXPECT_TRUE(RelationshipName(a, other.data(), name.data()));
    EXPECT_EQ(Text(name.data()), "Other");
    EXPECT_TRUE(RelationshipEntryName(a, self.data(), name.data()));
    EXPECT_EQ(Text(name.data()), "Self");
    const uint8_t unknown[] = {2, 1, 0x7E};
    // An unknown key returns false and still fills the buffer with a placeholder, so a caller that
    // just displays the name has something to show.
    EXPECT_FALSE(RelationshipName(a, unknown, name.data()));
    EXPECT_EQ(Text(name.data()), "<Relationship Missing>");
}

TEST_F(RelationshipTest, LookupsOfMissingAndEmptyKeys) {
    DocumentRecord* a = Create("A.QZ3");
    const uint8_t unknown[] = {2, 1, 0x7E};
    const uint8_t empty[] = {0};
    // Starts as a real document so that the null check below proves a failed open clears the
    // output.
    DocumentRecord* target = a;
    uint8_t here[6] = {3, 1, 1, 1}, there[6] = {3, 1, 1, 1};
    uint16_t options = 0;
    RelationshipRecord record;

    // 103 is the result for a key that is not in the table. A known relationship whose file can't
    // be found gives a different result, 1.
    EXPECT_EQ(OpenRelationship(a, unknown, &target, here, there, &options, 0), 103);
    EXPECT_EQ(target, nullptr);
    EXPECT_FALSE(FindRelationship(a, unknown, true, &target));
    EXPECT_FALSE(GetRelationFields(a, unknown, here, there));
    EXPECT_FALSE(GetRelationshipOptions(a, unknown, &options));
    EXPECT_FALSE(GetRelationshipRecord(a, unknown, &record));
    EXPECT_FALSE(GetRelatedFileName(a, unknown, here));

    // The empty key is the document itself.
    EXPECT_TRUE(FindRelationship(a, empty, false, &target));
    EXPECT_EQ(target, a);
    target = nullptr;
    EXPECT_EQ(OpenRelationship(a, empty, &target, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(target, a);
    // The document itself is found under the empty key, but no record stands behind it. There are
    // no match fields to return, so both ids are set to length 0.
    EXPECT_FALSE(GetRelationFields(a, empty, here, there));
    EXPECT_EQ(here[0], 0);
    EXPECT_EQ(there[0], 0);

    // An empty table: the walk ends at once.
    int16_t index = -1;
    EXPECT_FALSE(NextRelationship(a, &index, &target, nullptr, nullptr));
}

TEST_F(RelationshipTest, SelfRelationshipResolvesWithoutOpeningAnything) {
    DocumentRecord* a = Create("A.QZ3");
    const Key self = StoreRelationship(a, "Self", Record({7}, {8}, relations::kDeleteRelated));
    // The relationship was written to the file alone, so the table has to be read again before it
    // can be found.
    ReloadRelationships(a, true);
    const int before = OpenCount();

    DocumentRecord* target = nullptr;
    // With false, the lookup reports what is already resolved and does not resolve the entry
    // itself. The same call succeeds at the end of the test, after OpenRelationship has done so.
    EXPECT_FALSE(FindRelationship(a, self.data(), false, &target));  // not resolved yet
    uint8_t here[6] = {}, there[6] = {};
    uint16_t options = 0;
    // The record has no file reference, so the target is the document that holds it and the open
    // count must not change.
    EXPECT_EQ(OpenRelationship(a, self.data(), &target, here, there, &options, 0), 0);
    EXPECT_EQ(target, a);
    EXPECT_EQ(here[1], 7);
    EXPECT_EQ(there[1], 8);
    EXPECT_EQ(options, relations::kDeleteRelated);
    EXPECT_EQ(OpenCount(), before);
    EXPECT_EQ(Entries(a)[0].state, relations::kResolved);
    // A document that relates to itself is listed among its own back references, just as another
    // document would be.
    ASSERT_EQ(a->backReferenceCount, 1);
    EXPECT_EQ(reinterpret_cast<DocumentRecord**>(*a->backReferences)[0], a);
    EXPECT_TRUE(FindRelationship(a, self.data(), false, &target));

    std::array<uint8_t, 256> name{};
    ASSERT_TRUE(GetRelatedFileName(a, self.data(), name.data()));
    EXPECT_EQ(Text(name.data()), "A.QZ3");
}

TEST_F(RelationshipTest, FreedEntryIsSkippedThenReused) {
    DocumentRecord* a = Create("A.QZ3");
    const uint8_t k1[] = {2, 1, 1}, k2[] = {2, 1, 2}, k3[] = {2, 1, 3}, k4[] = {2, 1, 4};
    // The last byte of each key doubles as the field id here, so entries can be told apart: k2
    // starts with the id 2.
    for (const uint8_t* k : {k1, k2, k3}) SetRelationshipEntry(a, k, Record({k[2]}, {1}, 0));
    // Removal marks the entry free and empties its key without moving the others, so the indexes
    // of k2 and k3 stay valid.
    RemoveRelationshipEntry(a, k1);
    EXPECT_EQ(Entries(a)[0].state, relations::kFree);
    EXPECT_EQ(Entries(a)[0].key[0], 0);

    auto walked = Walk(a);
    ASSERT_EQ(walked.size(), 2u);
    // The indexes are 1 and 2, not 0 and 1: the walk passes over the free entry and does not
    // renumber.
    EXPECT_EQ(walked[0].index, 1);
    EXPECT_EQ(walked[1].index, 2);
    DocumentRecord* target = nullptr;
    EXPECT_EQ(OpenRelationship(a, k1, &target, nullptr, nullptr, nullptr, 0), 103);

    // The new key takes the free entry 0, so the count stays at 3. The count covers the table's
    // entries, free ones included, and is not the number of live relationships.
    SetRelationshipEntry(a, k4, Record({4}, {1}, 0));
    EXPECT_EQ(a->relationshipCount, 3);
    EXPECT_EQ(Entries(a)[0].key[2], 4);
    // Setting an existing key overwrites its entry.
    SetRelationshipEntry(a, k2, Record({6}, {1}, 0));
    EXPECT_EQ(a->relationshipCount, 3);
    uint8_t here[6], there[6];
    ASSERT_TRUE(GetRelationFields(a, k2, here, there));
    // The id was 2 when the entry was first set; 6 shows that the old record was replaced and no
    // second entry was added for the same key.
    EXPECT_EQ(here[1], 6);
}

TEST_F(RelationshipTest, TableThatCannotGrowReportsAndStaysAsItWas) {
    DocumentRecord* a = Create("A.QZ3");
    g_reported.clear();
    SetErrorReportHookForTest([](int16_t code) { g_reported.push_back(code); });
    SetRelationshipTableLimitForTest(2);
    const uint8_t k1[] = {2, 1, 1}, k2[] = {2, 1, 2}, k3[] = {2, 1, 3};
    for (const uint8_t* k : {k1, k2}) SetRelationshipEntry(a, k, Record({k[2]}, {1}, 0));
    EXPECT_TRUE(g_reported.empty());
    // The alert is announced before the call that raises it, since the call needs its answer while
    // it is running.
    responder.ExpectAlert(9999, 1);  // the memory error's number
    SetRelationshipEntry(a, k3, Record({3}, {1}, 0));
    // The failure reaches the caller through the report alone, as SetRelationshipEntry's result is
    // not looked at here. It must be reported exactly once.
    EXPECT_EQ(g_reported, std::vector<int16_t>{-108});
    EXPECT_EQ(a->relationshipCount, 2);
    // The handle still has the size of two entries, so the failed growth left neither a partly
    // added entry nor spare room.
    EXPECT_EQ(GetHandleSize(a->relationships), 2 * sizeof(RelationshipEntry));
    EXPECT_EQ(Walk(a).size(), 2u);
}

TEST_F(RelationshipTest, ClosingTheRelatedFileUnresolvesItsEntriesUntilOpenedAgain) {
    DocumentRecord* a = Create("A.QZ3");
    DocumentRecord* b = Create("B.QZ3");
    // Copied now because the record behind b is gone after the close, and the file opened later
    // has to be compared with it.
    const FileSpec bSpec = b->spec;
    const auto reference = ReferenceTo(a, b);
    const uint8_t k1[] = {2, 1, 1}, k2[] = {2, 1, 2};
    // Both relationships share one file reference, so they lead to the same document but are
    // resolved separately.
    for (const uint8_t* k : {k1, k2}) SetRelationshipEntry(a, k, Record({k[2]}, {1}, 0, reference));

    DocumentRecord* target = nullptr;
    EXPECT_EQ(OpenRelationship(a, k1, &target, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(target, b);
    // k2 has not been opened itself. With true, the lookup resolves it to the document that is
    // already open for k1.
    EXPECT_TRUE(FindRelationship(a, k2, true, &target));
    EXPECT_EQ(target, b);
    ASSERT_EQ(b->backReferenceCount, 1);  // recorded once
    EXPECT_EQ(reinterpret_cast<DocumentRecord**>(*b->backReferences)[0], a);
    ReloadRelationships(b, false);  // a rebuild finds the same
    ASSERT_EQ(b->backReferenceCount, 1);
    // A back reference is kept by the document pointed at, so b lists a while a, which nothing
    // points to, lists none.
    EXPECT_EQ(a->backReferenceCount, 0);

    // Closing b must clear its address from a's entries, or they would go on pointing at a closed
    // record. The back references are what tells b which documents hold such entries.
    CloseDocumentFile(b);
    for (const auto& w : Walk(a)) EXPECT_EQ(w.target, nullptr);
    EXPECT_EQ(Entries(a)[0].state, relations::kUnresolved);
    EXPECT_EQ(Entries(a)[1].state, relations::kUnresolved);
    EXPECT_EQ(OpenCount(), 1);

    // The next open finds the file again and opens it.
    EXPECT_EQ(OpenRelationship(a, k2, &target, nullptr, nullptr, nullptr, 0), 0);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(SameFileSpec(&target->spec, &bSpec));
    EXPECT_EQ(OpenCount(), 2);
    EXPECT_EQ(Entries(a)[1].state, relations::kResolved);
    // Opening through k2 resolves that entry alone. The entry for k1 waits until it is asked for,
    // although the file is open again.
    EXPECT_EQ(Entries(a)[0].state, relations::kUnresolved);
}

TEST_F(RelationshipTest, MissingRelatedFileStaysUnresolved) {
    DocumentRecord* a = Create("A.QZ3");
    DocumentRecord* c = Create("C.QZ3");
    const auto reference = ReferenceTo(a, c);
    // The file has to be closed before it can be deleted. The reference stored in a outlives both
    // steps, so the relationship still names a file that no longer exists.
    CloseDocumentFile(c);
    ASSERT_TRUE(DeleteFileA("C:\\C.QZ3"));
    const uint8_t k[] = {2, 1, 1};
    SetRelationshipEntry(a, k, Record({1}, {1}, 0, reference));
    DocumentRecord* target = a;
    // The second attempt must end exactly like the first: a failed search leaves the entry
    // unresolved, so it is tried again and not remembered as resolved. The target starts as a and
    // has to be cleared.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(OpenRelationship(a, k, &target, nullptr, nullptr, nullptr, 1), 1);
        EXPECT_EQ(target, nullptr);
        EXPECT_EQ(Entries(a)[0].state, relations::kUnresolved);
    }
    EXPECT_EQ(OpenCount(), 1);
}

TEST_F(RelationshipTest, ChoosingRelatedFilesAndTheirUses) {
    DocumentRecord* a = Create("A.QZ3");
    loopbacktest::CreateDatabase(Spec("B.QZ3"));
    std::array<uint8_t, 6> reference{};
    // Filled with a nonzero value so that a length of 0 below shows the chooser wrote it.
    reference.fill(9);

    FileSpec self = a->spec;
    EXPECT_TRUE(ChooseRelatedFileReference(a, &self, reference.data()));
    EXPECT_EQ(reference[0], 0);  // the file itself needs no reference
    // A missing file: the user is told and asked to locate it, and cancels.
    FileSpec missing = Spec("NONE.QZ3");
    responder.ExpectAlert(1003, 1);
    // An empty answer stands for cancelling the file dialog. The choice then fails and the
    // reference is left with length 0.
    responder.ExpectFile(std::nullopt);
    EXPECT_FALSE(ChooseRelatedFileReference(a, &missing, reference.data()));
    EXPECT_EQ(reference[0], 0);

    FileSpec b = Spec("B.QZ3");
    ASSERT_TRUE(ChooseRelatedFileReference(a, &b, reference.data()));  // opened now
    EXPECT_EQ(OpenCount(), 2);
    FlavorList entry;
    ASSERT_TRUE(ReadObjectEntry(a, objects::kFileReference, reference.data(), &entry));
    // Choosing a file counts as its first use, so the caller owes one release even without calling
    // AddRelatedFileUse.
    EXPECT_EQ(entry.useCount, 1u);
    AddRelatedFileUse(a, reference.data());
    ASSERT_TRUE(ReadObjectEntry(a, objects::kFileReference, reference.data(), &entry));
    EXPECT_EQ(entry.useCount, 2u);
    const uint8_t empty[] = {0};
    // The empty reference means the document itself and has no stored object, so adding or
    // releasing a use of it changes nothing.
    AddRelatedFileUse(a, empty);
    ReleaseRelatedFileUse(a, empty);
    ReleaseRelatedFileUse(a, reference.data());
    // The count goes from 2 to 1 to 0 over the two releases. The last one deletes the stored
    // reference, and reading it then fails.
    ReleaseRelatedFileUse(a, reference.data());
    EXPECT_FALSE(ReadObjectEntry(a, objects::kFileReference, reference.data(), &entry));
}

TEST_F(RelationshipTest, GuestReadsThroughItsCopyAndReloadsAfterTheLevelGoes) {
    DocumentRecord* host = HostFile("H.QZ3");
    ASSERT_NE(host, nullptr);
    // Stored before the guest opens, so the guest finds the relationship when it first loads its
    // table.
    const Key key = StoreRelationship(host, "Link", Record({3}, {4}, relations::kSortRelated));
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("H.QZ3", &guest), 0);
    // Guards the rest of the test: a guest has two separate files here, and the last check is
    // about databaseFile.
    ASSERT_NE(guest->databaseFile, guest->workingFile);

    auto walked = Walk(guest);
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].key, key);
    uint16_t options = 0;
    ASSERT_TRUE(GetRelationshipOptions(guest, key.data(), &options));
    EXPECT_EQ(options, relations::kSortRelated);

    // The host deletes the relationships level and tells the guest (notice
    // 12, queued as the sharing client does): idle time reloads the table.
    const uint8_t level[] = {2, 1, 251};
    SlotDelete(host->workingFile, level);
    QueueCachedKeyDeletion(guest, level);
    // Queuing the notice changes nothing yet, so the guest's table still shows the relationship
    // until idle time handles the queue.
    EXPECT_EQ(Walk(guest).size(), 1u);
    EXPECT_TRUE(IdleDeleteQueuedKeys(guest));
    EXPECT_TRUE(Walk(guest).empty());
    // The level has to be gone from the guest's file as well as from its table, or a later reload
    // would bring the relationship back.
    EXPECT_FALSE(SlotKeyExists(guest->databaseFile, level));
}

TEST_F(RelationshipTest, TableLoadsOneEntryPerKeyAndKeepsWhatFits) {
    DocumentRecord* a = Create("A.QZ3");
    ASSERT_NE(a->relationships, nullptr);  // a file without relationships: empty
    EXPECT_EQ(a->relationshipCount, 0);
    for (const char* name : {"One", "Two", "Three"})
        StoreRelationship(a, name, Record({1}, {1}, 0));
    // Loading again gives three entries, one for each stored key.
    ReloadRelationships(a, true);
    EXPECT_EQ(a->relationshipCount, 3);

    g_reported.clear();
    SetErrorReportHookForTest([](int16_t code) { g_reported.push_back(code); });
    // Three relationships are stored but two entries fit. The reload keeps two and reports the
    // memory error instead of dropping the whole table.
    SetRelationshipTableLimitForTest(2);
    responder.ExpectAlert(9999, 1);  // the memory error's number, once
    ReloadRelationships(a, true);
    EXPECT_EQ(g_reported, std::vector<int16_t>{-108});
    EXPECT_EQ(a->relationshipCount, 2);
    EXPECT_EQ(Walk(a).size(), 2u);
}

TEST_F(RelationshipTest, OpeningRelatedFilesByName) {
    DocumentRecord* a = Create("A.QZ3");
    FileSpec none{};
    // A spec without a name gives null even when the call is not quiet; no dialog answer is
    // prepared because none may be asked for.
    EXPECT_EQ(OpenRelatedFile(a, false, &none), nullptr);  // no name: no dialog
    // Quiet: a missing file gives none, with no question and no report.
    g_reported.clear();
    SetErrorReportHookForTest([](int16_t code) { g_reported.push_back(code); });
    FileSpec missing = Spec("NONE.QZ3");
    EXPECT_EQ(OpenRelatedFile(a, true, &missing), nullptr);
    EXPECT_TRUE(g_reported.empty());
    loopbacktest::CreateDatabase(Spec("B.QZ3"));
    FileSpec b = Spec("B.QZ3");
    DocumentRecord* related = OpenRelatedFile(a, true, &b);
    ASSERT_NE(related, nullptr);
    EXPECT_EQ(related->statusFlags, 0);  // not opened for an import
    // Asking again for a file that is already open returns the same record and doesn't open it a
    // second time.
    EXPECT_EQ(OpenRelatedFile(a, true, &b), related);
}

// A relationship list's three cells: the name, the match and the related
// file; a file that is not open shows a blank match and "<File Missing>".
TEST_F(RelationshipTest, RelationshipRowsShowTheirRelatedFile) {
    DocumentRecord* a = Create("A.QZ3");
    DocumentRecord* b = Create("B.QZ3");
    // The match fields are ids that neither document defines, which is why the match cell below
    // shows missing fields on both sides.
    const Key key = StoreRelationship(a, "Orders", Record({1}, {1}, 0, ReferenceTo(a, b)));
    ReloadRelationships(a, true);
    ListHandle list = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
    list->style = shell::kListRecordRows | shell::kListStoredRows | shell::kListLeftColumn |
                  shell::kListColumns;
    uint8_t layout[256] = {};
    // Adds three text columns to one layout, starting at 0, 100 and 200. The layout starts zeroed
    // because each call appends to what it already holds.
    for (const int16_t x : {int16_t{0}, int16_t{100}, int16_t{200}})
        AppendTextColumn(100, x, false, layout);
    SetListColumnLayout(list, layout);
    AddListRows(list, -1, 1);
    // The row stores the relationship's key and no text; its three cells are worked out from the
    // key once the list is attached to the document.
    SetListCell(list, 0, key.data());
    ASSERT_TRUE(AttachListData(list, a, a->databaseFile, slots::kNoSlot, 15));
    const auto cells = [&] {
        uint8_t row[256];
        EXPECT_TRUE(RowDisplayText(list, 0, row));
        std::vector<std::string> out;
        // The row is length-prefixed as a whole and so is each cell in it. For "Orders", " " and
        // "<File Missing>" the cells take 7, 2 and 15 bytes, so row[0] is 24; at goes through 1, 8
        // and 10 and the loop ends at 25.
        for (size_t at = 1; at <= row[0]; at += 1u + row[at]) out.push_back(Text(row + at));
        return out;
    };
    uint8_t bName[256];
    GetFileDisplayName(&b->spec, bName);
    EXPECT_EQ(cells(), (std::vector<std::string>{"Orders", "<Field Missing> = ::<Field Missing>",
                                                 Text(bName)}));
    // The list is not touched between the two reads, so the changed cells show that the text
    // follows the related file's state each time it is asked for.
    CloseDocumentFile(b);
    EXPECT_EQ(cells(), (std::vector<std::string>{"Orders", " ", "<File Missing>"}));
    // The list goes before the teardown closes the document it is attached to.
    DisposeListControl(&list);
}

}  // namespace
