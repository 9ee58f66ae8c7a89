// Record commands through the headless window: the new-request warning
// (10 requests or 5 criteria, once per visit to Find mode, never to a
// script), Delete Record asking in Browse mode and not in Find mode,
// Relookup on a field that no lookup uses, and the Omit flag of a request.
#include "app/records/record_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "../../docwindow/tests/window_support.h"
#include "app/records/record_creation.h"
#include "app/records/record_loops.h"
#include "app/records/related_sets.h"
#include "app/records/set_walks.h"
#include "app/scripts/script_state.h"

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

}  // namespace
