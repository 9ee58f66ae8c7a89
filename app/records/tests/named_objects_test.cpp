// The named-object store: sharing of identical data, use counts, the
// checksum index, replacing data, copying and comparing objects.
#include "app/records/named_objects.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/records/field_definitions.h"
#include "app/records/record_notices.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"
#include "slot_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using slots::Slot;
using Name = std::array<uint8_t, objects::kNameRoom>;

// Each test gets a fresh, zeroed document record with one open file. The helpers build flavour
// lists, store them and read objects back, so that the tests deal in plain byte vectors and names.
class NamedObjectTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        Open(&doc_, "A.QZ3");
    }
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);  // before the document record goes
        AppTest::TearDown();
    }
    void Open(DocumentRecord* doc, const char* fileName) {
        // The engine keeps a pointer to the file spec while the file is open.
        doc->spec = Spec(fileName);
        const slots::Slot slot = slottest::New();
        ASSERT_TRUE(CreateFileSlot(slot, &doc->spec, &doc->openInfo));
        // One slot plays all four roles, so a write through one role is seen through the others,
        // and closing workingFile closes them all. Tests that need a separate per-user file or
        // local copy reassign these fields afterwards.
        doc->workingFile = doc->databaseFile = doc->perUserFile = doc->writableFile = slot;
    }

    // A prepared list of one handle flavour per (type, data).
    static FlavorList List(std::initializer_list<std::pair<const char*, Bytes>> flavors) {
        FlavorList list;
        ClearFlavorList(&list);
        for (const auto& [type, data] : flavors) {
            Handle h = NewHandle(uint32_t(data.size()));
            // The data pointer of an empty vector may be null, which memcpy must not be given even
            // for zero bytes.
            if (!data.empty()) std::memcpy(*h, data.data(), data.size());
            uint32_t code = 0;
            // The first character ends up in the highest byte: "PICT" becomes 0x50494354.
            for (int i = 0; i < 4; ++i) code = code << 8 | uint8_t(type[i]);
            // The list carries the handle itself, as an integer marked kFlavorHandle, so it must
            // not be disposed here. Store frees it through DisposeFlavorList.
            AddScrapFlavor(&list, code, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        }
        PrepareFlavorList(&list);
        return list;
    }

    // Stores a new object (sharing on) and frees the caller's memory.
    Name Store(DocumentRecord* doc, uint8_t kind, FlavorList list, bool isNew = true,
               Name name = {}) {
        // SaveNamedObject is handed the list by pointer, so this copy, taken before the call,
        // keeps the original handles for disposal whatever the call leaves in list.
        FlavorList memory = list;
        // The name goes in and out. For a new object it comes back as the key of the object
        // created or shared; with isNew false the name passed in selects the object whose data is
        // replaced.
        SaveNamedObject(doc, kind, name.data(), &list, isNew, false, true, false);
        DisposeFlavorList(&memory);
        return name;
    }

    // Without a document, doc_ is read. A failed read is recorded as a test failure but does not
    // stop the test, since ASSERT macros cannot be used in a function that returns a value.
    FlavorList Entry(uint8_t kind, const Name& name, DocumentRecord* doc = nullptr) {
        FlavorList entry;
        EXPECT_TRUE(ReadObjectEntry(doc ? doc : &doc_, kind, name.data(), &entry));
        return entry;
    }

    // The array reference accepts only literals of four characters and their terminator. A missing
    // flavour gives an empty vector, the same result as a flavour with no data.
    Bytes Flavor(uint8_t kind, const Name& name, const char (&type)[5]) {
        Handle h = nullptr;
        int32_t length = 0;
        if (!ReadObjectFlavor(&doc_, kind, name.data(), FourChars(type), &h, &length, true))
            return {};
        // The bytes are copied out first, because the handle belongs to this function and is
        // disposed on the next line.
        Bytes b(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + length);
        DisposeHandle(h);
        return b;
    }

    DocumentRecord doc_{};
};

// Round brackets make this 300 bytes of value 7, more than a single length byte could count.
const Bytes kPicture(300, 7);
const Bytes kOther = {1, 2, 3};

TEST_F(NamedObjectTest, IdenticalDataSharesOneObject) {
    const Name first = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}}));
    const Name second = Store(&doc_, objects::kContainer, List({{"PICT", kPicture}}));
    EXPECT_EQ(first, second);
    FlavorList entry = Entry(objects::kContainer, first);
    // useCount is the total and layoutUseCount the part of it that comes from layouts. Two stores
    // give 2, and only the one made as kLayoutPicture gives the 1.
    EXPECT_EQ(entry.useCount, 2u);
    EXPECT_EQ(entry.layoutUseCount, 1u);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(entry.items[0].data, kPicture.size());
    EXPECT_EQ(Flavor(objects::kContainer, first, "PICT"), kPicture);
    // Different data, or the same data under another flavour, is another object.
    EXPECT_NE(Store(&doc_, objects::kContainer, List({{"PICT", kOther}})), first);
    EXPECT_NE(Store(&doc_, objects::kContainer, List({{"TEXT", kPicture}})), first);
    // Other kinds keep stores of their own.
    const Name reference = Store(&doc_, objects::kFileReference, List({{"PICT", kPicture}}));
    // A count of 1 shows that the file reference was not joined to the picture with the same
    // bytes.
    EXPECT_EQ(Entry(objects::kFileReference, reference).useCount, 1u);
}

// The steps of a flavour's read by name: the objects level, the object's
// level holding the flavour, and the read into a handle the caller made.
TEST_F(NamedObjectTest, AFlavourIsFoundByItsLevelAndReadIntoTheCallersHandle) {
    const Name name = Store(&doc_, objects::kContainer, List({{"PICT", kPicture}}));
    WorkSlot level;
    uint8_t prefix[8] = {};
    // This call both positions level.slot on the objects level and writes the path of that level
    // into prefix. Only one object is stored, so the first key found there must be its name.
    FindNameIndexEntry(&doc_, objects::kContainer, prefix, level.slot, false);
    uint8_t first[kReturnedKeyRoom + 1] = {};
    ASSERT_TRUE(SlotNextKey(level.slot, first));
    EXPECT_EQ(Bytes(first, first + first[0] + 1), Bytes(name.begin(), name.begin() + name[0] + 1));
    const KeyPath expected = GetNameIndexPrefix(objects::kContainer);
    // The vectors are equal only if the expected path is exactly three bytes long, so its length
    // is checked along with its content.
    EXPECT_EQ(Bytes(prefix, prefix + 3), Bytes(expected.bytes().begin(), expected.bytes().end()));
    EXPECT_TRUE(FindObjectFlavorLevel(&doc_, objects::kContainer, name.data(), FourChars("PICT"),
                                      level.slot));
    EXPECT_FALSE(FindObjectFlavorLevel(&doc_, objects::kContainer, name.data(), FourChars("TEXT"),
                                       level.slot));
    // Four bytes are far fewer than the 300 to be read, so the call has to enlarge the handle,
    // which is why it takes its address. The true size comes back in length, and the handle stays
    // the caller's to dispose.
    Handle mine = NewHandle(4);
    int32_t length = 0;
    ASSERT_TRUE(ReadObjectFlavorInto(&doc_, objects::kContainer, name.data(), FourChars("PICT"),
                                     &length, &mine));
    EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(*mine), reinterpret_cast<uint8_t*>(*mine) + length),
              kPicture);
    DisposeHandle(mine);
}

TEST_F(NamedObjectTest, LastReleaseDeletesObjectButNotItsChecksumNeighbours) {
    // Same checksum (length plus bytes), different data.
    const Name a = Store(&doc_, objects::kContainer, List({{"PICT", {1, 3}}}));
    // The checksum is the length plus the bytes: 2 + 1 + 3 for a and 2 + 2 + 2 for b, both 6. The
    // two objects are filed under the same checksum, so removing one has to leave the other's
    // entry in place.
    const Name b = Store(&doc_, objects::kContainer, List({{"PICT", {2, 2}}}));
    ASSERT_NE(a, b);
    ASSERT_EQ(Entry(objects::kContainer, a).checksum, Entry(objects::kContainer, b).checksum);
    AddObjectUse(&doc_, objects::kContainer, a.data());
    // Storing gave one use and AddObjectUse a second, so this release leaves 1 and the object
    // stays. The next one reaches 0 and deletes it together with its data.
    ReleaseObjectUse(&doc_, objects::kContainer, a.data());
    EXPECT_EQ(Entry(objects::kContainer, a).useCount, 1u);
    ReleaseObjectUse(&doc_, objects::kContainer, a.data());
    FlavorList gone;
    EXPECT_FALSE(ReadObjectEntry(&doc_, objects::kContainer, a.data(), &gone));
    EXPECT_TRUE(Flavor(objects::kContainer, a, "PICT").empty());
    // b is still found by its data; a's data makes a new object.
    EXPECT_EQ(Store(&doc_, objects::kContainer, List({{"PICT", {2, 2}}})), b);
    EXPECT_EQ(Entry(objects::kContainer, b).useCount, 2u);
    ReleaseObjectUse(&doc_, objects::kContainer, b.data());
    ReleaseObjectUse(&doc_, objects::kContainer, b.data());
    // Both uses of b are released by now. Its checksum entry has gone with it, so the same bytes
    // make a new object under a name other than b.
    EXPECT_NE(Store(&doc_, objects::kContainer, List({{"PICT", {2, 2}}})), b);
}

TEST_F(NamedObjectTest, ReplacingDataKeepsCountsAndRefilesChecksum) {
    const Name name = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kOther}}));
    AddObjectUse(&doc_, objects::kLayoutPicture, name.data());
    // The two uses belong to whoever holds the name, so replacing the data must not reset them to
    // 1. Only the revision moves.
    Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}}), false, name);
    const FlavorList entry = Entry(objects::kLayoutPicture, name);
    EXPECT_EQ(entry.useCount, 2u);
    EXPECT_EQ(entry.layoutUseCount, 2u);
    EXPECT_EQ(entry.revision, 1);
    EXPECT_EQ(Flavor(objects::kLayoutPicture, name, "PICT"), kPicture);
    // Filed under the new data's checksum only.
    EXPECT_EQ(Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}})), name);
    // Were the old checksum entry still there, kOther would lead back to this object, which now
    // holds other bytes.
    EXPECT_NE(Store(&doc_, objects::kLayoutPicture, List({{"PICT", kOther}})), name);
}

TEST_F(NamedObjectTest, CopyToAnotherFileAndCompare) {
    DocumentRecord other{};
    Open(&other, "B.QZ3");
    const Name name =
        Store(&doc_, objects::kContainer, List({{"PICT", kPicture}, {"TEXT", kOther}}));
    Name copied{};
    // The other file assigns its own key, returned in copied, and counts a single use whatever the
    // count in the source file. Both flavours go across, so the two objects compare as equal.
    ASSERT_TRUE(CopyNamedObject(&doc_, &other, objects::kContainer, name.data(), copied.data()));
    const FlavorList entry = Entry(objects::kContainer, copied, &other);
    EXPECT_EQ(entry.useCount, 1u);
    EXPECT_EQ(entry.count, 2);
    EXPECT_EQ(CompareContainers(&doc_, &other, objects::kContainer, name.data(), copied.data()), 0);
    // Closed while other is still in scope, because the engine keeps a pointer to the file spec
    // inside it.
    CloseFileSlot(other.workingFile);

    // Equal lengths order by their bytes, consistently both ways; more data is larger.
    const Name low = Store(&doc_, objects::kContainer, List({{"PICT", {1, 9}}}));
    // low is {1, 9} and high is {2, 1}: the first differing byte decides, although low has the
    // larger sum. longer is all zeros yet ranks above high, because length is compared before
    // content.
    const Name high = Store(&doc_, objects::kContainer, List({{"PICT", {2, 1}}}));
    const Name longer = Store(&doc_, objects::kContainer, List({{"PICT", {0, 0, 0}}}));
    const struct {
        const Name* a;
        const Name* b;
        int16_t result;
    } cases[] = {{&low, &high, -1},
                 {&high, &low, 1},
                 {&longer, &high, 1},
                 {&low, &longer, -1},
                 {&low, &low, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CompareContainers(&doc_, &doc_, objects::kContainer, c.a->data(), c.b->data()),
                  c.result);
    Name missing{};
    // A well-formed two-byte key that no object has. The answer -2 keeps a missing object apart
    // from the ordering results -1, 0 and 1.
    missing[0] = 2, missing[1] = 1, missing[2] = 0x70;
    EXPECT_EQ(CompareContainers(&doc_, &doc_, objects::kContainer, low.data(), missing.data()), -2);
}

// Whole key paths of the store's levels: P, then catalogue keys and parts.
Bytes Path(uint8_t prefix, std::initializer_list<Bytes> parts) {
    // Every part brings its own length byte, which is dropped before joining, and the first byte
    // is then set to the total. Path(251, {K(31)}) gives {4, 1, 251, 1, 31}.
    Bytes p = {2, 1, prefix};
    for (const Bytes& part : parts) p.insert(p.end(), part.begin() + 1, part.end());
    p[0] = uint8_t(p.size() - 1);
    return p;
}
Bytes K(uint8_t id) {
    return {2, 1, id};
}
// A Name has fixed room, so only the length byte and the key's own bytes are taken; the unused
// tail must not become part of a path or a comparison.
Bytes Of(const Name& name) {
    return Bytes(name.begin(), name.begin() + 1 + name[0]);
}

TEST_F(NamedObjectTest, LongDataIsSharedOnlyWhenEveryByteMatches) {
    // Long values are stored in pieces and compared a transfer buffer at a
    // time: a difference in any piece must be seen, even one that keeps the
    // checksum (two bytes swapped).
    Bytes big(12000);
    // Neighbouring bytes differ by 7 or 8, modulo 256, so swapping two of them always changes the
    // data while leaving the sum alone.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 251);
    const Name name = Store(&doc_, objects::kContainer, List({{"PICT", big}}));
    EXPECT_EQ(Store(&doc_, objects::kContainer, List({{"PICT", big}})), name);
    EXPECT_EQ(Entry(objects::kContainer, name).useCount, 2u);
    // The swaps lie at the very start, inside the data, and on the last two of the 12000 bytes, so
    // a comparison that stopped early would be caught.
    for (size_t at : {size_t(0), size_t(4700), size_t(11998)}) {
        Bytes swapped = big;
        std::swap(swapped[at], swapped[at + 1]);
        ASSERT_NE(swapped, big);
        const Name other = Store(&doc_, objects::kContainer, List({{"PICT", swapped}}));
        EXPECT_NE(other, name) << "swapped at " << at;
        // Equal checksums mean that the index alone would offer the first object as a match; only
        // the comparison of the bytes can tell the two apart.
        EXPECT_EQ(Entry(objects::kContainer, other).checksum,
                  Entry(objects::kContainer, name).checksum);
        EXPECT_EQ(Flavor(objects::kContainer, other, "PICT"), swapped);
    }
}

TEST_F(NamedObjectTest, DirectoryAndStoredOrderOfRelationships) {
    const uint8_t kind = objects::kRelationship;
    const Name a = Store(&doc_, kind, List({{"RELN", {1}}}));
    const Name b = Store(&doc_, kind, List({{"RELN", {2}}}));
    // A file without the levels gets them, the order filled in key order.
    ASSERT_TRUE(InitDocumentTables(&doc_));
    Name key{};
    // Positions count from 1 here, so 2 is the second object and 3 is past the end.
    // ObjectOrderIndex counts from 0, giving 0 for a and 1 for b, with -1 for a key that is not in
    // the order.
    ASSERT_TRUE(GetNthObjectKey(&doc_, kind, 2, key.data()));
    EXPECT_EQ(key, b);
    EXPECT_FALSE(GetNthObjectKey(&doc_, kind, 3, key.data()));
    EXPECT_EQ(ObjectOrderIndex(&doc_, kind, a.data(), false), 0);
    EXPECT_EQ(ObjectOrderIndex(&doc_, kind, b.data(), true), 1);
    Name absent{};
    absent[0] = 2, absent[1] = 1, absent[2] = 0x60;
    EXPECT_EQ(ObjectOrderIndex(&doc_, kind, absent.data(), false), -1);

    // Names: found ignoring case and runs of blanks, not diacritical marks.
    const Slot file = doc_.workingFile;
    const auto text = slottest::PStr("Line  Items");
    // The name is written straight into the file, under the relationship's own key. GetObjectName
    // returns it with both blanks, 11 characters after the length byte, so blanks are evened out
    // only when looking up.
    SlotPut(file, Path(251, {K(31), Of(b)}).data(), text.data());
    std::array<uint8_t, 256> name{};
    ASSERT_TRUE(GetObjectName(&doc_, kind, b.data(), name.data(), true));
    EXPECT_EQ(Bytes(name.begin(), name.begin() + 1 + name[0]),
              Bytes(text.begin(), text.begin() + 12));
    // "Line" fails because a matching beginning is not enough; the whole name has to agree.
    const struct {
        const char* typed;
        bool found;
    } cases[] = {
        {"LINE ITEMS", true}, {"line items", true}, {"L\x92ne Items", false}, {"Line", false}};
    for (const auto& c : cases) {
        Name found{};
        EXPECT_EQ(LookupObject(&doc_, kind, slottest::PStr(c.typed).data(), found.data()), c.found)
            << c.typed;
        if (c.found) {
            EXPECT_EQ(found, b);
        }
    }

    // A read-only file lacking the levels reports it.
    DocumentRecord other{};
    Open(&other, "B.QZ3");
    // The missing levels have to be written, which a read-only file does not allow, so the call
    // returns false. Once the mark is cleared the same call creates them.
    other.readOnly = 1;
    EXPECT_FALSE(InitDocumentTables(&other));
    other.readOnly = 0;
    EXPECT_TRUE(InitDocumentTables(&other));
    CloseFileSlot(other.workingFile);
}

TEST_F(NamedObjectTest, LayoutPictureInAContainerFieldAndAClone) {
    const Name picture = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}}));
    EXPECT_EQ(Store(&doc_, objects::kContainer, List({{"PICT", kPicture}})), picture);
    const Name onlyInRecords = Store(&doc_, objects::kContainer, List({{"PICT", kOther}}));
    FlavorList entry = Entry(objects::kContainer, picture);
    EXPECT_EQ(entry.useCount, 2u);
    EXPECT_EQ(entry.layoutUseCount, 1u);

    DocumentRecord clone{};
    Open(&clone, "C.QZ3");
    // Only what layouts use is carried over. The shared picture drops from 2 uses to its 1 layout
    // use, and the object held only as a container value is left out.
    CopyObjectsForClone(doc_.workingFile, clone.workingFile);
    entry = Entry(objects::kLayoutPicture, picture, &clone);
    EXPECT_EQ(entry.useCount, 1u);
    EXPECT_EQ(entry.layoutUseCount, 1u);
    FlavorList none;
    EXPECT_FALSE(ReadObjectEntry(&clone, objects::kContainer, onlyInRecords.data(), &none));
    // Sharing still finds it, and new names follow the copied ones.
    EXPECT_EQ(Store(&clone, objects::kContainer, List({{"PICT", kPicture}})), picture);
    // New data in the clone must get a key of its own and not run into the one that was copied.
    EXPECT_NE(Store(&clone, objects::kContainer, List({{"PICT", {9}}})), picture);
    CloseFileSlot(clone.workingFile);
}

// A layout object of the kind whose own key is the name.
LayoutObjectEntry LayoutObject(uint8_t kind, const Name& name) {
    LayoutObjectEntry e{};
    e.kind = kind;
    // ownKey takes the key with its length byte in front, the same form in which the store returns
    // names.
    const Bytes key = Of(name);
    EXPECT_LE(key.size(), sizeof e.ownKey);
    std::copy(key.begin(), key.end(), e.ownKey);
    return e;
}

TEST_F(NamedObjectTest, LayoutPicturesAreCountedThroughTheCurrentLayout) {
    const Name picture = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}}));
    const Name layoutOnly = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kOther}}));
    EXPECT_EQ(Store(&doc_, objects::kContainer, List({{"PICT", kPicture}})), picture);
    // The layout: the two graphics, and a text object and a field whose own
    // keys look like picture names.
    const uint8_t level[] = {2, 1, 'L'}, objectsKey[] = {2, 1, 4};
    doc_.currentLayout = CreateLayoutLevel(doc_.workingFile, level, objectsKey, false);
    ASSERT_GE(doc_.currentLayout, 0);
    // Only entries of kind 2 are graphics, the ones at positions 1 and 4. Positions 2 and 3 carry
    // valid picture names under other kinds, so code that looked at the key alone would count them
    // too.
    for (const LayoutObjectEntry& e : {LayoutObject(2, picture), LayoutObject(1, layoutOnly),
                                       LayoutObject(0, picture), LayoutObject(2, layoutOnly)})
        ASSERT_TRUE(AddLayoutObject(doc_.currentLayout, e));
    auto counts = [&](const Name& name) {
        const FlavorList e = Entry(objects::kLayoutPicture, name);
        return std::pair{e.useCount, e.layoutUseCount};
    };
    using Counts = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(counts(picture), Counts(2, 1));

    std::vector<Bytes> walked;
    // A leftover value: the first call passes restart as true and must begin at the first object
    // whatever position holds.
    int16_t position = 7;
    Name name{};
    for (bool restart = true; NextLayoutPictureName(&doc_, &position, name.data(), restart);
         restart = false)
        walked.push_back(Of(name));
    EXPECT_EQ(walked, (std::vector<Bytes>{Of(picture), Of(layoutOnly)}));
    // Positions count from 1, and position stays on the last graphic found when the walk ends.
    // Asking again without a restart still finds nothing.
    EXPECT_EQ(position, 4);
    EXPECT_FALSE(NextLayoutPictureName(&doc_, &position, name.data(), false));
    ASSERT_TRUE(NextLayoutPictureName(&doc_, &position, name.data(), true));
    EXPECT_EQ(Of(name), Of(picture));
    EXPECT_EQ(position, 1);

    // The layout duplicated, then the copy deleted.
    AdjustLayoutPictureUses(&doc_, true);
    // Each graphic of the layout adds one to both counts, so picture goes from (2, 1) to (3, 2)
    // and layoutOnly from (1, 1) to (2, 2).
    EXPECT_EQ(counts(picture), Counts(3, 2));
    EXPECT_EQ(counts(layoutOnly), Counts(2, 2));
    AdjustLayoutPictureUses(&doc_, false);
    EXPECT_EQ(counts(picture), Counts(2, 1));
    EXPECT_EQ(counts(layoutOnly), Counts(1, 1));

    // A clone has no records: only the layout's use stays.
    DocumentRecord clone{};
    Open(&clone, "C.QZ3");
    CopyObjectsForClone(doc_.workingFile, clone.workingFile);
    const FlavorList cloned = Entry(objects::kLayoutPicture, picture, &clone);
    EXPECT_EQ(cloned.useCount, 1u);
    EXPECT_EQ(cloned.layoutUseCount, 1u);
    CloseFileSlot(clone.workingFile);

    // The layout deleted: the record keeps its picture, the other one goes.
    AdjustLayoutPictureUses(&doc_, false);
    // Both counts fall by one. The container's use keeps picture alive at (1, 0), while layoutOnly
    // reaches 0 and is deleted.
    EXPECT_EQ(counts(picture), Counts(1, 0));
    FlavorList gone;
    EXPECT_FALSE(ReadObjectEntry(&doc_, objects::kLayoutPicture, layoutOnly.data(), &gone));
    DisposeLayoutObjectList(doc_.currentLayout);
    // The list is gone, so the document must not go on naming it; a negative value stands for no
    // layout.
    doc_.currentLayout = -1;
}

TEST_F(NamedObjectTest, RecordContainerUsesAndTheRecount) {
    const uint16_t handle = SlotEntry(doc_.writableFile).handle;
    const Bytes container = {2, 1, 1}, text = {2, 1, 2}, global = {2, 1, 3};
    auto define = [&](const Bytes& field, uint8_t fieldClass, uint8_t type) {
        FieldDefSummary s{};
        s.fieldClass = fieldClass;
        s.type = type;
        FD_PutFieldDefinition(handle, field.data(), &s);
    };
    define(container, kFieldData, kFieldContainer);
    define(text, kFieldData, kFieldText);
    define(global, kFieldGlobal, kFieldContainer);
    // Starting from 9 shows that the call really sets both results.
    uint8_t fieldClass = 9, type = 9;
    // The definition is stored under {2, 1, 1}, without a repetition, so the lookup has to drop
    // the last byte of this key to find it.
    GetFieldClassType(&doc_, Bytes{3, 2, 1, 2}.data(), &fieldClass, &type);  // repetition 2
    EXPECT_EQ(fieldClass, kFieldData);
    EXPECT_EQ(type, kFieldContainer);
    GetFieldClassType(&doc_, Bytes{2, 1, 9}.data(), &fieldClass, &type);
    EXPECT_EQ(fieldClass, kFieldNone) << "a missing field";

    const Name picture = Store(&doc_, objects::kLayoutPicture, List({{"PICT", kPicture}}));
    const Name inRecord = Store(&doc_, objects::kContainer, List({{"PICT", kOther}}));
    const Name inGlobal = Store(&doc_, objects::kContainer, List({{"PICT", {5, 5}}}));
    // A record: the container field with a second repetition, and a text
    // field whose value looks like a name.
    const Slot file = doc_.workingFile;
    // fields lists the keys of the fields and values holds the record's data under the same keys.
    // A repetition appears only in values, as a longer key, and has to be reached from its field.
    const Slot fields = slottest::New(), values = slottest::New();
    SlotCreateLevel(file, Bytes{2, 1, 'F'}.data(), fields);
    SlotPutKey(fields, container.data());
    SlotPutKey(fields, text.data());
    SlotCreateLevel(file, Bytes{2, 1, 'R'}.data(), values);
    SlotPut(values, container.data(), Of(picture).data());
    SlotPut(values, Bytes{3, 2, 1, 2}.data(), Of(inRecord).data());
    SlotPut(values, text.data(), Of(inRecord).data());
    SlotFindLevel(file, Bytes{2, 1, 'F'}.data(), fields);
    SlotFindLevel(file, Bytes{2, 1, 'R'}.data(), values);
    // The first flag chooses adding or releasing. picture and inRecord each go from 1 to 2;
    // inRecord would reach 3 if the text field with the same bytes were counted.
    AdjustRecordContainerUses(&doc_, fields, values, true, true);
    EXPECT_EQ(Entry(objects::kContainer, picture).useCount, 2u);
    EXPECT_EQ(Entry(objects::kContainer, inRecord).useCount, 2u) << "the text field is skipped";
    // Both slots are put back on their levels, so the releasing pass covers the same fields as the
    // adding one.
    SlotFindLevel(file, Bytes{2, 1, 'F'}.data(), fields);
    SlotFindLevel(file, Bytes{2, 1, 'R'}.data(), values);
    AdjustRecordContainerUses(&doc_, fields, values, false, true);
    EXPECT_EQ(Entry(objects::kContainer, picture).useCount, 1u);
    // Uses by records change only the total; the layout's share stays at 1 through both passes.
    EXPECT_EQ(Entry(objects::kContainer, picture).layoutUseCount, 1u);
    EXPECT_EQ(Entry(objects::kContainer, inRecord).useCount, 1u);

    // Every record gone: what layouts and global fields hold stays, counted anew.
    AddObjectUse(&doc_, objects::kContainer, picture.data());
    // Both counts are now one too high on purpose. The recount has to bring them back to 1:
    // picture from its layout use, inGlobal from the global value stored below.
    AddObjectUse(&doc_, objects::kContainer, inGlobal.data());
    // The outer level is opened before the one inside it, and the global field's value then goes
    // into the inner one.
    SlotOpenLevel(file, Bytes{2, 1, 3}.data(), values);
    SlotOpenLevel(file, Bytes{4, 1, 3, 1, 8}.data(), values);
    SlotPut(values, global.data(), Of(inGlobal).data());
    RecountContainerUses(&doc_);
    EXPECT_EQ(Entry(objects::kContainer, picture).useCount, 1u);
    EXPECT_EQ(Entry(objects::kContainer, inGlobal).useCount, 1u);
    FlavorList gone;
    // No layout and no global field holds this object, so the recount finds no use and removes it,
    // although its count was 1 before.
    EXPECT_FALSE(ReadObjectEntry(&doc_, objects::kContainer, inRecord.data(), &gone));
}

TEST_F(NamedObjectTest, QueuedKeysAreDeletedInIdleTime) {
    doc_.scratchFile = doc_.workingFile;
    const Bytes changed = {3, 2, 'a', 'b'};
    const Bytes relationships = {2, 1, 251};
    SlotPut(doc_.scratchFile, changed.data(), Bytes{1, 'v'}.data());
    SlotOpenLevel(doc_.scratchFile, relationships.data(), slottest::New());
    QueueCachedKeyDeletion(&doc_, changed.data());
    EXPECT_TRUE(doc_.deletionsPending);
    // False means that nothing has to be reloaded, not that nothing was done: the key is gone and,
    // with the queue empty, the pending mark is cleared.
    EXPECT_FALSE(IdleDeleteQueuedKeys(&doc_));
    EXPECT_FALSE(SlotKeyExists(doc_.scratchFile, changed.data()));
    EXPECT_FALSE(doc_.deletionsPending);
    QueueCachedKeyDeletion(&doc_, relationships.data());
    EXPECT_TRUE(IdleDeleteQueuedKeys(&doc_)) << "the relationship table must reload";
    EXPECT_FALSE(SlotKeyExists(doc_.scratchFile, relationships.data()));
}

TEST_F(NamedObjectTest, ReloadedRelationshipsBringTheFreshDependencyLists) {
    // A per-user file apart from the file itself: the file holds the lists
    // rebuilt by whoever changed the relationships, the per-user file stale ones.
    DocumentRecord user{};
    Open(&user, "U.QZ3");
    // From here on the per-user and scratch roles point to the second file, while the document's
    // own file keeps the other roles.
    doc_.perUserFile = doc_.scratchFile = user.workingFile;
    const Bytes dependencies = {2, 1, 14}, fresh = {4, 1, 14, 1, 'f'}, stale = {4, 1, 14, 1, 's'};
    SlotOpenLevel(doc_.workingFile, dependencies.data(), slottest::New());
    SlotPut(doc_.workingFile, fresh.data(), Bytes{1, 'v'}.data());
    SlotOpenLevel(user.workingFile, dependencies.data(), slottest::New());
    SlotPut(user.workingFile, stale.data(), Bytes{1, 'v'}.data());

    QueueCachedKeyDeletion(&doc_, Bytes{2, 1, 251}.data());
    EXPECT_TRUE(IdleDeleteQueuedKeys(&doc_));
    EXPECT_TRUE(SlotKeyExists(doc_.workingFile, fresh.data()));
    EXPECT_FALSE(SlotKeyExists(doc_.workingFile, stale.data()));
    // Deleting the relationship table also replaces the per-user dependency level with the file's.
    // The stale key has to go as well as the fresh one arrive, so the level is exchanged and not
    // merged.
    EXPECT_TRUE(SlotKeyExists(user.workingFile, fresh.data()));
    EXPECT_FALSE(SlotKeyExists(user.workingFile, stale.data()));
    CloseFileSlot(user.workingFile);
}

TEST_F(NamedObjectTest, GlobalValuesCopiedIntoTheFifthSlotCountAsUses) {
    // The second slot: a local copy apart from the file, holding the global
    // values and the list of global fields they are read with.
    DocumentRecord copy{};
    Open(&copy, "C.QZ3");
    doc_.hasContainerFields = 1;
    const Bytes global = {2, 1, 3};
    FieldDefSummary s{};
    s.fieldClass = kFieldGlobal;
    s.type = kFieldContainer;
    FD_PutFieldDefinition(SlotEntry(doc_.writableFile).handle, global.data(), &s);
    const Name picture = Store(&doc_, objects::kContainer, List({{"PICT", {5, 5}}}));
    // The global values are now read from the local copy, while the use counts checked below are
    // those in the document's own file.
    doc_.databaseFile = copy.workingFile;
    // The count as the file holds it (the local copy would keep its first read).
    const auto uses = [&] {
        doc_.databaseFile = doc_.workingFile;
        const uint32_t n = Entry(objects::kContainer, picture).useCount;
        doc_.databaseFile = copy.workingFile;
        return n;
    };
    // value is the path of the global field's content and listed is its entry in the list of
    // global fields. Both are needed, since the list tells which values to handle.
    const Bytes value = {6, 1, 3, 1, 8, 1, 3}, listed = {8, 1, 3, 1, 2, 1, 8, 1, 3};
    SlotPut(copy.workingFile, value.data(), Of(picture).data());
    SlotPutKey(copy.workingFile, listed.data());

    CopyGlobalsNode(&doc_, 1);
    uint8_t got[256] = {};
    // The value must arrive in the writable file under the same path as in the copy. It is then a
    // second holder of the picture, which raises the count from 1 to 2.
    ASSERT_TRUE(SlotGet(doc_.writableFile, value.data(), got));
    EXPECT_EQ(Bytes(got, got + 1 + got[0]), Of(picture));
    EXPECT_EQ(uses(), 2u);
    // Copying from node 0 takes that use back, leaving the one from Store.
    CopyGlobalsNode(&doc_, 0);
    EXPECT_EQ(uses(), 1u);
    // With the mark off, the same copy as before leaves the count at 1, so the uses are adjusted
    // only for files that have container fields.
    doc_.hasContainerFields = 0;
    CopyGlobalsNode(&doc_, 1);
    EXPECT_EQ(uses(), 1u) << "no container fields";
    CloseFileSlot(copy.workingFile);
}

}  // namespace
