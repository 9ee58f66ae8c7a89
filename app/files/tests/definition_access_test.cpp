// Definition access: refused to guests, waiting for a shared file's guests,
// and the access entries a new field starts with.
#include "app/files/definition_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/files/access_privileges.h"
#include "app/slots/work_slot.h"
#include "app/support/errors.h"
#include "app_fixture.h"
#include "engine/key_path.h"

namespace {

// Collects the codes passed to Record, which has no access to the fixture. It outlives each test,
// so SetUp empties it.
std::vector<int16_t> g_reported;
void Record(int16_t code) {
    g_reported.push_back(code);
}

// Opens a file as its own host does, with databaseFile and workingFile in the same slot, and
// records reported errors in place of the usual handling.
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
        // The hook is removed before the file is closed, so it does not stay installed for
        // whatever test runs next.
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
    // Guests are counted by occupied entries, not by position: one pointer at index 3 gives "1
    // guest(s)" in the alert.
    doc_.guestSlots[3] = &guest;
    // Both answers are queued before the call because Ask does not end the wait. The guest is
    // still there, so the same alert comes back, and only Cancel makes the call return false.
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
    // No alert is queued this time. With the last guest gone the pending confirmation succeeds
    // without a dialog, and access returns.
    AcquireDefinitionAccess(&doc_, true);
    EXPECT_TRUE(HasDefinitionAccess(&doc_));
    responder.VerifyDone();
    // Waiting and cancelling report no error code, unlike the refusal of a guest's file below,
    // which reports 903.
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
    // The original slot is put back before the guest view is freed, since TearDown closes whatever
    // workingFile names.
    doc_.workingFile = doc_.databaseFile;
    SlotFreeId(guestView);
}

TEST_F(DefinitionAccessTest, NewItemsGetAGroupListNamingEveryGroup) {
    const uint8_t name[] = {5, 'S', 't', 'a', 'f', 'f'};
    WorkSlot w, field;
    // The same call is made twice on this field, before and after the file has groups, so the
    // entries found later can only come from the second call.
    SlotCreateLevel(doc_.workingFile, KeyPath{3, 5, 9}.data(), field.slot);
    // No groups: the field stays unrestricted.
    CopyKeyedDefinitions(doc_.workingFile, field.slot);
    EXPECT_FALSE(SlotKeyExists(field.slot, KeyPath{14}.data()));
    SlotCreateLevel(doc_.workingFile, KeyPath{23, 14, 5}.data(), w.slot);
    SlotPut(w.slot, KeyPath{2}.data(), name);
    SlotPut(w.slot, KeyPath{4}.data(), name);
    CopyKeyedDefinitions(doc_.workingFile, field.slot);
    uint8_t value[4] = {};
    // Starts at 9 so that the 0 expected below has to be written by the read. An empty value is
    // what marks the group's access as unrestricted.
    uint16_t length = 9;
    for (const uint8_t group : {uint8_t(2), uint8_t(4)}) {
        EXPECT_TRUE(SlotGetSized(field.slot, KeyPath{14, group}.data(), value, &length));
        EXPECT_EQ(length, 0);  // accessible
    }
    // A level that has a group list keeps it.
    const uint8_t readOnly[] = {1, 2};
    // Field 10 already lists group 4 with a one-byte value. Copying must not add the missing group
    // 2, or a restriction someone had set would be widened.
    SlotCreateLevel(doc_.workingFile, KeyPath{3, 5, 10, 14}.data(), w.slot);
    SlotPut(w.slot, KeyPath{4}.data(), readOnly);
    SlotFindLevel(doc_.workingFile, KeyPath{3, 5, 10}.data(), field.slot);
    CopyKeyedDefinitions(doc_.workingFile, field.slot);
    EXPECT_FALSE(SlotKeyExists(field.slot, KeyPath{14, 2}.data()));
}

}  // namespace
