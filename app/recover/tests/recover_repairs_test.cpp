// Recover's repair of layouts, scripts, the font table and named objects, on
// small files built through the stores and then damaged entry by entry.
#include "app/recover/recover_repairs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_records.h"
#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "app_fixture.h"
#include "engine/field_defs.h"

namespace {

using Bytes = std::vector<uint8_t>;
using slots::Slot;

// A one-byte segment {1, n}: the catalogue key Kn, or the serial id n (n < 128).
Bytes S(uint8_t n) {
    // The first byte is the segment's length and the second its content, so S(5) is {1, 5}.
    return {1, n};
}
// A key path of segments.
Bytes P(std::initializer_list<Bytes> segments) {
    // The leading byte is a placeholder until the segments are in, then it holds the count of
    // bytes after it: P({S(4), S(5)}) is {4, 1, 4, 1, 5}. The count is one byte, so a path can
    // hold at most 255 bytes of segments.
    Bytes p{0};
    for (const Bytes& s : segments) p.insert(p.end(), s.begin(), s.end());
    p[0] = uint8_t(p.size() - 1);
    return p;
}
// The characters alone, with no length byte in front, unlike a key segment.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// A length-prefixed value holding a key path's segments: how ids are stored.
Bytes IdValue(uint8_t n) {
    // The bytes are the same as those of S(n), so a stored id can be compared directly with a
    // segment that Keys() returns.
    return {1, n};
}

// A three-byte segment with its length in front, so it goes into P() just as S() does.
const Bytes kLib = {3, 'L', 'i', 'b'};

// Gives each test a new file in file_ and a run whose slots point into it, so a test can damage
// entries, call one repair directly and read the result back through the same slot.
class RecoverRepairTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("R.QZ3");
        NewSlot(&file_);
        ASSERT_TRUE(CreateFileSlot(file_, &doc_.spec, &doc_.openInfo));
        // The document's four file roles share one slot, so what the object store saves through
        // doc_ lands in the file that the repair reads through run_.newFile.
        doc_.workingFile = doc_.databaseFile = doc_.perUserFile = doc_.writableFile = file_;
        run_.newFile = file_;
        NewSlot(&run_.libraryUses);
        // The repairs called directly do not get these two level slots from the command, so they
        // are set up here: the use counts under Lib and the objects under K31, K5.
        SlotCreateLevel(file_, P({kLib}).data(), run_.libraryUses);
        NewSlot(&run_.libraryItems);
        SlotOpenLevel(file_, P({S(31), S(5)}).data(), run_.libraryItems);
    }
    // The level slots are freed before the file they belong to is closed. A test that closes file_
    // itself has to leave it open again for this.
    void TearDown() override {
        SlotFreeId(run_.libraryUses);
        SlotFreeId(run_.libraryItems);
        CloseFileSlot(file_);
        AppTest::TearDown();
    }

    // A failed ASSERT here returns from this helper only; the test is marked failed but its next
    // line still runs.
    void Put(const Bytes& path, const Bytes& value) {
        ASSERT_TRUE(SlotPutSized(file_, path.data(), value));
    }
    void PutKey(const Bytes& path) { SlotPutKey(file_, path.data()); }
    // The path followed by an empty segment: an empty level.
    void MakeLevel(Bytes path) {
        // The path is taken by value because it is changed here. The empty segment is a single
        // zero byte, so the count rises by one: {2, 1, 3} becomes {3, 1, 3, 0}.
        path.push_back(0);
        ++path[0];
        SlotPutKey(file_, path.data());
    }
    void Delete(const Bytes& path) { SlotDelete(file_, path.data()); }
    // A failed read gives no value, which keeps a missing key apart from one stored with zero
    // bytes.
    std::optional<Bytes> Value(const Bytes& path) {
        std::array<uint8_t, slots::kValueRoom> v{};
        uint16_t length = 0;
        if (!SlotGetSized(file_, path.data(), v, &length)) return std::nullopt;
        return Bytes(v.begin(), v.begin() + length);
    }
    bool Has(const Bytes& path) { return SlotKeyExists(file_, path.data()); }
    // A level answers a read with length 0 and the byte 2 in the buffer, and that is what tells it
    // from a stored value. A missing key fails the read and gives false.
    bool IsLevel(const Bytes& path) {
        std::array<uint8_t, 2> v{};
        uint16_t length = 0;
        return SlotGetSized(file_, path.data(), v, &length) && length == 0 && v[0] == 2;
    }
    // The keys of a level, each as its segment.
    std::vector<Bytes> Keys(const Bytes& path) {
        // A missing level and an empty one both give an empty vector, so a test that must tell
        // them apart also asks Has() or IsLevel(). Each key arrives as a path, whose leading count
        // is stripped to leave segments such as {1, 2}.
        std::vector<Bytes> keys;
        Slot walk = slots::kNoSlot;
        NewSlot(&walk);
        if (SlotFindLevel(file_, path.data(), walk)) {
            std::array<uint8_t, 256> key{};
            while (SlotNextKey(walk, key.data()))
                keys.emplace_back(key.begin() + 1, key.begin() + 1 + key[0]);
        }
        SlotFreeId(walk);
        return keys;
    }

    // Lib: the uses counted for an object name.
    std::pair<uint32_t, uint32_t> LibUses(uint8_t name) {
        // The value is two big-endian 32-bit counts, uses in records and then uses on layouts. A
        // missing or wrongly sized value reads as {0, 0}, so this result alone does not prove that
        // an entry exists.
        const auto v = Value(P({kLib, S(name)}));
        if (!v || v->size() != 8) return {0, 0};
        auto word = [&](size_t at) {
            return uint32_t((*v)[at]) << 24 | uint32_t((*v)[at + 1]) << 16 |
                   uint32_t((*v)[at + 2]) << 8 | (*v)[at + 3];
        };
        return {word(0), word(4)};
    }
    // Writes the form LibUses() reads, high byte first: counts 2 and 1 become 0 0 0 2 0 0 0 1.
    void PutLibUses(uint8_t name, uint32_t records, uint32_t layouts) {
        Bytes v;
        for (uint32_t n : {records, layouts})
            for (int i = 0; i < 4; ++i) v.push_back(uint8_t(n >> (24 - 8 * i)));
        Put(P({kLib, S(name)}), v);
    }

    // A container object of K31 holding the bytes; its name.
    uint8_t StorePicture(const Bytes& data) {
        // The bytes go into a handle that the flavor list refers to. A copy of the list is taken
        // before the save and it is the copy that gets disposed, so the release does not depend on
        // what the save does to the list passed in.
        FlavorList list;
        ClearFlavorList(&list);
        Handle h = NewHandle(uint32_t(data.size()));
        std::memcpy(*h, data.data(), data.size());
        AddScrapFlavor(&list, FourChars("PICT"), reinterpret_cast<uintptr_t>(h), kFlavorHandle);
        PrepareFlavorList(&list);
        FlavorList memory = list;
        std::array<uint8_t, objects::kNameRoom> name{};
        SaveNamedObject(&doc_, objects::kContainer, name.data(), &list, true, true, false, false);
        DisposeFlavorList(&memory);
        // The name comes back as a key path of one segment, {2, 1, n}, so the id is its third
        // byte.
        EXPECT_EQ(name[0], 2);
        return name[2];
    }

    DocumentRecord doc_;
    Slot file_ = slots::kNoSlot;
    // Only the new file and the two library slots are filled in by SetUp; a test sets the counts
    // of layouts or scripts found when it wants them.
    RecoveryRun run_;
};

// ---- Layouts ------------------------------------------------------------------------------

Bytes LayoutPath(uint8_t id, std::initializer_list<Bytes> inside = {}) {
    // The inner segments are appended after the layout's own path and the leading count is then
    // worked out again: LayoutPath(2, {S(3)}) is {8, 1, 4, 1, 5, 1, 2, 1, 3}.
    Bytes p = P({S(4), S(5), S(id)});
    for (const Bytes& s : inside) p.insert(p.end(), s.begin(), s.end());
    p[0] = uint8_t(p.size() - 1);
    return p;
}
// The number is stored high byte first, so that comparing keys byte by byte follows numeric order.
// OrderKey(300) is {2, 1, 44}.
Bytes OrderKey(uint16_t n) {
    return {2, uint8_t(n >> 8), uint8_t(n)};
}

// The own key is kept as a path with its count in front, so {1, 6} becomes {2, 1, 6}. Without an
// own key the count is 0, as for the group marks 8 and 9.
LayoutObjectEntry Object(uint8_t kind, Bytes ownKey = {}) {
    LayoutObjectEntry e{};
    e.bounds = Rect{10, 10, 40, 90};
    e.kind = kind;
    e.ownKey[0] = uint8_t(ownKey.size());
    std::copy(ownKey.begin(), ownKey.end(), e.ownKey + 1);
    return e;
}
// Kind 0 is the field object. Without a relationship its key is the empty path {0}, not a missing
// argument.
LayoutObjectEntry FieldObject(Bytes ownKey, Bytes field, Bytes relation = {}) {
    LayoutObjectEntry e = Object(0, std::move(ownKey));
    const Bytes f = P({field}), r = relation.empty() ? Bytes{0} : P({relation});
    SetFieldObjectKeys(&e, f.data(), r.data());
    return e;
}

class RecoverLayoutTest : public RecoverRepairTest {
  protected:
    // A complete layout: name, setup record, and the object list stored
    // through the layout lists, with an attribute record per own key given.
    void MakeLayout(uint8_t id, const std::string& name,
                    const std::vector<LayoutObjectEntry>& objects = {},
                    const std::vector<uint8_t>& records = {}) {
        // Name, setup record and levels are written directly, while the objects go through the
        // layout lists. An object whose own key is not listed in records is therefore stored
        // without its attribute record, which is how the tests make an orphan.
        Put(LayoutPath(id, {S(1)}), Text(name));
        Put(LayoutPath(id, {S(2)}), Bytes(15, 0));
        MakeLevel(LayoutPath(id, {S(3)}));
        MakeLevel(LayoutPath(id, {S(5)}));
        for (uint8_t r : records) Put(LayoutPath(id, {S(3), S(r)}), Text("attributes"));
        const Bytes level = LayoutPath(id);
        const Bytes list = P({S(4)});
        // The list is built in memory: nothing added to it is in the file until SaveLayoutObjects,
        // and the index has to be disposed afterwards.
        const int16_t index = CreateLayoutLevel(file_, level.data(), list.data(), false);
        ASSERT_GE(index, 0);
        for (const auto& o : objects) ASSERT_TRUE(AddLayoutObject(index, o));
        SaveLayoutObjects(index);
        DisposeLayoutObjectList(index);
    }
    // Reads the stored list again from the file, in list order, so one comparison checks both
    // which objects are left and their sequence.
    std::vector<uint8_t> Kinds(uint8_t id) {
        const Bytes level = LayoutPath(id);
        const Bytes list = P({S(4)});
        const int16_t index = CreateLayoutLevel(file_, level.data(), list.data(), false);
        std::vector<uint8_t> kinds;
        int16_t count = 0;
        Handle h = GetLayoutObjectList(index, &count);
        for (int16_t i = 0; i < count; ++i) kinds.push_back(LayoutObjectAt(h, i)->kind);
        DisposeLayoutObjectList(index);
        return kinds;
    }
};

TEST_F(RecoverLayoutTest, RepairsEachLayoutAndDropsWhatIsNoLayout) {
    MakeLayout(1, "Form");
    // Layout 2 lost its name, setup record and part records; its K3 is a value.
    PutKey(LayoutPath(2, {S(5)}));
    Put(LayoutPath(2, {S(3)}), Text("not a level"));
    Put(LayoutPath(2, {S(10), S(1), S(2)}), Bytes(31, 7));  // a sound part
    Put(LayoutPath(2, {S(10), S(2), S(2)}), Bytes(5, 7));   // too short
    Put(LayoutPath(2, {S(10), S(3)}), Text("no level"));
    Put(LayoutPath(2, {S(15)}), Text("dropped"));
    Put(LayoutPath(3), Text("a plain value"));  // no level
    MakeLevel(P({S(4), S(5), {1, 200}}));       // no serial key
    Put(P({S(4), S(3), OrderKey(1)}), IdValue(1));
    Put(P({S(4), S(3), OrderKey(2)}), IdValue(2));
    Put(P({S(4), S(1)}), Text("derived"));
    Put(P({S(24)}), Text("top-level K24"));
    // The four entries put under K4, K5 above: 1, 2, 3 and 200, usable or not.
    run_.layoutsFound = 4;

    RebuildLayouts(run_);

    EXPECT_EQ(Keys(P({S(4), S(5)})), (std::vector<Bytes>{S(1), S(2)}));
    EXPECT_EQ(Value(LayoutPath(1, {S(1)})), Text("Form"));
    EXPECT_EQ(Value(LayoutPath(2, {S(1)})), Text("Copy"));
    // The setup record: 15 bytes, the rectangle 36, 36, 36, 36 big-endian at 7.
    const auto stored = Value(LayoutPath(2, {S(2)}));
    // Stops the test before the missing value would be dereferenced.
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 15u);
    EXPECT_EQ(Bytes(stored->begin() + 7, stored->end()), (Bytes{0, 36, 0, 36, 0, 36, 0, 36}));
    // Before the repair K3 was a value, K4 was absent and K5 a bare key; all three have to come
    // out as levels.
    for (uint8_t id : std::initializer_list<uint8_t>{3, 4, 5})
        EXPECT_TRUE(IsLevel(LayoutPath(2, {S(id)}))) << int(id);
    // Part 1 has a 31-byte record and stays. Part 2 has only 5 bytes and part 3 is a value instead
    // of a level, so both go.
    EXPECT_EQ(Keys(LayoutPath(2, {S(10)})), (std::vector<Bytes>{S(1)}));
    EXPECT_FALSE(Has(LayoutPath(2, {S(15)})));
    // K0 ends up naming layout 2, the last one kept, although ids 3 and 200 were present before.
    EXPECT_EQ(Value(P({S(4), S(0)})), (Bytes{1, 2}));
    EXPECT_EQ(Keys(P({S(4), S(3)})).size(), 2u);  // every entry names a layout kept
    EXPECT_FALSE(Has(P({S(4), S(1)})));
    EXPECT_FALSE(Has(P({S(24)})));
}

TEST_F(RecoverLayoutTest, AnOrderMissingALayoutIsDeletedAndStaleEntriesGo) {
    struct Case {
        std::vector<uint8_t> layouts;
        std::vector<uint8_t> ordered;       // the ids the order's entries name
        std::optional<size_t> entriesLeft;  // none: the order is deleted
    };
    // Stale entries are dropped on their own, but one kept layout without an entry costs the whole
    // order. In the third case entry 9 is stale and layout 2 has no entry, so the order goes
    // although its entry for layout 1 was good.
    const Case cases[] = {
        {{1, 2}, {1, 2}, 2},
        {{1}, {1, 9}, 1},      // an entry naming a lost layout goes
        {{1, 2}, {1, 9}, {}},  // layout 2 is missing from the order
        {{1, 2}, {1}, {}},
    };
    for (const Case& c : cases) {
        // Removes everything the case before left under K4, so that each case starts from its own
        // layouts and order only.
        Delete(P({S(4)}));
        for (uint8_t id : c.layouts) MakeLayout(id, "Form");
        uint16_t n = 0;
        for (uint8_t id : c.ordered) Put(P({S(4), S(3), OrderKey(++n)}), IdValue(id));
        RebuildLayouts(run_);
        if (c.entriesLeft)
            EXPECT_EQ(Keys(P({S(4), S(3)})).size(), *c.entriesLeft);
        else
            EXPECT_FALSE(Has(P({S(4), S(3)})));
    }
}

TEST_F(RecoverLayoutTest, WithEveryLayoutUnusableANewEmptyOneIsCurrentAndFirst) {
    Put(LayoutPath(1), Text("plain"));
    Put(LayoutPath(2), Text("plain"));
    Put(P({S(4), S(0)}), IdValue(2));
    Put(P({S(4), S(3), OrderKey(4)}), IdValue(1));
    Put(P({S(2), S(24)}), Text("preferences"));
    Put(P({S(2), S(1)}), IdValue(2));

    RebuildLayouts(run_);

    const std::vector<Bytes> layouts = Keys(P({S(4), S(5)}));
    // The new layout's id is not assumed; it is taken from the only key left, which has to exist
    // before it is read.
    ASSERT_EQ(layouts.size(), 1u);
    const Bytes id = layouts[0];
    EXPECT_EQ(Value(P({S(2), S(1)})), id);
    EXPECT_FALSE(Has(P({S(2), S(24)})));
    // The old entry 4 names a lost layout and goes, yet the new entry is filed one above it, at 5,
    // rather than starting again at 1.
    EXPECT_EQ(Keys(P({S(4), S(3)})), (std::vector<Bytes>{OrderKey(5)}));
    EXPECT_EQ(Value(P({S(4), S(3), OrderKey(5)})), id);
    EXPECT_EQ(Value(LayoutPath(id[1], {S(1)})), Text("Copy"));
    for (uint8_t part : std::initializer_list<uint8_t>{2, 3, 4, 5, 10})
        EXPECT_TRUE(Has(LayoutPath(id[1], {S(part)}))) << int(part);
}

TEST_F(RecoverLayoutTest, ObjectsWithoutTheirKeysOrPicturesGoAndUnbalancedGroupsDissolve) {
    const uint8_t kept = StorePicture(Text("picture"));
    // No picture has been stored under this id, so an object naming it points at nothing.
    const uint8_t gone = uint8_t(kept + 1);
    LayoutObjectEntry damagedKey = FieldObject({1, 9}, {1, 7});
    // The key starts out as {2, 1, 9}; only its count is spoiled.
    damagedKey.ownKey[0] = 9;  // points past the six bytes of the own key
    struct Case {
        LayoutObjectEntry object;
        bool kept;
    };
    const std::vector<Case> cases = {
        {FieldObject({1, 1}, {1, 7}), true},
        {FieldObject({1, 2}, {1, 7}, {1, 3}), true},      // through a relationship
        {FieldObject({1, 3}, {1, 200}), false},           // field key no serial key
        {FieldObject({1, 4}, {1, 7}, {2, 1, 2}), false},  // relationship key damaged
        {FieldObject({1, 5}, {1, 7}), false},             // own key has no record
        {Object(1, {1, 6}), true},
        {Object(1, {1, 8}), false},
        {Object(2, {1, kept}), true},
        {Object(2, {1, gone}), false},
        {damagedKey, false},
        {Object(11), true},
    };
    std::vector<LayoutObjectEntry> objects;
    std::vector<uint8_t> expected;
    for (const Case& c : cases) {
        objects.push_back(c.object);
        // The expected list follows from the cases in order, here 0, 0, 1, 2, 11, so a case added
        // above needs no second edit.
        if (c.kept) expected.push_back(c.object.kind);
    }
    // Objects 3 and 4 do have their records, so only their damaged field and relationship keys can
    // make them go. Objects 5 and 8 have none, which is the fault being tested.
    MakeLayout(1, "Objects", objects, {1, 2, 3, 4, 6});
    // Layout 2: a group begin without its end; layout 3: a whole group.
    MakeLayout(2, "Unbalanced", {Object(8), Object(1, {1, 1}), Object(8), Object(9)}, {1});
    MakeLayout(3, "Balanced", {Object(8), Object(1, {1, 1}), Object(9)}, {1});

    RebuildLayouts(run_);

    EXPECT_EQ(Kinds(1), expected);
    // Records of deleted objects went with them.
    EXPECT_EQ(Keys(LayoutPath(1, {S(3)})), (std::vector<Bytes>{S(0), S(1), S(2), S(6)}));
    EXPECT_EQ(Value(LayoutPath(1, {S(3), S(0)})), (Bytes{1, 6}));  // the last record key
    // The picture shown by the object kept is counted once as a layout use; no record uses it.
    EXPECT_EQ(LibUses(kept), (std::pair<uint32_t, uint32_t>{0, 1}));
    // Two begins stand against one end. All three marks go, including the second begin that has
    // its end, while the object inside the group stays.
    EXPECT_EQ(Kinds(2), (std::vector<uint8_t>{1}));
    EXPECT_EQ(Kinds(3), (std::vector<uint8_t>{8, 1, 9}));
}

// ---- Scripts -------------------------------------------------------------------------------

Bytes ScriptPath(uint8_t id, std::initializer_list<Bytes> inside = {}) {
    // Built like LayoutPath, but under K17: the script's own path first, then the inner segments,
    // then the count again.
    Bytes p = P({S(17), S(5), S(id)});
    for (const Bytes& s : inside) p.insert(p.end(), s.begin(), s.end());
    p[0] = uint8_t(p.size() - 1);
    return p;
}

class RecoverScriptTest : public RecoverRepairTest {
  protected:
    // A script with a name, steps of the codes given, and something in K11 and K12.
    void MakeScript(uint8_t id, const std::vector<uint8_t>& codes, bool named = true) {
        if (named) Put(ScriptPath(id, {S(1)}), Text("Script"));
        uint16_t n = 0;
        for (uint8_t code : codes) {
            // A step is 40 bytes with its code in the first; the rest stays zero. Steps are
            // numbered from 1 in the order given.
            Bytes step(40, 0);
            step[0] = code;
            Put(ScriptPath(id, {S(5), OrderKey(++n)}), step);
        }
        // With no codes the loop writes nothing, so the step level has to be made explicitly to
        // exist as an empty one.
        if (codes.empty()) MakeLevel(ScriptPath(id, {S(5)}));
        Put(ScriptPath(id, {S(11), S(1)}), Text("import order"));
        Put(ScriptPath(id, {S(12), S(1)}), Text("export order"));
    }
};

TEST_F(RecoverScriptTest, ScriptsWithoutNameOrStepsGoAndUnusedDataStepLevelsEmpty) {
    struct Case {
        std::vector<uint8_t> ordered;
        bool orderKept;
    };
    // The first pass orders both scripts that survive and the unnamed one, so its order stays with
    // two entries. The second leaves out script 2, which is kept, so the order is deleted.
    for (const Case& c : {Case{{1, 2, 3}, true}, Case{{1}, false}}) {
        Delete(P({S(17)}));
        MakeScript(1, {1, 35, 6});   // imports
        MakeScript(2, {36});         // exports
        MakeScript(3, {35}, false);  // no name
        MakeScript(4, {});           // no steps at all
        // MakeScript gave script 4 an empty step level; without it the script has a name but no K5
        // at all.
        Delete(ScriptPath(4, {S(5)}));
        Put(ScriptPath(5), Text("no level"));
        Put(P({S(17), S(1)}), Text("derived"));
        uint16_t n = 0;
        for (uint8_t id : c.ordered) Put(P({S(17), S(3), OrderKey(++n)}), IdValue(id));
        run_.scriptsFound = 5;

        RebuildScripts(run_);

        EXPECT_EQ(Keys(P({S(17), S(5)})), (std::vector<Bytes>{S(1), S(2)}));
        // Script 1 has a step with code 35, which keeps K11; script 2 has code 36, which keeps
        // K12. Both were given data in both levels, so the other one has to be emptied but stay a
        // level.
        EXPECT_EQ(Keys(ScriptPath(1, {S(11)})).size(), 1u);
        EXPECT_TRUE(IsLevel(ScriptPath(1, {S(12)})));
        EXPECT_TRUE(Keys(ScriptPath(1, {S(12)})).empty());
        EXPECT_TRUE(IsLevel(ScriptPath(2, {S(11)})));
        EXPECT_TRUE(Keys(ScriptPath(2, {S(11)})).empty());
        EXPECT_EQ(Keys(ScriptPath(2, {S(12)})).size(), 1u);
        EXPECT_EQ(Value(P({S(17), S(0)})), (Bytes{1, 2}));
        EXPECT_FALSE(Has(P({S(17), S(1)})));
        // A deleted order also lists no keys, so 0 stands for the order being gone.
        EXPECT_EQ(Keys(P({S(17), S(3)})).size(), c.orderKept ? 2u : 0u);  // the entry for 3 went
    }
}

// Unlike layouts, where a new empty one is made, no script is put in place of the lost ones: the
// whole of K17 goes.
TEST_F(RecoverScriptTest, AFileWhoseScriptsAreAllUnusableLosesTheScriptLevel) {
    MakeScript(1, {35}, false);
    Put(ScriptPath(2), Text("no level"));
    RebuildScripts(run_);
    EXPECT_FALSE(Has(P({S(17)})));
}

// ---- Font table ---------------------------------------------------------------------------------

TEST_F(RecoverRepairTest, FontEntriesRiseByAtMostAHundredUpToFiveThousand) {
    struct Case {
        uint16_t number;
        std::string name;
        bool kept;
    };
    // The rise is measured from the entry just before, even if that one was dropped: 151 fails,
    // but 200 is kept because it is 49 above 151. Likewise 5050 is only 49 above 5001, so it is
    // the limit of 5000 that removes it. 250 goes for its empty name.
    const Case cases[] = {
        {0, "Geneva", true}, {50, "Times", true},   {151, "Rise", false},  // 101 above 50
        {200, "Helv", true},                                               // 49 above 151
        {250, "", false},    {300, "Symbol", true}, {5001, "Far", false}, {5050, "Above", false},
    };
    // The counter starts out wrong, at 65535, and has to come down to 300, the highest number
    // kept.
    Put(P({S(25), S(0)}), Bytes{2, 0xFF, 0xFF});
    for (const Case& c : cases) Put(P({S(25), OrderKey(c.number)}), Text(c.name));
    Put(P({S(25), S(7)}), Text("one-byte key"));
    CheckFontTable(run_);
    std::vector<Bytes> expected = {S(0)};
    for (const Case& c : cases)
        if (c.kept) expected.push_back(OrderKey(c.number));
    EXPECT_EQ(Keys(P({S(25)})), expected);
    EXPECT_EQ(Value(P({S(25), S(0)})), OrderKey(300));

    // Nothing usable left: the counter names number 0.
    Delete(P({S(25)}));
    // As the first entry, 200 is already more than 100 above zero, so nothing is left of the table
    // but its counter.
    Put(P({S(25), OrderKey(200)}), Text("Far"));
    CheckFontTable(run_);
    EXPECT_EQ(Keys(P({S(25)})), (std::vector<Bytes>{S(0)}));
    EXPECT_EQ(Value(P({S(25), S(0)})), OrderKey(0));
}

// ---- Named objects ---------------------------------------------------------------------------

Bytes ObjectPath(uint8_t prefix, uint8_t name, std::initializer_list<Bytes> inside = {}) {
    Bytes p = P({S(prefix), S(5), S(name)});
    for (const Bytes& s : inside) p.insert(p.end(), s.begin(), s.end());
    p[0] = uint8_t(p.size() - 1);
    return p;
}
// A four-byte big-endian key, used for checksums and for the order of named objects. The length
// tells it from the two-byte OrderKey.
Bytes IdKey(uint32_t n) {
    return {4, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
}

TEST_F(RecoverRepairTest, UnusedPicturesGoAndUsedOnesGetTheCountsFound) {
    const uint8_t stale = StorePicture(Text("counted wrong"));
    const uint8_t unused = StorePicture(Text("no value names it"));
    const uint8_t damaged = StorePicture(Text("entry cut short"));
    const uint8_t right = StorePicture(Text("counted right"));
    // Three bytes replace the stored entry. The picture is still given a use below, so the damage
    // and not a lack of uses has to be why it goes.
    Put(ObjectPath(31, damaged, {S(1)}), Bytes{0, 1, 2});
    PutLibUses(stale, 2, 1);
    PutLibUses(damaged, 1, 0);
    PutLibUses(right, 1, 0);
    FlavorList before;
    ASSERT_TRUE(ReadObjectEntry(&doc_, objects::kContainer, P({S(stale)}).data(), &before));
    // The use counts given for this picture are those its entry already holds, so the entry has to
    // come through byte for byte.
    const Bytes rightEntry = *Value(ObjectPath(31, right, {S(1)}));
    Put(P({S(31), S(1), IdKey(12345), S(99)}), Bytes{});  // a stale checksum entry

    RebuildObjectKind(run_, kObjectStoreRepairs[0]);

    EXPECT_EQ(Keys(P({S(31), S(5)})), (std::vector<Bytes>{S(stale), S(right)}));
    FlavorList after;
    ASSERT_TRUE(ReadObjectEntry(&doc_, objects::kContainer, P({S(stale)}).data(), &after));
    // The total takes in both kinds of use, 2 in records plus 1 on a layout, and the layout use is
    // also held separately.
    EXPECT_EQ(after.useCount, 3u);
    EXPECT_EQ(after.layoutUseCount, 1u);
    EXPECT_EQ(after.checksum, before.checksum);
    EXPECT_EQ(Value(ObjectPath(31, right, {S(1)})), rightEntry);
    // The checksum index holds exactly the objects kept, each under its checksum.
    std::vector<Bytes> filed;
    // The index has two levels, checksum and then object name. Exactly two names in all means that
    // the entry filed under 12345 is gone and that neither kept picture is filed twice.
    for (const Bytes& sum : Keys(P({S(31), S(1)})))
        for (const Bytes& name : Keys(P({S(31), S(1), sum}))) filed.push_back(name);
    EXPECT_EQ(filed.size(), 2u);
    EXPECT_TRUE(Has(P({S(31), S(1), IdKey(before.checksum), S(stale)})));
    EXPECT_FALSE(Has(P({S(254)})));
    EXPECT_FALSE(Has(ObjectPath(31, unused)));
}

TEST_F(RecoverRepairTest, UnnamedRelationshipsAndValueListsAreNamedAndAppendedToTheOrder) {
    for (uint8_t prefix : std::initializer_list<uint8_t>{251, 33}) {
        const ObjectStoreRepair& store = kObjectStoreRepairs[prefix == 251 ? 1 : 3];
        // The table is picked by position, so this stops the test if its order ever changes and
        // the wrong store would be repaired.
        ASSERT_EQ(store.prefix, prefix);
        for (uint8_t name : std::initializer_list<uint8_t>{1, 2, 3})
            Put(ObjectPath(prefix, name, {S(1)}), Text("entry"));
        MakeLevel(ObjectPath(prefix, 4));  // no entry: not valid
        Put(P({S(prefix), S(31), S(1)}), Text("Named"));
        Put(P({S(prefix), S(31), S(9)}), Text("Gone"));
        Put(P({S(prefix), S(3), IdKey(7)}), IdValue(1));
        Put(P({S(prefix), S(3), IdKey(8)}), IdValue(4));     // names an invalid object
        // Its key has two bytes instead of four, so the entry goes and object 2 counts as missing
        // from the order.
        Put(P({S(prefix), S(3), OrderKey(1)}), IdValue(2));  // not an order key

        RebuildObjectKind(run_, store);

        EXPECT_EQ(Keys(P({S(prefix), S(5)})), (std::vector<Bytes>{S(1), S(2), S(3)}));
        // Only entry 7 survives. The missing objects are appended after it in id order, 2 at 8 and
        // 3 at 9, so number 8 of the dropped entry is used again.
        EXPECT_EQ(Keys(P({S(prefix), S(3)})), (std::vector<Bytes>{IdKey(7), IdKey(8), IdKey(9)}));
        EXPECT_EQ(Value(P({S(prefix), S(3), IdKey(8)})), IdValue(2));
        EXPECT_EQ(Value(P({S(prefix), S(3), IdKey(9)})), IdValue(3));
        EXPECT_EQ(Keys(P({S(prefix), S(31)})), (std::vector<Bytes>{S(1), S(2), S(3)}));
        // The number in the name counts the objects that had to be named, not their ids: object 2
        // gets 1 and object 3 gets 2.
        EXPECT_EQ(Value(P({S(prefix), S(31), S(2)})), Text("Recovered Field 1"));
        EXPECT_EQ(Value(P({S(prefix), S(31), S(3)})), Text("Recovered Field 2"));
        EXPECT_FALSE(Has(P({S(254)})));
    }
}

TEST_F(RecoverRepairTest, FileReferencesKeepNoOrderAndAStoreWithoutObjectsGoes) {
    Put(ObjectPath(32, 1, {S(1)}), Text("entry"));
    MakeLevel(ObjectPath(32, 2));
    RebuildObjectKind(run_, kObjectStoreRepairs[2]);
    // Only the object level is left: no order and no names are made for this store, although
    // object 1 is valid and has neither.
    EXPECT_EQ(Keys(P({S(32)})), (std::vector<Bytes>{S(5)}));
    EXPECT_EQ(Keys(P({S(32), S(5)})), (std::vector<Bytes>{S(1)}));

    // With a value where the object level belongs there is no object to keep, and the whole of K33
    // is removed.
    Put(P({S(33), S(5)}), Text("not a level"));
    RebuildObjectKind(run_, kObjectStoreRepairs[3]);
    EXPECT_FALSE(Has(P({S(33)})));
}

// ---- Through the whole command
// -------------------------------------------------------------------

// A damaged file recovered by the command: the layouts, scripts, fonts and
// named objects come out repaired, and the picture counts are those found.
class RecoverRunTest : public RecoverLayoutTest {};

TEST_F(RecoverRunTest, RecoverRepairsLayoutsScriptsFontsAndNamedObjects) {
    // A container field holding picture 1 in record 1.
    FieldDefSummary def{};
    def.fieldClass = 1;
    def.type = 5;
    def.access = 1;
    uint8_t summary[12];
    WriteFieldDefSummary(&def, summary);
    Put(P({S(3), S(5), S(1), S(2)}), Bytes(summary, summary + 12));
    Put(P({S(3), S(5), S(1), S(1)}), Text("Photo"));
    // Record 1 holds picture 1 in field 1: the one record use that the command has to find.
    Put(P({S(5), S(1), S(1)}), IdValue(1));
    PutKey(P({S(13), S(1)}));
    // Pictures 1 (counted wrong) and 2 (used nowhere).
    for (uint8_t name : std::initializer_list<uint8_t>{1, 2}) {
        // The entry is written directly instead of through StorePicture, so that the id and the
        // wrong count of 7 can be chosen.
        FlavorList entry;
        ClearFlavorList(&entry);
        entry.useCount = 7;
        std::array<uint8_t, 256> stored{};
        const size_t n = StoreFlavorList(entry, std::span<uint8_t>(stored.data(), stored.size()));
        Put(ObjectPath(31, name, {S(1)}), Bytes(stored.begin(), stored.begin() + long(n)));
    }
    // Layout 1 shows picture 1, a picture that is gone, and a text; layout 2
    // is a plain value; layout 3 lost its name.
    MakeLayout(1, "Main", {Object(2, {1, 1}), Object(2, {1, 9}), Object(1, {1, 1})}, {1});
    Put(LayoutPath(2), Text("plain"));
    MakeLayout(3, "");
    // MakeLayout always writes a name, so the empty one is deleted to leave layout 3 without any.
    Delete(LayoutPath(3, {S(1)}));
    Put(P({S(4), S(3), OrderKey(1)}), IdValue(1));
    Put(P({S(4), S(3), OrderKey(2)}), IdValue(3));
    // A script that imports, one without steps; two fonts, one out of range.
    Put(ScriptPath(1, {S(1)}), Text("Import"));
    Put(ScriptPath(1, {S(5), OrderKey(1)}), Bytes{35, 0, 0, 0});
    Put(ScriptPath(2, {S(1)}), Text("No steps"));
    Put(P({S(25), OrderKey(0)}), Text("Geneva"));
    Put(P({S(25), OrderKey(5001)}), Text("Far"));
    // A relationship without a name.
    Put(ObjectPath(251, 1, {S(1)}), Text("relationship"));

    const FileSpec damaged = doc_.spec;
    const FileSpec recovered = Spec("R RECOVERED.QZ3");
    // Closed before the command is given the same file by its spec.
    CloseFileSlot(file_);
    responder.ExpectAlert(29, 1);
    // A fresh run, since the slots in run_ belong to the file built here and not to the recovered
    // one.
    RecoveryRun run;
    run.damagedSpec = damaged;
    run.newSpec = recovered;
    RecoverFile(run, false);
    FileRecord record{};
    FileSpec openSpec = recovered;
    // Opens the recovered file in file_, so that the fixture's helpers now read the result instead
    // of the damaged file.
    ASSERT_TRUE(OpenFileSlot(file_, &openSpec, &record, 0, 0));

    EXPECT_TRUE(SlotVerify(file_));
    EXPECT_EQ(Keys(P({S(4), S(5)})), (std::vector<Bytes>{S(1), S(3)}));
    EXPECT_EQ(Value(LayoutPath(3, {S(1)})), Text("Copy"));
    EXPECT_EQ(Keys(P({S(4), S(3)})).size(), 2u);
    // The middle object named picture 9, which does not exist, and is gone; the picture and the
    // text keep their order.
    EXPECT_EQ(Kinds(1), (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(Keys(P({S(31), S(5)})), (std::vector<Bytes>{S(1)}));
    FlavorList entry;
    const auto stored = Value(ObjectPath(31, 1, {S(1)}));
    ASSERT_TRUE(stored && LoadFlavorList(*stored, &entry));
    // One use in record 1 and one on layout 1, in place of the 7 stored. The object for the lost
    // picture adds nothing.
    EXPECT_EQ(entry.useCount, 2u);
    EXPECT_EQ(entry.layoutUseCount, 1u);
    EXPECT_EQ(Keys(P({S(17), S(5)})), (std::vector<Bytes>{S(1)}));
    EXPECT_EQ(Keys(P({S(25)})), (std::vector<Bytes>{S(0), OrderKey(0)}));
    EXPECT_EQ(Value(P({S(251), S(31), S(1)})), Text("Recovered Field 1"));
    EXPECT_FALSE(Has(P({S(254)})));
    CloseFileSlot(file_);
    // The slot is closed and opened again with the document's own open info, so that TearDown
    // finds file_ open.
    doc_.spec = openSpec;
    ASSERT_TRUE(OpenFileSlot(file_, &doc_.spec, &doc_.openInfo, 0, 0));  // for TearDown
}

}  // namespace
