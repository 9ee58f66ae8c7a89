// Record commands through the headless window: the new-request warning
// (10 requests or 5 criteria, once per visit to Find mode, never to a
// script), Delete Record asking in Browse mode and not in Find mode,
// Relookup on a field that no lookup uses, and the Omit flag of a request.
#include "app/commands/record_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/docwindow/record_commits.h"
#include "app/docwindow/tab_stops.h"
#include "app/records/record_creation.h"
#include "app/records/record_loops.h"
#include "app/records/related_sets.h"
#include "app/records/relationships.h"
#include "app/records/set_walks.h"
#include "app/scripts/script_state.h"
#include "window_support.h"

namespace {

using namespace windowtest;

class RecordCommandTest : public WindowTest {};

TEST_F(RecordCommandTest, RequestWarningOncePerVisitAndNeverToAScript) {
    AddNamed({"ash"});
    OpenWindow();
    EXPECT_TRUE(NewRequestWarning(d_));  // Browse mode: never
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    EXPECT_TRUE(NewRequestWarning(d_));  // one empty request
    // Five criteria in the current request.
    const uint8_t fields[] = {kName, kMatch, kNumber, 20, 21};
    Define(d_, 20, kFieldData, kFieldText);
    Define(d_, 21, kFieldData, kFieldText);
    for (const uint8_t f : fields) ASSERT_EQ(Store(d_->requestInstance, Ref(d_, f), "1"), 0);
    EndRecordEdit(d_->requestInstance);
    CurrentScript().running = 1;
    EXPECT_TRUE(NewRequestWarning(d_));
    CurrentScript().running = 0;
    responder.ExpectAlert(10002, 2);
    EXPECT_FALSE(NewRequestWarning(d_));
    responder.VerifyDone();
    EXPECT_TRUE(NewRequestWarning(d_));  // shown once in this visit
    // Back in Find mode with ten requests it asks again.
    ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    while (d_->requestCount < 10) ASSERT_EQ(CreateRecord(&d_->requestInstance, 0, 1), 0);
    responder.ExpectAlert(10002, 1);
    EXPECT_TRUE(NewRequestWarning(d_));
    responder.VerifyDone();
}

TEST_F(RecordCommandTest, DeleteAsksInBrowseButNotInFind) {
    AddNamed({"ash", "elm"});
    OpenWindow();
    ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 1));
    responder.ExpectAlert(1600, 2);
    DeleteRecordCommand(d_, 1, 0);
    EXPECT_EQ(CountRelatedRecords(d_->mainInstance), 2);
    responder.ExpectAlert(1600, 1);
    DeleteRecordCommand(d_, 1, 0);
    responder.VerifyDone();
    EXPECT_NE(responder.shown().back().text.find("ENTIRE record"), std::string::npos);
    EXPECT_EQ(CountRelatedRecords(d_->mainInstance), 1);
    EXPECT_EQ(NameOf(1), "<none>");
    // A find request goes without a question.
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    ASSERT_EQ(CreateRecord(&d_->requestInstance, 0, 1), 0);
    ASSERT_EQ(d_->requestCount, 2);
    DeleteRecordCommand(d_, 1, 0);
    EXPECT_EQ(d_->requestCount, 1);
}

TEST_F(RecordCommandTest, RelookupWithoutLookupsAndTheOmitFlag) {
    AddNamed({"ash"});
    OpenWindow();
    responder.ExpectAlert(1533, 1);
    RelookupCommand(d_, Ref(d_, kMatch), 1);
    responder.VerifyDone();
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    ToggleRequestOmit(d_, 1, 0);
    EXPECT_TRUE(HasRecordFlagEntry(d_->requestInstance));
    ToggleRequestOmit(d_, 0, 0);
    EXPECT_FALSE(HasRecordFlagEntry(d_->requestInstance));
}

TEST_F(RecordCommandTest, NewRecordEntersTheFirstTabStopOrEndsItsEdit) {
    AddNamed({"ash"});
    const int16_t name = PlaceField(kName);
    const int16_t number = PlaceField(kNumber);
    TabOrderOf({{number, 1}, {name, 1}});
    OpenWindow();
    NewRecordCommand(d_, 1, 0);
    EXPECT_TRUE(DocumentHoldsActiveField(d_));
    EXPECT_EQ(ActiveField().object, number);
    EXPECT_EQ(CountRelatedRecords(d_->mainInstance), 2);
    EXPECT_TRUE(RecordIsBeingEdited(d_->currentInstance));
    // Without a tab stop the new record's edit ends at once.
    ASSERT_TRUE(CommitRecord(1, 1, 1, nullptr));
    TabOrderOf({});
    NewRecordCommand(d_, 1, 0);
    EXPECT_FALSE(DocumentHoldsActiveField(d_));
    EXPECT_FALSE(RecordIsBeingEdited(d_->currentInstance));
    EXPECT_EQ(CountRelatedRecords(d_->mainInstance), 3);
}

TEST_F(RecordCommandTest, RevertKeepsATypedGlobalValue) {
    AddNamed({"ash"});
    const int16_t name = PlaceField(kName);
    const int16_t global = PlaceField(kGlobal);
    TabOrderOf({{name, 1}, {global, 1}});
    OpenWindow();
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 1, name, 1, 1, &extra), 0);
    ASSERT_TRUE(TypeIntoActiveField("elm"));
    ASSERT_EQ(EnterFieldAt(d_, 1, global, 1, 1, &extra), 0);
    ASSERT_TRUE(TypeIntoActiveField("kept"));
    RevertRecordCommand(d_, 0);
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kName)), "ash");
    EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kGlobal)), "kept");
}

TEST_F(RecordCommandTest, InsertFromLastRecordReadsThePreviousRecord) {
    AddNamed({"ash", "elm"});
    const int16_t name = PlaceField(kName);
    OpenWindow();
    int16_t extra = 0;
    ASSERT_EQ(GotoRecordAndField(d_, 1, 1, name, 1, &extra), 0);
    InsertFromLastRecord(0);  // no previous record: nothing
    EXPECT_FALSE(ActiveField().typed);
    ASSERT_TRUE(GotoRecordInDoc(d_, 2, 0));
    InsertFromLastRecord(0);
    EXPECT_EQ(ActiveFieldText(), "ash");
}

class PortalCommandTest : public RecordCommandTest {
  protected:
    // Two records related to each other (and themselves) by their match
    // value; a portal of the relationship with the related name in it.
    void SetUpPortal() {
        Relate(d_, 7, kMatch, kMatch, relations::kAllowCreation);
        AddRecord(d_, 1, {{kName, "ash"}, {kMatch, "g"}});
        AddRecord(d_, 2, {{kName, "elm"}, {kMatch, "g"}});
        SetRecordCounter(d_, 2);
        portal_ = PlacePortal(7, 5, kPortalAllowsDelete);
        related_ = PlaceField(kName, 7, portal_);
        TabOrderOf({{related_, 1}});
        OpenWindow();
        ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 1));
    }
    int16_t portal_ = -1, related_ = -1;
};

TEST_F(PortalCommandTest, DuplicateOfAWholePortalRowCopiesTheRelatedRecord) {
    SetUpPortal();
    int16_t extra = 0;
    ASSERT_TRUE(SelectPortalRow(d_, nullptr, 2, portal_, &extra));
    ASSERT_EQ(ActiveField().objectKind, kObjectPortalRow);
    NewRecordCommand(d_, 1, 1);
    EXPECT_EQ(NameOf(3), "elm");
    EXPECT_EQ(Stored(d_, 3, kMatch), "g");
    EXPECT_EQ(NameOf(1), "ash");
}

TEST_F(PortalCommandTest, DeleteInAPortalRowAsksOnce) {
    SetUpPortal();
    int16_t extra = 0;
    ASSERT_EQ(EnterFieldAt(d_, 2, related_, 1, 1, &extra), 0);
    responder.ExpectAlert(1601, 1);  // the related record, and no second question
    DeleteRecordCommand(d_, 1, 0);
    responder.VerifyDone();
    EXPECT_EQ(NameOf(2), "<none>");
    EXPECT_EQ(NameOf(1), "ash");
    // Cancel deletes nothing.
    ASSERT_EQ(EnterFieldAt(d_, 1, related_, 1, 1, &extra), 0);
    responder.ExpectAlert(1601, 3);
    DeleteRecordCommand(d_, 1, 0);
    EXPECT_EQ(NameOf(1), "ash");
}

}  // namespace
