// Definition access: refused to guests, waiting for a shared file's guests,
// and the access entries a new field starts with.
#include "app/files/definition_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/support/errors.h"
#include "app_fixture.h"
#include "engine/key_path.h"

namespace {

std::vector<int16_t> g_reported;
void Record(int16_t code) {
    g_reported.push_back(code);
}

class DefinitionAccessTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        g_reported.clear();
        SetErrorReportHookForTest(Record);
        doc_.spec = Spec("Shared.QZ3");
        NewSlot(&doc_.workingFile);
        ASSERT_TRUE(CreateFileSlot(doc_.workingFile, &doc_.spec, &doc_.openInfo));
        doc_.databaseFile = doc_.workingFile;
    }
    void TearDown() override {
        SetErrorReportHookForTest(nullptr);
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    DocumentRecord doc_;
};

TEST_F(DefinitionAccessTest, GuestsOfTheFileAreWaitedFor) {
    EXPECT_TRUE(HasDefinitionAccess(&doc_));
    EXPECT_TRUE(ConfirmExclusiveDefinitionAccess(&doc_));
    HostParticipantRecord guest{};
    doc_.hosted = 1;
    doc_.guestSlots[3] = &guest;
    responder.ExpectAlert(530, 1);  // Ask: the guest is still there
    responder.ExpectAlert(530, 2);  // Cancel
    EXPECT_FALSE(ConfirmExclusiveDefinitionAccess(&doc_));
    responder.VerifyDone();
    EXPECT_EQ(responder.shown().front().text,
              "Waiting for 1 guest(s) to close \"Shared.QZ3\".  Click Ask to ask all the guest(s) "
              "to close this file.");

    AcquireDefinitionAccess(&doc_, false);  // given up: a confirmation is pending
    EXPECT_FALSE(HasDefinitionAccess(&doc_));
    responder.ExpectAlert(530, 2);
    AcquireDefinitionAccess(&doc_, true);
    EXPECT_FALSE(HasDefinitionAccess(&doc_));
    doc_.guestSlots[3] = nullptr;  // the guest closed the file
    AcquireDefinitionAccess(&doc_, true);
    EXPECT_TRUE(HasDefinitionAccess(&doc_));
    responder.VerifyDone();
    EXPECT_TRUE(g_reported.empty());

    slots::Slot guestView = slots::kNoSlot;  // a file opened as a guest
    NewSlot(&guestView);
    doc_.workingFile = guestView;
    EXPECT_FALSE(HasDefinitionAccess(&doc_));
    responder.ExpectAlert(1578, 1);
    EXPECT_FALSE(ConfirmExclusiveDefinitionAccess(&doc_));
    EXPECT_EQ(responder.shown().back().text,
              "This command cannot be used with a shared file.  To use this command, make sure "
              "that you are the only user of \"Shared.QZ3\".");
    EXPECT_EQ(g_reported, std::vector<int16_t>{903});
    doc_.workingFile = doc_.databaseFile;
    SlotFreeId(guestView);
}

TEST_F(DefinitionAccessTest, NewFieldsStartWithTheFirstSetsAccess) {
    const uint8_t entry[] = {1, 7};
    slots::Slot w = slots::kNoSlot, field = slots::kNoSlot;
    NewSlot(&w);
    NewSlot(&field);
    SlotCreateLevel(doc_.workingFile, KeyPath{23, 14, 5, 2}.data(), w);
    SlotPut(w, KeyPath{"first"}.data(), entry);
    SlotCreateLevel(doc_.workingFile, KeyPath{23, 14, 5, 4}.data(), w);
    SlotPut(w, KeyPath{"second"}.data(), entry);
    SlotCreateLevel(doc_.workingFile, KeyPath{3, 5, 9}.data(), field);
    CopyKeyedDefinitions(doc_.workingFile, field);
    uint8_t value[256];
    EXPECT_TRUE(SlotGet(field, KeyPath{14, "first"}.data(), value));
    EXPECT_FALSE(SlotGet(field, KeyPath{14, "second"}.data(), value));
    // A level that has access entries keeps them.
    SlotCreateLevel(doc_.workingFile, KeyPath{3, 5, 10, 14}.data(), w);
    SlotPut(w, KeyPath{"own"}.data(), entry);
    SlotFindLevel(doc_.workingFile, KeyPath{3, 5, 10}.data(), field);
    CopyKeyedDefinitions(doc_.workingFile, field);
    EXPECT_FALSE(SlotGet(field, KeyPath{14, "first"}.data(), value));
    SlotFreeId(field);
    SlotFreeId(w);
}

}  // namespace
