// Field lists and field choosers: their rows, order and selection, read as
// the list control would draw them.
#include "app/records/field_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/records/field_definitions.h"
#include "app/records/named_objects.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_keys.h"
#include "engine/intl.h"
#include "field_catalog_support.h"
#include "slot_test_support.h"

namespace {

using fieldtest::Text;

// Rows that hold the keys of their records.
constexpr uint16_t kStoredKeys =
    shell::kListRecordRows | shell::kListStoredRows | shell::kListKeyRows;

// Each test starts from a new one-slot document with three fields created in the order Total,
// Name, Age: one summary and two ordinary fields. The expected rows rely on that order, so
// changing the NewField calls changes what order 0 should show. Tests build their lists into list_
// and order_, which TearDown disposes before the document's file is closed.
class FieldListsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("L.QZ3");
        ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc_));
        fieldtest::PutFormatRecord(doc_.databaseFile);
        fieldtest::CreateEmptyCatalogue(&doc_);
        fieldtest::NewField(&doc_, "Total", kFieldSummary, kFieldNumber, total_);
        fieldtest::NewField(&doc_, "Name", kFieldData, kFieldText, name_);
        fieldtest::NewField(&doc_, "Age", kFieldData, kFieldNumber, age_);
    }
    void TearDown() override {
        // Both handles go in by address, and either may still be null here: the chooser tests, for
        // one, never make order_.
        DisposeListControl(&list_);
        DisposeListControl(&order_);
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    // What the rows show, top to bottom.
    std::vector<std::string> Shown(ListHandle list) {
        // Rows are read until ListRowText returns false rather than up to a count. An empty list
        // gives an empty vector, and a row that could not be read would hide the ones below it.
        std::vector<std::string> out;
        uint8_t text[256];
        for (int32_t r = 0; ListRowText(list, r, text); ++r) out.push_back(Text(text));
        return out;
    }

    DocumentRecord doc_;
    // NewField fills these keys in SetUp. Byte 0 counts the bytes after it, which is why whole
    // keys are compared and copied with a length of key[0] + 1.
    uint8_t total_[kFieldIdRoom], name_[kFieldIdRoom], age_[kFieldIdRoom];
    ListHandle list_ = nullptr;
    ListHandle order_ = nullptr;
};

TEST_F(FieldListsTest, ChooserFollowsTheFieldOrder) {
    // The same three fields appear in every case, so only the order differs. In order 2 Total
    // comes after Age although both are numbers, because being a summary outweighs the type.
    const struct {
        uint8_t order;
        std::vector<std::string> rows;
    } cases[] = {
        {0, {"Total", "Name", "Age"}},  // creation
        {1, {"Age", "Name", "Total"}},  // name
        {2, {"Name", "Age", "Total"}},  // type: Text, Number, then summaries
        {3, {"Total", "Name", "Age"}},  // the stored custom order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.order));
        // The order is a setting of the document, not an argument of the chooser, so it has to be
        // set before the list is built. Each pass builds a new list.
        doc_.fieldListOrder = c.order;
        ASSERT_TRUE(SetupFieldChooser(&doc_, nullptr, 4, kEmptyString, age_, &list_));
        EXPECT_EQ(ListDisplayKind(list_), kListOwnFields);
        EXPECT_EQ(list_->style, 0x0388);
        EXPECT_EQ(Shown(list_), c.rows);
        uint8_t key[256];
        int16_t length = 0;
        // The selection is made and read back by key, not by row: Age is at row 2, 0, 1 and 2 in
        // the four cases, and its key must come back each time.
        ASSERT_TRUE(GetListSelectionData(list_, key, &length));
        EXPECT_EQ(0, std::memcmp(key, age_, age_[0] + 1u));
        DisposeListControl(&list_);
    }
}

TEST_F(FieldListsTest, ChooserEdgeCases) {
    // An unknown relationship: an empty list, and still true.
    const uint8_t unknown[] = {2, 1, 77};
    ASSERT_TRUE(SetupFieldChooser(&doc_, nullptr, 4, unknown, name_, &list_));
    EXPECT_EQ(CountListRows(list_), 0);
    EXPECT_EQ(ListDisplayKind(list_), kListOtherFields);
    DisposeListControl(&list_);
    // A selected key not in the list leaves no row selected.
    const uint8_t absent[] = {2, 1, 99};
    // With a null relationship the document's three fields are still listed, but the kind is
    // kListOtherFields, whereas kEmptyString in the test above gives kListOwnFields.
    ASSERT_TRUE(SetupFieldChooser(&doc_, nullptr, 4, nullptr, absent, &list_));
    EXPECT_EQ(ListDisplayKind(list_), kListOtherFields);
    EXPECT_EQ(CountListRows(list_), 3);
    int32_t row = 0;
    EXPECT_FALSE(GetListSelection(list_, &row));
    DisposeListControl(&list_);
    // Without a document the set-up fails, and the caller must be left with a null handle.
    EXPECT_FALSE(SetupFieldChooser(nullptr, nullptr, 4, nullptr, nullptr, &list_));
    EXPECT_EQ(list_, nullptr);
}

TEST_F(FieldListsTest, NameOrderLeavesOutFieldsMissingFromTheNameIndex) {
    slots::Slot index = slottest::New();
    // This level is the name index, whose values are field keys. The walk stops at the entry whose
    // value is Name's key, leaving that entry's own key in the buffer for SlotDelete. Only the
    // index entry goes; the field itself stays defined.
    ASSERT_TRUE(SlotFindLevel(doc_.databaseFile, KeyPath{3, 1}.data(), index));
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
    while (SlotNext(index, key, value))
        if (std::memcmp(value, name_, name_[0] + 1u) == 0) break;
    SlotDelete(index, key);
    SlotFreeId(index);
    doc_.fieldListOrder = 1;
    ASSERT_TRUE(SetupFieldChooser(&doc_, nullptr, 4, kEmptyString, nullptr, &list_));
    // Name is missing although its field still exists, which shows that the name order is built by
    // walking the index and not by sorting the fields.
    EXPECT_EQ(Shown(list_), (std::vector<std::string>{"Age", "Total"}));
}

TEST_F(FieldListsTest, SortListsPutSummaryEntriesLast) {
    // Stored order: the summary first, then two ordinary entries.
    slots::Slot work = slottest::New();
    SlotCreateLevel(doc_.scratchFile, KeyPath{240}.data(), work);
    // Builds one stored sort entry: the flags in byte 1, the field's key from byte 2, and zeros up
    // to the fixed size. The level key is one two-byte number, high byte first, so n sets the
    // place in the stored order.
    const auto put = [&](uint8_t n, const uint8_t* field, uint8_t flags) {
        std::array<uint8_t, kSortEntryBytes> e{};
        e[1] = flags;
        std::memcpy(e.data() + 2, field, field[0] + 1u);
        const uint8_t key[] = {3, 2, 0, n};
        SlotPutSized(work, key, e);
    };
    put(1, total_, kSortAscending | kSortSkip);
    put(2, name_, kSortDescending);
    put(3, age_, kSortAscending);
    int16_t summaries = 0;

    ASSERT_TRUE(SetupSortLists(&doc_, nullptr, work, 4, 5, false, &summaries, &list_, &order_));
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(list_->style & 0xFF, 0x88);
    EXPECT_EQ(order_->style, 0x0792);
    // Total was stored first but shows last, while Name and Age keep their stored order. Its row,
    // 2, is also the one that may not be moved.
    EXPECT_EQ(Shown(order_), (std::vector<std::string>{"Name", "Age", "Total"}));
    EXPECT_TRUE(GetListRowFlag(order_, 2, shell::kRowNotMovable));
    EXPECT_FALSE(GetListRowFlag(order_, 0, shell::kRowNotMovable));
    // A text column, then the order's picture column of bitmap 560.
    const std::vector<uint8_t>& layout = order_->columnLayout;
    ASSERT_EQ(layout.size(), 14u);
    EXPECT_EQ(layout[8], 255);
    // The bitmap number is held high byte first: 560 is 2 * 256 + 48, so the bytes are 2 and 48.
    EXPECT_EQ(layout[9] << 8 | layout[10], 560);
    SlotFreeId(work);
}

TEST_F(FieldListsTest, ObjectListsFollowTheStoredOrder) {
    constexpr uint8_t kRelationships = 4;
    {
        slots::Slot order = slottest::New(), names = slottest::New();
        OpenObjectLevel(&doc_, kRelationships, false, order);
        OpenObjectNames(&doc_, kRelationships, false, names);
        // Clients has the higher key and is stored second, so a list in key order or insertion
        // order would start with Invoices. Position 0 is what puts Clients on top.
        const struct {
            uint8_t position, key;
            const char* name;
        } objects[] = {{1, 7, "Invoices"}, {0, 9, "Clients"}};
        for (const auto& o : objects) {
            const uint8_t orderKey[] = {5, 4, 0, 0, 0, o.position};
            const uint8_t objectKey[] = {2, 1, o.key};
            SlotPut(order, orderKey, objectKey);
            uint8_t name[256];
            fieldtest::PStr(o.name, name);
            SlotPut(names, objectKey, name);
        }
        SlotFreeId(order);
        SlotFreeId(names);
    }
    const std::vector<std::string> ordered{"Clients", "Invoices"};
    ASSERT_TRUE(NewObjectOrderList(&doc_, nullptr, 4, &list_, kRelationships));
    EXPECT_EQ(ListDisplayKind(list_), kListOrderedObjects);
    EXPECT_EQ(list_->style, 0x0302);
    EXPECT_EQ(Shown(list_), ordered);
    const int16_t rect[] = {0, 10, 100, 210};
    ASSERT_TRUE(NewRelationshipList(&doc_, nullptr, 4, rect, &order_));
    EXPECT_EQ(ListDisplayKind(order_), kListRelationships);
    EXPECT_EQ(Shown(order_), ordered);
    // Three text columns: their widths.
    const std::vector<uint8_t>& layout = order_->columnLayout;
    ASSERT_EQ(layout.size(), 19u);
    // Widths are two bytes, high byte first, and those of neighbouring columns lie six bytes
    // apart: 1500 is 5 * 256 + 220.
    EXPECT_EQ(layout[5] << 8 | layout[6], 197);
    EXPECT_EQ(layout[11] << 8 | layout[12], 1500);
    DisposeListControl(&list_);
    ASSERT_TRUE(NewDefineFieldsList(&doc_, nullptr, 4, rect, &list_));
    // The rows of this list come from a separate call, while the two lists above already show
    // theirs once they are made.
    FillFieldRows(&doc_, list_);
    EXPECT_EQ(ListDisplayKind(list_), kListDefineFields);
    EXPECT_EQ(list_->barFlags, shell::kListVerticalBar | shell::kListHorizontalBar);
    EXPECT_EQ(Shown(list_), (std::vector<std::string>{"Total", "Name", "Age"}));
}

TEST_F(FieldListsTest, FieldRowsByDisplayKind) {
    const uint8_t missing[] = {2, 1, 99};
    // One component of two bytes, the field's number and then repetition 2. It is shown as "Age-2"
    // further down.
    const uint8_t repetition2[] = {3, 2, age_[2], 2};
    const struct {
        int16_t kind;
        const uint8_t* key;
        const char* shown;
    } cases[] = {
        {kListOwnFields, age_, "Age"},
        {kListOtherFields, name_, "::Name"},
        {kListDefineFields, missing, "<Field Missing>"},
    };
    slots::Slot fields = slottest::New();
    ASSERT_TRUE(SlotFindLevel(doc_.databaseFile, KeyPath{3, 5}.data(), fields));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The list is made by hand so that the kind alone decides how a key is drawn: the bare
        // name, the name after "::", or the missing text. The style, which says that rows hold
        // keys, is set before the data is attached, and the row is added before its cell is
        // filled.
        list_ = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
        list_->style = kStoredKeys;
        ASSERT_TRUE(AttachListData(list_, &doc_, fields, slots::kNoSlot, c.kind));
        AddListRows(list_, -1, 1);
        SetListCell(list_, 0, c.key);
        EXPECT_EQ(Shown(list_), std::vector<std::string>{c.shown});
        DisposeListControl(&list_);
    }
    SlotFreeId(fields);

    // Kind 9: the row's key leads to a qualified field reference.
    slots::Slot refs = slottest::New();
    SlotCreateLevel(doc_.databaseFile, KeyPath{252}.data(), refs);
    const uint8_t rowKey[] = {2, 1, 1};
    SlotPut(refs, rowKey, repetition2);
    list_ = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
    list_->style = kStoredKeys;
    ASSERT_TRUE(AttachListData(list_, &doc_, refs, slots::kNoSlot, 9));
    AddListRows(list_, -1, 1);
    // The cell holds just {2, 1, 1}. The text comes from looking that key up in refs, which gives
    // the reference to Age's second repetition.
    SetListCell(list_, 0, rowKey);
    EXPECT_EQ(Shown(list_), std::vector<std::string>{"Age-2"});
    DisposeListControl(&list_);
    SlotFreeId(refs);
}

TEST_F(FieldListsTest, IndexEntriesShowInTheFileFormats) {
    const struct {
        int16_t kind;
        uint8_t type;
        const char* value;
        const char* shown;
    } cases[] = {
        {5, kFieldNumber, "12.5", "12.5"},
        {6, kFieldDate, "3/4/1999", "3/4/99"},  // shown with the format's short year
        {7, kFieldTime, "10:15:00", "10:15:00"},
    };
    doc_.format = SystemFormat();
    doc_.format.fourDigitYears = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The row holds the index key as a level walk returns it: its
        // total length, then the one component.
        uint8_t text[256], word[256], key[256];
        fieldtest::PStr(c.value, text);
        Intl_StrToIndex(c.type, text, &doc_.format, word);
        // If the word has 3 bytes after its length byte, key[0] becomes 4 and the next four bytes
        // are the word with its own length.
        key[0] = uint8_t(word[0] + 1);
        std::memcpy(key + 1, word, word[0] + 1u);
        list_ = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
        list_->style = kStoredKeys;
        // The shown text is worked out from the key in the row, so nothing is stored in the
        // database file for these cases.
        ASSERT_TRUE(AttachListData(list_, &doc_, doc_.databaseFile, slots::kNoSlot, c.kind));
        EXPECT_EQ(ListDisplayKind(list_), c.kind);
        AddListRows(list_, -1, 1);
        SetListCell(list_, 0, key);
        EXPECT_EQ(Shown(list_), std::vector<std::string>{c.shown});
        DisposeListControl(&list_);
    }
}

}  // namespace
