// The current layout around a change of field definitions: loaded again,
// its field objects' cached types refreshed, written back, and its edit lock.
#include "app/layout/layout_editing.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/files/documents.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_records.h"
#include "app/support/errors.h"
#include "app_fixture.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"

namespace {

std::vector<int16_t> g_reported;
void Record(int16_t code) {
    g_reported.push_back(code);
}

class LayoutEditingTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        g_reported.clear();
        SetErrorReportHookForTest(Record);
        doc_.spec = Spec("E.QZ3");
        NewSlot(&doc_.workingFile);
        ASSERT_TRUE(CreateFileSlot(doc_.workingFile, &doc_.spec, &doc_.openInfo));
        doc_.databaseFile = doc_.scratchFile = doc_.perUserFile = doc_.writableFile =
            doc_.workingFile;
    }
    void TearDown() override {
        if (doc_.currentLayout >= 0) DisposeLayoutObjectList(doc_.currentLayout);
        SetErrorReportHookForTest(nullptr);
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    LayoutObjectEntry Loaded(int16_t i) {
        int16_t count = 0;
        Handle list = GetLayoutObjectList(doc_.currentLayout, &count);
        EXPECT_GT(count, i);
        return *LayoutObjectAt(list, i);
    }
    DocumentRecord doc_;
};

TEST_F(LayoutEditingTest, FieldObjectsFollowTheirDefinitions) {
    const uint8_t layout[] = {1, 1}, field[] = {2, 1, 7}, none[] = {0};
    FieldDefSummary s{kFieldData, kFieldText, 0, 0, 0, 1, 0, 0, 1};
    FD_PutFieldDefinition(SlotEntry(doc_.workingFile).handle, field, &s);
    LoadCurrentLayout(&doc_, layout);
    ASSERT_GE(doc_.currentLayout, 0);
    LayoutObjectEntry object{}, text{};
    SetFieldObjectKeys(&object, field, none);
    text.kind = 1;
    ASSERT_TRUE(AddLayoutObject(doc_.currentLayout, object));
    ASSERT_TRUE(AddLayoutObject(doc_.currentLayout, text));
    SaveCurrentLayout(&doc_, 0);

    s.type = kFieldNumber;
    FD_PutFieldDefinition(SlotEntry(doc_.workingFile).handle, field, &s);
    LoadCurrentLayout(&doc_, layout);
    EXPECT_TRUE(LockLayoutForEditing(&doc_));
    RefreshLayoutObjects(&doc_, 0, field);
    SaveCurrentLayout(&doc_, 0);
    LoadCurrentLayout(&doc_, layout);
    EXPECT_EQ(Loaded(0).kindBytes[2], kFieldData);
    EXPECT_EQ(Loaded(0).kindBytes[3], kFieldNumber);
    EXPECT_EQ(Loaded(1).kindBytes[3], 0);  // not a field
    RefreshLayoutAccess(&doc_, 0);
    EXPECT_EQ(doc_.layoutNoAccess, 0);
    EXPECT_TRUE(g_reported.empty());

    doc_.readOnly = 1;
    responder.ExpectAlert(9999, 1);  // the password or the file does not allow it
    EXPECT_FALSE(LockLayoutForEditing(&doc_));
    EXPECT_EQ(g_reported, std::vector<int16_t>{3400});
}

// The body's place and the layout's width, which the record display and
// its scroll ranges measure by, come with the layout's objects.
TEST_F(LayoutEditingTest, TheLayoutsMeasuresFollowItsObjects) {
    const uint8_t layout[] = {1, 1}, field[] = {2, 1, 7}, none[] = {0};
    LoadCurrentLayout(&doc_, layout);
    ASSERT_GE(doc_.currentLayout, 0);
    EXPECT_EQ(doc_.layoutWidth, 0);
    LayoutObjectEntry object{};
    SetFieldObjectKeys(&object, field, none);
    object.bounds = Rect{10, 30, 60, 44};
    ASSERT_TRUE(AddLayoutObject(doc_.currentLayout, object));
    SaveCurrentLayout(&doc_, 0);
    LoadCurrentLayout(&doc_, layout);
    EXPECT_EQ(doc_.layoutWidth, 60);
    EXPECT_EQ(doc_.bodyPart, FindPartOfKind(&doc_, kPartBody));
}

TEST_F(LayoutEditingTest, ALongLayoutKeyStaysInItsBuffers) {
    // 60 key bytes: the layout's level path passes 64 bytes, the remembered
    // name keeps what its 32-byte room holds, its length byte told so.
    std::array<uint8_t, 61> layout{60};
    layout.back() = 'L';
    LoadCurrentLayout(&doc_, layout.data());
    EXPECT_GE(doc_.currentLayout, 0);
    EXPECT_EQ(doc_.layoutName[0], doc_.layoutName.size() - 1);
    EXPECT_TRUE(LockLayoutForEditing(&doc_));
}

}  // namespace
