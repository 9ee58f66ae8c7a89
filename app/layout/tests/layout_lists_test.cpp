// Loaded layout object lists: loading, storing, the table's reuse of
// entries, deleting objects with their records, and the current layout.
#include "app/layout/layout_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "app/files/documents.h"
#include "app/layout/current_layout.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/typed_long_values.h"
#include "app/support/memory_calls.h"
#include "app_fixture.h"
#include "toolbox/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kObjects[] = {2, 1, 4};
// Keys start with the count of the bytes after them. Two levels in one file let the tests see
// whether a write for one layout lands in the other.
constexpr uint8_t kLevelA[] = {2, 1, 'A'}, kLevelB[] = {2, 1, 'B'};

// The numbers have unequal high and low bytes where byte order matters, so a value turned wrongly
// or not at all is noticed. Without an own key the length byte is 0.
LayoutObjectEntry Object(uint8_t kind, int16_t left, const Bytes& ownKey = {}) {
    LayoutObjectEntry e{};
    e.bounds = Rect{left, 20, int16_t(left + 100), 40};
    e.second = Rect{1, 2, 3, 4};
    e.kind = kind;
    e.flags = 0x1234;
    e.rotation = -900;
    e.ownKey[0] = uint8_t(ownKey.size());
    std::copy(ownKey.begin(), ownKey.end(), e.ownKey + 1);
    e.kindWord1 = 0x0008;
    e.stepOptions[0] = 0x5678;
    e.stepOptions[1] = 0x1234;
    e.stepCode = 77;
    return e;
}

Bytes Raw(const LayoutObjectEntry& e) {
    Bytes b(sizeof e);
    std::memcpy(b.data(), &e, sizeof e);
    return b;
}

class LayoutListTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("L.QZ3");
        NewSlot(&file_);
        ASSERT_TRUE(CreateFileSlot(file_, &spec_, &info_));
    }
    void TearDown() override {
        CloseFileSlot(file_);
        AppTest::TearDown();
    }

    // The stored bytes under the level's key 4.
    Bytes Stored(const uint8_t* level) {
        uint8_t path[16] = {};
        std::memcpy(path, level, size_t(level[0]) + 1);
        std::memcpy(path + 1 + path[0], kObjects + 1, kObjects[0]);
        path[0] = uint8_t(path[0] + kObjects[0]);
        Handle h = nullptr;
        int32_t length = 0;
        Bytes out;
        if (SlotBigGet(file_, path, &h, &length)) out.assign(*h, *h + length);
        if (h) DisposeHandle(h);
        return out;
    }
    // A record under the layout level's catalogue key `id` and the own key
    // (a key path's segments).
    Bytes RecordPath(const uint8_t* level, uint8_t id, const Bytes& ownKey) {
        Bytes p(level + 1, level + 1 + level[0]);
        for (uint8_t b : {uint8_t(1), id}) p.push_back(b);
        p.insert(p.end(), ownKey.begin(), ownKey.end());
        p.insert(p.begin(), uint8_t(p.size()));
        return p;
    }

    FileSpec spec_{};
    FileRecord info_{};
    slots::Slot file_ = slots::kNoSlot;
};

TEST_F(LayoutListTest, NeverStoredListLoadsEmptyAndSavedObjectsComeBack) {
    const int16_t a = CreateLayoutLevel(file_, kLevelA, kObjects, false);
    ASSERT_EQ(a, 0);
    // Starts at a value the call does not give for an empty list, so the 0 below must come from
    // the call itself.
    int16_t count = -2;
    ASSERT_NE(GetLayoutObjectList(a, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(Stored(kLevelA).empty());  // an empty value is there now
    uint8_t path[] = {4, 1, 'A', 1, 4};
    EXPECT_TRUE(SlotKeyExists(file_, path));

    const std::vector<LayoutObjectEntry> objects = {Object(0, 10, {1, 'f'}), Object(1, 200),
                                                    Object(8, 300)};
    for (const auto& o : objects) ASSERT_TRUE(AddLayoutObject(a, o));
    SaveLayoutObjects(a);
    const Bytes stored = Stored(kLevelA);
    // An object takes 50 bytes in the file, so three make 150. Entry i starts at 50 * i, which
    // puts the kind of the second one at byte 66.
    ASSERT_EQ(stored.size(), 150u);
    // File order: top, left, bottom, right, big-endian; then kind and state.
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 8), (Bytes{0, 20, 0, 10, 0, 40, 0, 110}));
    EXPECT_EQ(stored[16], 0);
    EXPECT_EQ(stored[50 + 16], 1);
    // The button's step options and code travel big-endian.
    EXPECT_EQ(Bytes(stored.begin() + 140, stored.begin() + 148),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0, 0, 0, 77}));
    // The memory copy is unchanged by the write.
    Handle h = GetLayoutObjectList(a, &count);
    // Saving turns the words for the file, and the loaded list has to keep its own order, because
    // the layout goes on using it after a save.
    EXPECT_EQ(Raw(*LayoutObjectAt(h, 2)), Raw(objects[2]));

    DisposeLayoutObjectList(a);
    const int16_t again = CreateLayoutLevel(file_, kLevelA, kObjects, false);
    h = GetLayoutObjectList(again, &count);
    ASSERT_EQ(count, 3);
    // Comparing whole entries byte by byte shows that loading undoes just what saving did, for a
    // field, a text and a button alike.
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(Raw(*LayoutObjectAt(h, i)), Raw(objects[i])) << i;
}

TEST_F(LayoutListTest, FreeEntriesAreReusedAndAFreeTailIsCut) {
    const uint8_t words[] = {2, 1, 10};
    Handle w = NewHandle(4);
    // A list of plain words rather than objects, loaded with the last argument true. Its count is
    // then in words, so these four bytes give 2.
    const uint16_t values[] = {0x0102, 0x0304};
    std::memcpy(*w, values, 4);
    SlotBigPutWords(file_, words, w, 4);
    DisposeHandle(w);

    const int16_t a = CreateLayoutLevel(file_, kLevelA, kObjects, false);
    const int16_t list = CreateLayoutLevel(file_, nullptr, words, true);
    const int16_t b = CreateLayoutLevel(file_, kLevelB, kObjects, false);
    // Entries are handed out in order from 0, whatever kind of list they hold.
    ASSERT_EQ(std::vector<int16_t>({a, list, b}), std::vector<int16_t>({0, 1, 2}));
    int16_t count = 0;
    Handle h = GetLayoutObjectList(list, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::memcmp(*h, values, 4), 0);

    // The middle entry is freed while a later one is in use, so the table keeps its length. A free
    // entry inside the table reports -1, and an index past its end reports 0.
    DisposeLayoutObjectList(list);
    EXPECT_EQ(GetLayoutObjectList(list, &count), nullptr);
    EXPECT_EQ(count, -1);                                              // free, inside the table
    EXPECT_EQ(CreateLayoutLevel(file_, kLevelA, kObjects, false), 1);  // the lowest free entry
    // Entries 2 and 1 are both free after this, which leaves nothing in use behind entry 0. The
    // table shrinks to one entry, and the next list gets index 1 again.
    DisposeLayoutObjectList(b);
    DisposeLayoutObjectList(1);
    EXPECT_EQ(GetLayoutObjectList(1, &count), nullptr);
    EXPECT_EQ(count, 0);  // the table ends after entry 0 now
    EXPECT_EQ(CreateLayoutLevel(file_, kLevelB, kObjects, false), 1);
}

TEST_F(LayoutListTest, DeletingAnObjectTakesItsRecordsWithIt) {
    const int16_t a = CreateLayoutLevel(file_, kLevelA, kObjects, false);
    const Bytes fieldKey = {1, 'f'}, graphicKey = {1, 'g'};
    const LayoutObjectEntry field = Object(0, 10, fieldKey), graphic = Object(2, 50, graphicKey);
    ASSERT_TRUE(AddLayoutObject(a, field));
    ASSERT_TRUE(AddLayoutObject(a, graphic));
    const uint8_t value[] = {1, 'x'};
    // Attribute records lie under key 3 of the layout's level and texts under key 5. Both levels
    // are opened first, through a slot borrowed for that, before records are put below them.
    const uint8_t attributes[] = {4, 1, 'A', 1, 3}, texts[] = {4, 1, 'A', 1, 5};
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotOpenLevel(file_, attributes, level);
    SlotOpenLevel(file_, texts, level);
    SlotFreeId(level);
    // Stores four records, one under each of the two levels for each of the two objects, so the
    // deletion can be seen to take one object's pair and leave the other's.
    for (uint8_t id : {uint8_t(3), uint8_t(5)})
        for (const Bytes& k : {fieldKey, graphicKey})
            SlotPut(file_, RecordPath(kLevelA, id, k).data(), value);

    int16_t count = 0;
    DeleteLayoutObject(a, 0, field);
    Handle h = GetLayoutObjectList(a, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Raw(*LayoutObjectAt(h, 0)), Raw(graphic));
    for (uint8_t id : {uint8_t(3), uint8_t(5)}) {
        EXPECT_FALSE(SlotKeyExists(file_, RecordPath(kLevelA, id, fieldKey).data())) << int(id);
        // A graphic's records are not its own to delete here.
        EXPECT_TRUE(SlotKeyExists(file_, RecordPath(kLevelA, id, graphicKey).data())) << int(id);
    }
    // The graphic moved up to index 0 when the field was removed, so the same index is passed
    // again. The emptied list keeps a valid handle of size 0.
    DeleteLayoutObject(a, 0, graphic);
    h = GetLayoutObjectList(a, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetHandleSize(h), 0u);
}

TEST_F(LayoutListTest, SavingALayoutWhoseLevelIsGoneWritesNowhere) {
    const int16_t a = CreateLayoutLevel(file_, kLevelA, kObjects, false);
    const int16_t b = CreateLayoutLevel(file_, kLevelB, kObjects, false);
    ASSERT_TRUE(AddLayoutObject(b, Object(1, 5)));
    // Layout A has two objects and B has one, so a save of A that went to B by mistake would leave
    // 100 bytes there instead of 50.
    SaveLayoutObjects(b);  // the slots now stand at B
    ASSERT_TRUE(AddLayoutObject(a, Object(1, 6)));
    ASSERT_TRUE(AddLayoutObject(a, Object(1, 7)));
    // The level goes away while its list is still loaded. The save has to notice this and must not
    // bring the level back.
    SlotDelete(file_, kLevelA);
    SaveLayoutObjects(a);
    EXPECT_EQ(Stored(kLevelB).size(), 50u);
    EXPECT_TRUE(Stored(kLevelA).empty());
}

TEST_F(LayoutListTest, CurrentLayoutLocksWhileUsed) {
    DocumentRecord doc;
    // Both outputs start with values that are wrong for an empty result, so the null and the 0 are
    // shown to be set by the call. Unlocking without a loaded layout has to be harmless as well.
    Handle objects = reinterpret_cast<Handle>(1);
    int16_t count = 5;
    LockLayout(&doc, &objects, &count);  // none loaded
    EXPECT_EQ(objects, nullptr);
    EXPECT_EQ(count, 0);
    UnlockLayout(&doc);

    doc.currentLayout = CreateLayoutLevel(file_, kLevelA, kObjects, false);
    ASSERT_TRUE(AddLayoutObject(doc.currentLayout, Object(0, 1)));
    // The handle state reads 1 between the two calls and 0 after them, so the objects can be
    // reached by pointer until UnlockLayout and not beyond it.
    LockLayout(&doc, &objects, &count);
    EXPECT_EQ(count, 1);
    int8_t state = 0;
    MemGetHandleState(objects, &state);
    EXPECT_EQ(state, 1);
    UnlockLayout(&doc);
    MemGetHandleState(objects, &state);
    EXPECT_EQ(state, 0);
}

}  // namespace
