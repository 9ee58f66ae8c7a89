// A layout stored without its field index gets one when its file opens: a
// key per field object (related ones under their relationship), per stored
// merge field of a text with symbols, per portal with a relationship; a
// read-only file that would need one does not open.
#include "app/layout/layout_field_index.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/layout_records.h"
#include "app/files/open_files.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layouts_menu.h"
#include "app/layout/object_records.h"
#include "app/records/field_refs.h"
#include "app/records/field_writes.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app/support/nibble_pairs.h"
#include "loopback_support.h"
#include "win/files.h"

// Named apart: the module's tests are compiled together.
namespace field_index_test {
namespace {

using namespace catalog;

std::vector<int16_t> g_reported;
// Installed as the error report hook around the one open that is expected to fail, so the code it
// reports lands in g_reported.
void Record(int16_t code) {
    g_reported.push_back(code);
}

// Each of these arrays starts with the count of the bytes after it. The layout id is the single
// byte 9; the layout key holds that id, its count included, so it reads 2, 1, 9.
const uint8_t kLayoutId[] = {1, 9};
const uint8_t kLayoutKey[] = {2, 1, 9};
// An empty key is one zero byte; UseKey tests that first byte to tell a field of the file itself
// from a related one.
const uint8_t kName[] = {2, 1, 7}, kAge[] = {2, 1, 8}, kLines[] = {2, 1, 3}, kNone[] = {0};

KeyPath IndexPath() {
    return KeyPath{top::kLayouts, kind::kItems, kLayoutId[1], layout::kFieldIndex};
}

// The index key of object position p, below the index level.
KeyPath UseKey(const uint8_t* relation, const uint8_t* field, uint16_t p) {
    // A related field goes one branch deeper, under kRelated and its relationship, so kAge at
    // position 5 has a different key through kLines than it would have as the file's own. The
    // position is written high byte first: position 5 ends the key with 0, 5.
    KeyPath key = IndexPath();
    if (relation[0]) key.Add(field_index::kRelated).Add(KeyPathView::At(relation));
    return key.Add(KeyPathView::At(field)).Add(std::array<uint8_t, 2>{uint8_t(p >> 8), uint8_t(p)});
}

// Rect takes left, top, right, bottom, so the object is 16 high. The zeroed entry leaves its state
// at 0, which makes it a live object unless the caller marks it.
LayoutObjectEntry FieldObject(const uint8_t* field, const uint8_t* relation, int16_t top) {
    LayoutObjectEntry e{};
    e.kind = kLayoutFieldObject;
    e.bounds = Rect{10, top, 200, int16_t(top + 16)};
    e.kindWord1 = 1;
    SetFieldObjectKeys(&e, field, relation);
    return e;
}

class LayoutFieldIndexTest : public loopbacktest::LoopbackTest {
  protected:
    // The layout's records are created under the id 9 here, before a test stores objects below the
    // same id.
    void SetUp() override {
        LoopbackTest::SetUp();
        ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
        spec_ = Spec("INDEX.QZ3");
        d_ = loopbacktest::OpenNewDatabase(spec_);
        ASSERT_NE(d_, nullptr);
        CreateLayoutRecords(d_->workingFile, kLayoutId, nullptr);
    }
    // An ASSERT that fails leaves the test body at once, perhaps with the file still open or
    // read-only. So teardown closes whatever is on the list, taking the head each time until none
    // is left, and then makes the file writable again.
    void TearDown() override {
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        SetFileAttributesA("C:\\INDEX.QZ3", FILE_ATTRIBUTE_NORMAL);
        DisposeShellMenus();
        LoopbackTest::TearDown();
    }
    // The stored objects of the test layout, written without an index.
    void StoreObjects() {
        // The numbers beside the objects are their positions in the list, given by the order of
        // the AddLayoutObject calls. The expected keys end in these positions, so inserting an
        // object in the middle shifts the cases that follow it.
        const KeyPath level{top::kLayouts, kind::kItems, kLayoutId[1]};
        const int16_t list = CreateLayoutLevel(d_->workingFile, level.data(),
                                               KeyPath{layout::kObjectList}.data(), false);
        ASSERT_GE(list, 0);
        AddLayoutObject(list, FieldObject(kName, kNone, 10));   // 0
        AddLayoutObject(list, FieldObject(kAge, kNone, 30));    // 1
        AddLayoutObject(list, FieldObject(kName, kNone, 50));   // 2: shown twice
        LayoutObjectEntry gone = FieldObject(kAge, kNone, 70);  // 3: deleted, kept for undo
        // The deleted entry still takes up position 3, which is why the portal after it counts as
        // 4.
        gone.state = kObjectDeletedForUndo;
        AddLayoutObject(list, gone);
        LayoutObjectEntry portal{};  // 4
        portal.bounds = Rect{10, 90, 300, 150};
        SetPortal(&portal, kLines, 3, 0);
        AddLayoutObject(list, portal);
        // The same field as object 1, told apart by its relationship alone; its top at 92 puts it
        // inside the portal's bounds, 90 to 150.
        AddLayoutObject(list, FieldObject(kAge, kLines, 92));  // 5: related
        LayoutObjectEntry label{};                             // 6: a merge field
        label.kind = kLayoutTextObject;
        label.kindWord1 = kTextHasSymbols;
        label.bounds = Rect{10, 160, 300, 176};
        const std::array<uint8_t, kObjectAttributeRoom> attributes{};
        // The label starts without a key of its own, and this call gives it one. It has to come
        // first, because the text is stored under that key further down.
        WriteObjectAttributes(list, &label, attributes.data());
        ASSERT_TRUE(HasOwnKey(label));
        uint8_t ref[kFieldRefRoom] = {};
        ComposeFieldRef(kLines, kName, 1, ref);
        uint8_t packed[2 * kFieldRefRoom] = {};
        // The reference's length byte is packed together with the bytes it counts, hence the 1
        // added to ref[0].
        const size_t n = PackNibblePairs(ref, size_t(ref[0]) + 1, packed);
        // The text holds two merge fields. The first carries a packed reference to kName through
        // kLines and is the one that gets an index key; the second is a name as typed, which is no
        // stored reference.
        const std::string text = "Total: <<" + std::string(packed, packed + n) + ">> <<Typed>>";
        // The text is stored behind one length byte, so it may have at most 255 bytes, which is
        // what the buffer has room for after that byte.
        uint8_t stored[256] = {uint8_t(text.size())};
        std::memcpy(stored + 1, text.data(), text.size());
        FieldValueAccessor value;
        InitValueAccessor(stored, nullptr, stored[0], &value);
        WriteStoredValue(d_, LayoutTextSlot(list), label.ownKey, &value);
        AddLayoutObject(list, label);
        // The objects must reach the file before the list is disposed of, since the reopened file
        // builds its index from what is stored.
        SaveLayoutObjects(list);
        DisposeLayoutObjectList(list);
    }
    // Closes the file if it is open and opens it again, returning 0 or the error. The pointer is
    // cleared in between, so that after a failed open a test can check that no document was handed
    // out.
    int16_t Reopen() {
        if (d_) CloseDocumentFile(d_);
        d_ = nullptr;
        return OpenDocument(&d_, nullptr, &spec_, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                            nullptr);
    }
    bool Has(const KeyPath& key) { return SlotKeyExists(d_->workingFile, key.data()); }
    // Gives -1 for a missing key, the byte itself for a value of one byte, and 0 for a value of
    // another length. A plain field's key therefore reads 0, while a portal or a merge field reads
    // its use mark.
    int Use(const KeyPath& key) {
        std::array<uint8_t, 4> value{};
        uint16_t length = 0;
        if (!SlotGetSized(d_->workingFile, key.data(), value, &length)) return -1;
        return length == 1 ? value[0] : 0;
    }

    FileSpec spec_{};
    DocumentRecord* d_ = nullptr;
};

TEST_F(LayoutFieldIndexTest, AnOpeningFileGivesEachLayoutItsFieldIndex) {
    StoreObjects();
    ASSERT_FALSE(Has(IndexPath()));
    ASSERT_EQ(Reopen(), 0);
    ASSERT_TRUE(Has(IndexPath()));
    // A portal shows no field of its own, so this mark stands where the field key would be. Its
    // full key below the index is kRelated, kLines, kRelated and then position 4.
    const uint8_t portalMark[] = {2, 1, field_index::kRelated};
    struct Case {
        const char* what;
        KeyPath key;
        int use;  // -1: no such key
    };
    const Case cases[] = {
        {"a field", UseKey(kNone, kName, 0), 0},
        {"another field", UseKey(kNone, kAge, 1), 0},
        {"the first field again", UseKey(kNone, kName, 2), 0},
        {"an object kept for undo", UseKey(kNone, kAge, 3), -1},
        {"a portal", UseKey(kLines, portalMark, 4), kFieldUsePortal},
        {"a related field", UseKey(kLines, kAge, 5), 0},
        {"not as the file's own", UseKey(kNone, kAge, 5), -1},
        {"a stored merge field", UseKey(kLines, kName, 6), kFieldUseMerge},
    };
    for (const Case& c : cases) EXPECT_EQ(Use(c.key), c.use) << c.what;
    // With both keys empty, UseKey puts the position straight below the index level. The loop
    // covers positions 0 to 6 and one past the last object.
    for (uint16_t p = 0; p < 8; ++p)
        EXPECT_FALSE(Has(UseKey(kNone, kNone, p))) << "no key without a field, object " << p;

    // Dropped after a change of fields, it comes back on the next refresh.
    SetCurrentLayoutByName(d_, kLayoutKey);
    DropLayoutFieldIndex(d_, kLayoutKey);
    EXPECT_FALSE(Has(IndexPath()));
    RefreshLayoutAccess(d_, 0);
    EXPECT_EQ(Use(UseKey(kLines, kAge, 5)), 0);
}

TEST_F(LayoutFieldIndexTest, AReadOnlyFileLackingAnIndexDoesNotOpen) {
    StoreObjects();
    // A layout without objects keeps an (empty) index too.
    const uint8_t emptyId[] = {1, 10};
    CreateLayoutRecords(d_->workingFile, emptyId, nullptr);
    // This first open is writable and gives both layouts their index, which the read-only open
    // after it depends on.
    ASSERT_EQ(Reopen(), 0);
    EXPECT_TRUE(Has(KeyPath{top::kLayouts, kind::kItems, emptyId[1], layout::kFieldIndex}));
    CloseDocumentFile(d_);
    d_ = nullptr;
    ASSERT_TRUE(SetFileAttributesA("C:\\INDEX.QZ3", FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(Reopen(), 0) << "every layout has its index: nothing to write";
    EXPECT_TRUE(d_->readOnly);
    CloseDocumentFile(d_);
    d_ = nullptr;
    SetFileAttributesA("C:\\INDEX.QZ3", FILE_ATTRIBUTE_NORMAL);

    ASSERT_EQ(Reopen(), 0);
    // Layout 9 loses its index while layout 10 keeps its own, so a single layout without one is
    // enough to refuse the file.
    DropLayoutFieldIndex(d_, kLayoutKey);
    CloseDocumentFile(d_);
    d_ = nullptr;
    ASSERT_TRUE(SetFileAttributesA("C:\\INDEX.QZ3", FILE_ATTRIBUTE_READONLY));
    g_reported.clear();
    // The hook is set for this one call and taken out before the next open, which is expected to
    // succeed.
    SetErrorReportHookForTest(Record);
    EXPECT_EQ(Reopen(), kReadOnlySetUpError);
    SetErrorReportHookForTest(nullptr);
    EXPECT_EQ(d_, nullptr);
    // Writable again, it opens and is brought up to date.
    SetFileAttributesA("C:\\INDEX.QZ3", FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(Reopen(), 0);
    EXPECT_TRUE(Has(IndexPath()));
}

}  // namespace
}  // namespace field_index_test
