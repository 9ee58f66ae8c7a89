// Found-set commands through the headless window: Find Omitted (with all
// records shown, and twice over), Perform Find in an empty file and the
// answers to a find that matches nothing, Omit Multiple asking for more
// records than remain, and Delete All asking with the found set's text.
#include "app/commands/found_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/docwindow/record_commits.h"
#include "app/records/find_requests.h"
#include "app/records/related_sets.h"
#include "app/records/set_walks.h"
#include "app/scripts/script_state.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "window_support.h"

namespace {

using namespace windowtest;

class FoundSetTest : public WindowTest {
  protected:
    // The names of the window's set, in order.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        RelationInstance* main = d_->mainInstance;
        const Key current = Current(main);
        for (int32_t n = 1; GotoRelatedRecord(main, n); ++n)
            names.push_back(Read(main, Ref(d_, kName)));
        SetRelationMatch(main, current.data(), nullptr);
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(FoundSetTest, FindOmittedComplementsTheSet) {
    AddNamed({"ash", "elm", "fir", "oak"});
    OpenWindow();
    // Everything shown: nothing is omitted.
    FindOmittedCommand(d_);
    EXPECT_EQ(d_->foundCount, 0);
    EXPECT_EQ(Shown(), Names{});
    FindOmittedCommand(d_);
    EXPECT_EQ(Shown(), (Names{"ash", "elm", "fir", "oak"}));
    // Twice over gives the first set back.
    ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 2));
    OmitCommand(d_, 0);
    EXPECT_EQ(Shown(), (Names{"ash", "fir", "oak"}));
    FindOmittedCommand(d_);
    EXPECT_EQ(Shown(), Names{"elm"});
    EXPECT_EQ(d_->foundCount, 1);
    FindOmittedCommand(d_);
    EXPECT_EQ(Shown(), (Names{"ash", "fir", "oak"}));
    FindAllCommand(d_);
    EXPECT_EQ(d_->foundSubset, 0);
    EXPECT_EQ(Shown().size(), 4u);
}

TEST_F(FoundSetTest, PerformFindInAnEmptyFileGoesToBrowse) {
    OpenWindow();
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    PerformFindCommand(d_);
    EXPECT_EQ(d_->windowMode, kModeBrowse);
    EXPECT_EQ(d_->foundSubset, 0);
}

TEST_F(FoundSetTest, AnswersToAFindThatMatchesNothing) {
    AddNamed({"ash", "elm", "fir"});
    const int16_t name = PlaceField(kName);
    TabOrderOf({{name, 1}});
    OpenWindow();
    struct Case {
        const char* name;
        int16_t button;
        uint8_t mode;
        Names shown;
    };
    const Case cases[] = {
        {"Continue", kFindContinue, kModeBrowse, {}},
        {"Modify Find", kFindModify, kModeFind, {"ash", "elm", "fir"}},
        {"Cancel", kFindCancel, kModeBrowse, {"ash", "elm", "fir"}},
    };
    // Continue is offered only to a script.
    CurrentScript().running = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
        FindAllCommand(d_);
        ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 2));
        // The request typed into its field, as the user does.
        ASSERT_TRUE(SetWindowMode(d_, kModeFind));
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, name, 1, 1, &extra), 0);
        ASSERT_TRUE(TypeIntoActiveField("zzz"));
        responder.ExpectAlert(1585, c.button);
        PerformFindCommand(d_);
        responder.VerifyDone();
        EXPECT_EQ(d_->windowMode, c.mode);
        // Modify Find: the insertion point back in the request's field.
        EXPECT_EQ(DocumentHoldsActiveField(d_), c.mode == kModeFind);
        EXPECT_EQ(Shown(), c.shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(Read(d_->mainInstance, Ref(d_, kName)), "elm");
        }
        ResetScriptStateForTest();
        CurrentScript().running = 1;
    }
}

TEST_F(FoundSetTest, OmitMultipleNeverOmitsMoreThanRemain) {
    AddNamed({"ash", "elm", "fir", "oak", "yew"});
    OpenWindow();
    ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 3));
    responder.ExpectDialog(515, {{3, "5"}}, 1);
    responder.ExpectAlert(1525, 1);
    responder.ExpectDialog(515, {}, 1);
    OmitCommand(d_, 1);
    responder.VerifyDone();
    EXPECT_NE(responder.shown().back().text.find("only 3 records"), std::string::npos)
        << responder.shown().back().text;
    EXPECT_EQ(Shown(), (Names{"ash", "elm"}));
    // Cancel omits nothing.
    responder.ExpectDialog(515, {}, 2);
    OmitCommand(d_, 1);
    EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(FoundSetTest, DeleteAllAsksWithTheFoundSetText) {
    AddNamed({"ash", "elm", "fir", "oak"});
    OpenWindow();
    ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 1));
    OmitCommand(d_, 0);
    responder.ExpectAlert(18, 1);
    DeleteAllRecordsCommand(d_, 1);
    responder.VerifyDone();
    EXPECT_NE(responder.shown().back().text.find("the 3 records in the current found set"),
              std::string::npos)
        << responder.shown().back().text;
    FindAllCommand(d_);
    EXPECT_EQ(Shown(), Names{"ash"});
    // Without a found set it asks about all records; Cancel keeps them.
    responder.ExpectAlert(19, 2);
    DeleteAllRecordsCommand(d_, 1);
    EXPECT_EQ(Shown(), Names{"ash"});
    // A question nobody saw is no yes: nothing is deleted.
    FailNextDialogRecordForTest();
    DeleteAllRecordsCommand(d_, 1);
    EXPECT_EQ(Shown(), Names{"ash"});
}

}  // namespace
