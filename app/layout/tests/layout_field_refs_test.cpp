// Field references taken from the objects of a document's current layout:
// the repetitions an object shows, missing relationships and fields, and
// the copy of the object with its attribute record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/records/field_records.h"
#include "app/records/relationships.h"
#include "app/records/value_accessors.h"
#include "loopback_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kNone[] = {0};
const uint8_t kSingle[] = {2, 1, 4};
const uint8_t kTwice[] = {2, 1, 5};  // repeats twice
const uint8_t kAbsent[] = {2, 1, 9};
const uint8_t kRelation[] = {2, 1, 7};
const uint8_t kUnknown[] = {2, 1, 8};
const uint8_t kOwnKey[] = {2, 1, 'a'};

class LayoutFieldRefTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        doc_ = HostFile("L.QZ3");
        ASSERT_NE(doc_, nullptr);
        Define(kSingle, kFieldText, 1);
        Define(kTwice, kFieldNumber, 2);
        RelationshipRecord record;
        FillRelationRecord(&record, kSingle, kNone, kSingle, nullptr, 0, true);
        SetRelationshipEntry(doc_, kRelation, record);
        const uint8_t level[] = {2, 1, 'L'}, objects[] = {2, 1, 4};
        doc_->currentLayout = CreateLayoutLevel(doc_->workingFile, level, objects, false);
        ASSERT_GE(doc_->currentLayout, 0);
    }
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
    for (const Case& c : cases) {
        const int16_t index = Place(c.field, c.relation, c.shown);
        FieldRefRecord ref;
        LayoutObjectRecord object;
        EXPECT_EQ(ResolveLayoutFieldRef(doc_, index, c.repetition, &ref, &object), c.resolved)
            << c.name;
        EXPECT_EQ(ref.summary.fieldClass, c.fieldClass) << c.name;
        EXPECT_EQ(object.entry.state & 3, c.marks) << c.name;
        EXPECT_EQ(object.index, index) << c.name;
        EXPECT_EQ(ref.layoutObject, &object) << c.name;
        EXPECT_EQ(ref.repetition, c.repetition) << c.name;
        EXPECT_EQ(Bytes(ref.fieldKey.begin(), ref.fieldKey.begin() + 1 + c.field[0]),
                  Bytes(c.field, c.field + 1 + c.field[0]))
            << c.name;
    }
    int16_t count = 0;
    GetLayoutObjectList(doc_->currentLayout, &count);
    for (int16_t i = 0; i < count; ++i) {
        Handle list = GetLayoutObjectList(doc_->currentLayout, &count);
        EXPECT_EQ(LayoutObjectAt(list, i)->state, 0) << "the layout's own entries are not marked";
    }
}

TEST_F(LayoutFieldRefTest, IndexesOutsideTheLayoutAndNoLayout) {
    const int16_t index = Place(kSingle, kNone, 1);
    FieldRefRecord ref;
    LayoutObjectRecord object;
    EXPECT_FALSE(ResolveLayoutFieldRef(doc_, int16_t(index + 1), 1, &ref, &object));
    EXPECT_FALSE(ResolveLayoutFieldRef(doc_, -1, 1, &ref, &object));
    EXPECT_EQ(object.index, -1);
    EXPECT_EQ(ref.layoutObject, nullptr);
    const int16_t layout = doc_->currentLayout;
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
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = uint8_t(i);
    const slots::Slot attributes = LayoutAttributeSlot(doc_->currentLayout);
    ASSERT_NE(attributes, slots::kNoSlot);
    ASSERT_TRUE(SlotPutSized(attributes, kOwnKey, stored));

    FieldRefRecord ref;
    LayoutObjectRecord object;
    ASSERT_TRUE(ResolveLayoutFieldRef(doc_, 0, 1, &ref, &object));
    Bytes expected = stored;
    for (size_t at : {0, 2, 4, 8, 14, 16, 18, 28, 30, 36, 58, 104, 110, 138})
        std::swap(expected[at], expected[at + 1]);
    EXPECT_EQ(Bytes(object.attributes, object.attributes + kObjectAttributeRoom), expected);

    // The reference is stored with the entry and read back unchanged.
    SaveLayoutObjects(doc_->currentLayout);
    DisposeLayoutObjectList(doc_->currentLayout);
    const uint8_t level[] = {2, 1, 'L'}, objects[] = {2, 1, 4};
    doc_->currentLayout = CreateLayoutLevel(doc_->workingFile, level, objects, false);
    ASSERT_TRUE(ResolveLayoutFieldRef(doc_, 0, 1, &ref, &object));
    EXPECT_EQ(Bytes(ref.fieldKey.begin(), ref.fieldKey.begin() + 3), Bytes(kSingle, kSingle + 3));
    EXPECT_EQ(Bytes(object.attributes, object.attributes + kObjectAttributeRoom), expected);

    // A text object that stored only its header keeps its formats' bytes.
    e.kind = 1;
    stored.resize(18);
    ASSERT_TRUE(SlotPutSized(LayoutAttributeSlot(doc_->currentLayout), kOwnKey, stored));
    uint8_t header[kObjectAttributeRoom];
    ReadObjectAttributes(doc_->currentLayout, e, header);
    EXPECT_EQ(Bytes(header, header + 18), Bytes(expected.begin(), expected.begin() + 18));
    EXPECT_EQ(header[18], 0);
}

}  // namespace
