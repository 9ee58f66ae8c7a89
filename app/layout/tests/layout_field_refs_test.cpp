// Field references taken from the objects of a document's current layout:
// the repetitions an object shows, missing relationships and fields, and
// the copy of the object with its attribute record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "app/layout/drawer_state.h"
#include "app/layout/field_object_prep.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/records/field_records.h"
#include "app/records/relationships.h"
#include "app/records/value_accessors.h"
#include "app/support/toolbox_context.h"
#include "loopback_support.h"
#include "test_port.h"
#include "toolbox/ports.h"
#include "value_list_support.h"
#include "win/gdi_device_contexts.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keys start with the count of the bytes that follow. SetUp defines kSingle and kTwice as fields
// and kRelation as a relationship; kAbsent and kUnknown are never stored, so looking them up must
// fail.
const uint8_t kNone[] = {0};
const uint8_t kSingle[] = {2, 1, 4};
const uint8_t kTwice[] = {2, 1, 5};  // repeats twice
const uint8_t kAbsent[] = {2, 1, 9};
const uint8_t kRelation[] = {2, 1, 7};
const uint8_t kUnknown[] = {2, 1, 8};
// The key shared by the objects that have an attribute record. Several objects with this key read
// the same stored record.
const uint8_t kOwnKey[] = {2, 1, 'a'};

class LayoutFieldRefTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        doc_ = HostFile("L.QZ3");
        ASSERT_NE(doc_, nullptr);
        Define(kSingle, kFieldText, 1);
        Define(kTwice, kFieldNumber, 2);
        // The relationship is stored after the fields, and kSingle serves as the key on both of
        // its sides.
        RelationshipRecord record;
        FillRelationRecord(&record, kSingle, kNone, kSingle, nullptr, 0, true);
        SetRelationshipEntry(doc_, kRelation, record);
        const uint8_t level[] = {2, 1, 'L'}, objects[] = {2, 1, 4};
        doc_->currentLayout = CreateLayoutLevel(doc_->workingFile, level, objects, false);
        ASSERT_GE(doc_->currentLayout, 0);
    }
    // The option bit for repeating goes with a count above 1: kSingle is stored with 1 and no bit,
    // kTwice with 2 and the bit.
    void Define(const uint8_t* key, uint8_t type, uint16_t repetitions) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.access = 1;
        if (repetitions > 1) s.options1 = 0x0200;  // repeating
        s.repetitions = repetitions;
        FD_PutFieldDefinition(SlotEntry(doc_->writableFile).handle, key, &s);
    }
    // A field object showing the field through the relationship.
    int16_t Place(const uint8_t* field, const uint8_t* relation, int16_t shown) {
        // Adds the object and returns its index, which is the count read just before adding: the
        // first object of an empty layout gets 0. The number shown may be negative for repetitions
        // side by side, so -2 is kept as 0xFFFE in the unsigned word.
        LayoutObjectEntry e{};
        e.kind = 0;
        e.kindWord1 = uint16_t(shown);
        SetFieldObjectKeys(&e, field, relation);
        int16_t count = 0;
        GetLayoutObjectList(doc_->currentLayout, &count);
        EXPECT_TRUE(AddLayoutObject(doc_->currentLayout, e));
        return count;
    }

    DocumentRecord* doc_ = nullptr;
};

TEST_F(LayoutFieldRefTest, ResolvesWhenTheObjectShowsTheRepetition) {
    // A field that exists but does not show the wanted repetition is unresolved and yet has its
    // class filled in, with no mark. With a missing field or relationship the class stays
    // kFieldNone and a mark tells which of the two was absent.
    struct Case {
        const char* name;
        const uint8_t* field;
        const uint8_t* relation;
        int16_t shown;
        int16_t repetition;
        bool resolved;
        uint8_t fieldClass;
        uint8_t marks;
    };
    const Case cases[] = {
        {"single field, shown once", kSingle, kNone, 1, 1, true, kFieldData, 0},
        {"second repetition shown", kTwice, kNone, 2, 2, true, kFieldData, 0},
        {"side by side", kTwice, kNone, -2, 2, true, kFieldData, 0},
        {"repetition the object does not show", kTwice, kNone, 1, 2, false, kFieldData, 0},
        {"repetition the field does not have", kTwice, kNone, 3, 3, false, kFieldData, 0},
        {"through a relationship", kSingle, kRelation, 1, 1, true, kFieldData, 0},
        {"missing field", kAbsent, kNone, 1, 1, false, kFieldNone, kObjectFieldMissing},
        {"missing related field", kAbsent, kRelation, 1, 1, false, kFieldNone, kObjectFieldMissing},
        {"unknown relationship", kSingle, kUnknown, 1, 1, false, kFieldNone,
         kObjectRelationMissing},
    };
    // The objects pile up in one layout, so the nine cases get the indexes 0 to 8. That also
    // checks that the index asked for, and not just the first entry, is the one resolved.
    for (const Case& c : cases) {
        const int16_t index = Place(c.field, c.relation, c.shown);
        FieldRefRecord ref;
        LayoutObjectRecord object;
        EXPECT_EQ(ResolveLayoutFieldRef(doc_, index, c.repetition, &ref, &object), c.resolved)
            << c.name;
        EXPECT_EQ(ref.summary.fieldClass, c.fieldClass) << c.name;
        // The low two bits of the state hold the two marks for a missing field and a missing
        // relationship.
        EXPECT_EQ(object.entry.state & 3, c.marks) << c.name;
        EXPECT_EQ(object.index, index) << c.name;
        EXPECT_EQ(ref.layoutObject, &object) << c.name;
        EXPECT_EQ(ref.repetition, c.repetition) << c.name;
        // Compares the length byte and the bytes it counts, three in all for these keys. The key
        // is filled in even where the field was not found, so a caller can still tell which one
        // was meant.
        EXPECT_EQ(Bytes(ref.fieldKey.begin(), ref.fieldKey.begin() + 1 + c.field[0]),
                  Bytes(c.field, c.field + 1 + c.field[0]))
            << c.name;
    }
    int16_t count = 0;
    GetLayoutObjectList(doc_->currentLayout, &count);
    for (int16_t i = 0; i < count; ++i) {
        // The list is fetched anew from the layout, because the marks checked above sit on the
        // copy in the object record.
        Handle list = GetLayoutObjectList(doc_->currentLayout, &count);
        EXPECT_EQ(LayoutObjectAt(list, i)->state, 0) << "the layout's own entries are not marked";
    }
}

TEST_F(LayoutFieldRefTest, IndexesOutsideTheLayoutAndNoLayout) {
    const int16_t index = Place(kSingle, kNone, 1);
    FieldRefRecord ref;
    LayoutObjectRecord object;
    // One past the last index and -1 are both refused. The record is then left with index -1 and
    // the reference with no object, so no result of an earlier call can be mistaken for this
    // one's.
    EXPECT_FALSE(ResolveLayoutFieldRef(doc_, int16_t(index + 1), 1, &ref, &object));
    EXPECT_FALSE(ResolveLayoutFieldRef(doc_, -1, 1, &ref, &object));
    EXPECT_EQ(object.index, -1);
    EXPECT_EQ(ref.layoutObject, nullptr);
    const int16_t layout = doc_->currentLayout;
    // A current layout of -1 means that none is loaded. The same index resolves again once the
    // layout is back, so the failure came from the missing layout alone.
    doc_->currentLayout = -1;
    EXPECT_FALSE(ResolveLayoutFieldRef(doc_, index, 1, &ref, &object));
    doc_->currentLayout = layout;
    EXPECT_TRUE(ResolveLayoutFieldRef(doc_, index, 1, &ref, &object));
}

// The attribute record comes in memory order: the header's and formats'
// words and the field's further setting turned, other bytes as stored.
TEST_F(LayoutFieldRefTest, TheCopyCarriesTheAttributeRecord) {
    LayoutObjectEntry e{};
    e.kind = 0;
    e.kindWord1 = 1;
    std::memcpy(e.ownKey, kOwnKey, sizeof kOwnKey);
    SetFieldObjectKeys(&e, kSingle, kNone);
    ASSERT_TRUE(AddLayoutObject(doc_->currentLayout, e));
    Bytes stored(kObjectAttributeRoom);
    // Byte i holds the value i, wrapping after 255, so neighbouring bytes differ and each swapped
    // pair shows up in the comparison.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = uint8_t(i);
    const slots::Slot attributes = LayoutAttributeSlot(doc_->currentLayout);
    ASSERT_NE(attributes, slots::kNoSlot);
    ASSERT_TRUE(SlotPutSized(attributes, kOwnKey, stored));

    FieldRefRecord ref;
    LayoutObjectRecord object;
    ASSERT_TRUE(ResolveLayoutFieldRef(doc_, 0, 1, &ref, &object));
    Bytes expected = stored;
    // Each number is the offset of a two-byte word. The word at 2 is stored as 2, 3 and expected
    // in memory as 3, 2, while offsets not listed keep their order.
    for (size_t at : {0, 2, 4, 8, 14, 16, 18, 28, 30, 36, 58, 104, 110, 138})
        std::swap(expected[at], expected[at + 1]);
    EXPECT_EQ(Bytes(object.attributes, object.attributes + kObjectAttributeRoom), expected);

    // The reference is stored with the entry and read back unchanged.
    SaveLayoutObjects(doc_->currentLayout);
    DisposeLayoutObjectList(doc_->currentLayout);
    const uint8_t level[] = {2, 1, 'L'}, objects[] = {2, 1, 4};
    // Loading again replaces the disposed list, so the entry, its own key and its field key now
    // come from the file and not from memory.
    doc_->currentLayout = CreateLayoutLevel(doc_->workingFile, level, objects, false);
    ASSERT_TRUE(ResolveLayoutFieldRef(doc_, 0, 1, &ref, &object));
    EXPECT_EQ(Bytes(ref.fieldKey.begin(), ref.fieldKey.begin() + 3), Bytes(kSingle, kSingle + 3));
    EXPECT_EQ(Bytes(object.attributes, object.attributes + kObjectAttributeRoom), expected);

    // A text object that stored only its header keeps its formats' bytes.
    e.kind = 1;
    // Eighteen bytes take in the turned words at 0 to 16 and stop just before the one at 18. The
    // start of expected therefore still serves for the comparison, and the byte after the stored
    // part has to read as zero.
    stored.resize(18);
    ASSERT_TRUE(SlotPutSized(LayoutAttributeSlot(doc_->currentLayout), kOwnKey, stored));
    uint8_t header[kObjectAttributeRoom];
    ReadObjectAttributes(doc_->currentLayout, e, header);
    EXPECT_EQ(Bytes(header, header + 18), Bytes(expected.begin(), expected.begin() + 18));
    EXPECT_EQ(header[18], 0);

    // A stored entry whose key claims more bytes than it holds names no
    // record: nothing past the entry is read, and writing gives it a key.
    LayoutObjectEntry bad{};
    bad.kind = 1;
    const size_t keyAt = offsetof(LayoutObjectEntry, ownKey);
    std::memset(reinterpret_cast<uint8_t*>(&bad) + keyAt, 1, sizeof bad - keyAt);
    bad.ownKey[0] = 200;
    bad.kindWord1 = 0;
    // The buffer is filled with another value first, so a zero in it can only have been put there
    // by the read.
    std::memset(header, 0xEE, sizeof header);
    ReadObjectAttributes(doc_->currentLayout, bad, header);
    EXPECT_EQ(header[0], 0);
    // Here stored is handed over in memory order. Writing turns the words and reading turns them
    // back, so the result is compared with stored itself and not with expected.
    WriteObjectAttributes(doc_->currentLayout, &bad, stored.data());
    ASSERT_TRUE(HasOwnKey(bad));
    ReadObjectAttributes(doc_->currentLayout, bad, header);
    EXPECT_EQ(Bytes(header, header + 18), Bytes(stored.begin(), stored.begin() + 18));
}

// A field object made ready to draw: the attribute record (read or the
// caller's), the port's text style from it, the value list of the styles
// that show one, and the record of a portal row.
TEST_F(LayoutFieldRefTest, PreparedForDrawing) {
    TestPort drawing;
    GrafPort& port = *drawing.port();
    const auto list = valuelisttest::SaveCustomValueList(doc_, "Red\rGreen\r");

    // The stored record: size 14, bold, the value list's key at 160.
    Bytes stored(kObjectAttributeRoom);
    // Words are stored high byte first, so byte 3 is the low half of the size word at 2 and gives
    // 14. Byte 4 is the high half of the style word; in memory it comes second, which is why the
    // face is set at kObjectFaceAt + 1 further down.
    stored[3] = 14;
    stored[4] = 0x01;
    std::copy_n(list.begin(), 1 + list[0], stored.begin() + kObjectValueListAt);
    ASSERT_TRUE(SlotPutSized(LayoutAttributeSlot(doc_->currentLayout), kOwnKey, stored));
    LayoutObjectEntry portal{};
    // The portal is the first object added, so it has index 0. Fields placed in it pass 0 as their
    // last argument, and fields outside pass -1.
    SetPortal(&portal, kRelation, 3, 0);
    ASSERT_TRUE(AddLayoutObject(doc_->currentLayout, portal));
    // Adds a field object for kSingle and returns its index. Since each one carries kOwnKey, they
    // share the record stored above and with it the value list's key; what varies is the style,
    // the options, the relationship and the portal.
    const auto place = [&](const uint8_t* relation, uint8_t style, uint16_t options, int16_t in) {
        LayoutObjectEntry e{};
        e.kindWord1 = 1;
        e.kindWord2 = options;
        e.kindBytes[1] = style;
        e.value20 = in;
        std::memcpy(e.ownKey, kOwnKey, sizeof kOwnKey);
        SetFieldObjectKeys(&e, kSingle, relation);
        int16_t count = 0;
        GetLayoutObjectList(doc_->currentLayout, &count);
        EXPECT_TRUE(AddLayoutObject(doc_->currentLayout, e));
        return count;
    };

    FieldRefRecord ref;
    LayoutObjectRecord object;
    FieldObjectContext context;
    const int16_t plain = place(kNone, 0, 0, -1);
    ASSERT_TRUE(PrepareFieldObject(doc_, plain, 1, true, &ref, &object, &context));
    EXPECT_EQ(object.attributes[kObjectSizeAt], 14);
    EXPECT_EQ(port.txSize, 14);
    EXPECT_EQ(port.txFace, 1) << "bold, the style word's high byte";
    EXPECT_EQ(port.txFont, 1) << "a file without a font table";
    EXPECT_EQ(context.valueList, nullptr) << "a standard field shows no list";
    // Without reading, the caller's record stands.
    object.attributes[kObjectSizeAt] = 20;
    object.attributes[kObjectFaceAt + 1] = 0x02;
    ASSERT_TRUE(PrepareFieldObject(doc_, plain, 1, false, &ref, &object, &context));
    EXPECT_EQ(port.txSize, 20);
    EXPECT_EQ(port.txFace, 2);
    EXPECT_FALSE(PrepareFieldObject(doc_, 99, 1, true, &ref, &object, &context));

    struct ListCase {
        uint8_t style;
        uint16_t options;
        bool opened;
    };
    // The shared record names the list for styles 5 and 6 too, so it is the style that decides
    // whether it is opened. In neither case is an error set.
    for (const ListCase& c : {ListCase{1, kFieldOffersOther, true},
                              {2, kFieldOffersEdit, true},
                              {3, 0, true},
                              {4, 0, true},
                              {5, 0, false},
                              {6, 0, false}}) {
        SCOPED_TRACE(c.style);
        const int16_t index = place(kNone, c.style, c.options, -1);
        ASSERT_TRUE(PrepareFieldObject(doc_, index, 1, true, &ref, &object, &context));
        ASSERT_EQ(context.valueList != nullptr, c.opened);
        EXPECT_EQ(context.valueListError, 0);
        if (!context.valueList) continue;
        EXPECT_EQ(context.valueList->otherEnabled, (c.options & kFieldOffersOther) != 0);
        EXPECT_EQ(context.valueList->editEnabled, (c.options & kFieldOffersEdit) != 0);
        // The caller owns an opened list and has to close it before the context is used for the
        // next object.
        CloseValueList(context.valueList);
    }
    // A list that is gone: its error, nothing open.
    object.attributes[kObjectValueListAt + 2] ^= 0x7F;
    ASSERT_TRUE(
        PrepareFieldObject(doc_, place(kNone, 3, 0, -1), 1, false, &ref, &object, &context));
    EXPECT_EQ(context.valueList, nullptr);
    EXPECT_EQ(context.valueListError, kValueListMissing);

    // Portal rows: a field through the portal's relationship shows the row.
    auto* record = reinterpret_cast<RelationInstance*>(&port);
    auto* row = reinterpret_cast<RelationInstance*>(&object);
    DrawerState& drawer = Drawer();
    drawer.record = record;
    drawer.portalRow = row;
    drawer.portalRowNumber = 2;
    // Both fields lie in the portal at index 0. They differ in the relationship, which is what
    // makes one use the row's record and the other the main record.
    const int16_t related = place(kRelation, 0, 0, 0), own = place(kNone, 0, 0, 0);
    ASSERT_TRUE(PrepareFieldObject(doc_, related, 1, true, &ref, &object, &context));
    EXPECT_EQ(context.record, row);
    ASSERT_TRUE(PrepareFieldObject(doc_, own, 1, true, &ref, &object, &context));
    EXPECT_EQ(context.record, record) << "a field of the layout's own file in the portal";
    drawer.portalRow = nullptr;  // a row without a record
    // The row number is still 2, so the object counts as part of a row, but that row has no
    // record. The main record must not be used in its place, and the last byte of the field key is
    // cleared to 0.
    PrepareFieldObject(doc_, related, 1, true, &ref, &object, &context);
    EXPECT_EQ(context.record, nullptr);
    EXPECT_EQ(Bytes(ref.fieldKey.begin(), ref.fieldKey.begin() + 3), (Bytes{2, 1, 0}));
    // Row number 0 means that no portal row is being drawn. The same related field then takes the
    // main record, although portalRow is still null.
    drawer.portalRowNumber = 0;  // outside portal rows
    ASSERT_TRUE(PrepareFieldObject(doc_, related, 1, true, &ref, &object, &context));
    EXPECT_EQ(context.record, record);

    // The drawer state outlives the test and holds the address of this test's port, so it is reset
    // before that goes out of scope.
    ResetDrawerStateForTest();
}

}  // namespace
