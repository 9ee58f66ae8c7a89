// What a running script's steps bring along: their find requests and the
// script's sort order.
#include "app/scripts/script_state.h"

#include <gtest/gtest.h>

#include "window_support.h"

namespace {

using namespace windowtest;
using ScriptStateTest = WindowTest;

// Both tests write keys straight into the document's slots, point the shared script state at them
// and check what the script functions carry over. The script's keys must match the stored paths
// exactly, length byte included, for anything to be found.
TEST_F(ScriptStateTest, StepRequestsReplaceTheWindowsOnlyWhileAScriptRuns) {
    AddNamed({"A"});
    OpenWindow();
    const Key step = Join({FieldKey(17), FieldKey(9)});
    for (uint32_t r : {1u, 2u})
        SlotPut(d_->perUserFile,
                Join({step, FieldKey(6), FieldKey(5), RecordKey(r), FieldKey(kName)}).data(),
                Key{1, 'x'}.data());
    ScriptState& script = CurrentScript();
    std::copy(step.begin(), step.end(), script.stepLevel.begin());
    LoadStepFindRequests(d_);
    EXPECT_EQ(d_->requestCount, 0);  // no script runs
    script.running = 1;
    // The same call as before, with only running changed, now finds both stored requests.
    LoadStepFindRequests(d_);
    EXPECT_EQ(d_->requestCount, 2);
    EXPECT_EQ(d_->requestsHaveCriteria, 1);
    HaltScript();
    EXPECT_EQ(script.running, 0);
}

TEST_F(ScriptStateTest, TheScriptsSortOrderReplacesTheDocumentsOrNone) {
    // Each segment starts with its length: 2, 1, 10 is the two bytes 1 and 10.
    const Key order{2, 1, 10}, entry{2, 1, 1};
    const Key stored = Join({FieldKey(17), FieldKey(5), FieldKey(3), order, entry});
    SlotPutKey(d_->perUserFile, stored.data());
    ScriptState& script = CurrentScript();
    script.running = 1;
    const Key key = FieldKey(3);
    std::copy(key.begin(), key.end(), script.scriptKey.begin());
    RestoreScriptSortOrder(d_);
    EXPECT_TRUE(SlotKeyExists(d_->writableFile, Join({order, entry}).data()));
    const Key other = FieldKey(4);
    std::copy(other.begin(), other.end(), script.scriptKey.begin());
    // Script 4 has no stored order, so the one just brought in for script 3 must be removed, not
    // kept.
    RestoreScriptSortOrder(d_);
    EXPECT_FALSE(SlotKeyExists(d_->writableFile, Join({order, entry}).data()));
}

}  // namespace
