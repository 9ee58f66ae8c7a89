// Status, GetSummary and External evaluated in formulas: the facts each
// status code reads, the summary of the found set and of a sort group, and
// plug-in functions called by name.
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/exchange/plugin_table.h"
#include "app/scripts/script_state.h"
#include "app/slots/catalog_ids.h"
#include "evaluator_test_support.h"
#include "plat/control.h"
#include "summary_test_support.h"
#include "win/input.h"

namespace {

using evaltest::FormulaCase;
using evaltest::Key;
using evaltest::RecordKey;
namespace fo = field_options;

// These tests write the program's state directly (window mode, keys, running script, entered
// field, sort order, plug-ins), then evaluate formulas that read it. Most formulas are given as
// text, and code bytes are run where the text could not express the case. Much of this state is
// shared by the whole program and not held by the fixture, so a test puts back what it changed
// before it ends, and the plug-ins are dropped at tear-down.
class StateFunctionsTest : public evaltest::EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        Record(1);
    }
    // A number summary of the kind over the field.
    Key SummaryField(const std::string& name, uint8_t kind, const Key& over) {
        const Key key = Field(name, kFieldNumber, kFieldSummary);
        FieldDefSummary s{};
        // The definition is read first so that its other parts go back unchanged when the type is
        // set.
        FD_GetFieldDefinition(SlotEntry(d_->databaseFile).handle, key.data(), &s);
        s.type = kFieldNumber;
        FD_PutFieldDefinition(SlotEntry(d_->databaseFile).handle, key.data(), &s);
        summarytest::PutSummary(d_, key, kind, false, over);
        return key;
    }
    void TearDown() override {
        ForgetPlugins();
        EvaluatorTest::TearDown();
    }
};

TEST_F(StateFunctionsTest, StatusCodesReadWhereTheirFactsAreKept) {
    // No script runs and no field is entered yet, so the codes about them answer 0 or empty. The
    // date and the file size vary from run to run, so they are compared inside the formula, where
    // 1 means true.
    Check({
        {"Status(CurrentPlatform)", "2"},
        {"Status(CurrentError)", "0"},
        {"Status(CurrentMessageChoice)", "0"},
        {"Status(CurrentFieldName)" + std::string(evaltest::kShown), ""},
        {"Status(CurrentRepetitionNumber)", "0"},
        {"Status(CurrentPortalRow)", "0"},
        {"Status(CurrentScriptName)" + std::string(evaltest::kShown), ""},
        {"Status(CurrentPageNumber)", "0"},
        {"Status(CurrentSystemVersion)", "4.0"},
        {"Status(CurrentUserCount)", "1"},
        {"Status(CurrentMultiUserStatus)", "0"},
        {"Status(CurrentNetworkChoice)" + std::string(evaltest::kShown), ""},
        {"Status(CurrentModifierKeys)", "0"},
        {"Status(CurrentRecordID)", "1"},
        {"Status(CurrentDate) = Today", "1"},
        {"Status(CurrentFileSize) > 0", "1"},
    });
    // Layout and Preview both answer 2.
    for (const auto& [mode, answer] :
         {std::pair{kModeFind, "1"}, {kModeLayout, "2"}, {kModePreview, "2"}}) {
        d_->windowMode = mode;
        EXPECT_EQ(Eval("Status(CurrentMode)"), answer) << int(mode);
    }
    d_->windowMode = kModeBrowse;
    // Keys held together answer as one number: 5 for these two, against 0 in the table above.
    plat::SetKeyDown(VK_SHIFT, true);
    plat::SetKeyDown(VK_CONTROL, true);
    EXPECT_EQ(Eval("Status(CurrentModifierKeys)"), "5");
    // The keys stay down until released here, and later evaluations would see them.
    plat::SetKeyDown(VK_SHIFT, false);
    plat::SetKeyDown(VK_CONTROL, false);
    plat::SetWindowsKind(plat::WindowsKind::Win32s);  // Windows 3.10 beneath
    EXPECT_EQ(Eval("Status(CurrentSystemVersion)"), "3.10");
    plat::SetWindowsKind(plat::WindowsKind::NT4);
    // A code no name gives: 0.
    EXPECT_EQ(Run({kOpStatusFlag, 99, kOpStatus}), "0");
}

TEST_F(StateFunctionsTest, StatusReadsTheRunningScriptAndTheFieldBeingEntered) {
    // This is a reference, so the assignments change the very state that Status reads.
    ScriptState& script = CurrentScript();
    script.running = 1;
    script.lastError = 401;
    script.messageChoice = 2;
    script.document = d_;
    const Key scriptKey = recordsettest::FieldKey(3);
    std::copy(scriptKey.begin(), scriptKey.end(), script.scriptKey.begin());
    // The script state holds only the script's key. The name is stored in the file, under the path
    // built from that key, and has to be put there for Status to find it.
    const Key name = recordsettest::Join({Key{2, 1, catalog::top::kScripts}, Key{2, 1, 5},
                                          scriptKey, Key{2, 1, catalog::script::kName}});
    // The stored name begins with its length, 6 for the letters of Report.
    const uint8_t scriptName[] = {6, 'R', 'e', 'p', 'o', 'r', 't'};
    SlotPut(d_->workingFile, name.data(), scriptName);
    Check({{"Status(CurrentError)", "401"},
           {"Status(CurrentMessageChoice)", "2"},
           {"Status(CurrentScriptName)", "Report"}});
    ResetScriptStateForTest();

    const Key amount = Field("Amount", kFieldNumber);
    ActiveFieldState& a = ActiveField();
    a.document = d_;
    a.field.resolved = a.field.context = d_;
    std::copy(amount.begin(), amount.end(), a.field.fieldKey.begin());
    // The kind of editor and the active flag both decide what is answered. The steps below change
    // one after the other while the field's key and repetition stay set.
    a.editorKind = kEditorField;
    a.fieldActive = 1;
    a.repetition = 3;
    a.portalRow = 0;
    Check({{"Status(CurrentFieldName)", "Amount"},
           {"Status(CurrentRepetitionNumber)", "3"},
           {"Status(CurrentPortalRow)", "0"}});
    // A whole portal row: its row, but no field name or repetition.
    a.editorKind = kEditorPortalRow;
    a.portalRow = 4;
    Check({{"Status(CurrentFieldName)" + std::string(evaltest::kShown), ""},
           {"Status(CurrentRepetitionNumber)", "0"},
           {"Status(CurrentPortalRow)", "4"}});
    // Entered but no longer at the entry stage.
    a.fieldActive = 0;
    // portalRow still holds 4, so the 0 comes from the cleared flag.
    EXPECT_EQ(Eval("Status(CurrentPortalRow)"), "0");
    // The state holds pointers to this test's document, so it is emptied before the document goes
    // away.
    a = ActiveFieldState{};
}

// GetSummary's code as the compiler writes it: the opcode, then the two
// field instructions.
std::vector<uint8_t> GetSummaryCode(const Key& summary, const Key& breakField) {
    std::vector<uint8_t> code = {kOpGetSummary, kOpField};
    code.insert(code.end(), summary.begin(), summary.end());
    code.push_back(kOpField);
    code.insert(code.end(), breakField.begin(), breakField.end());
    return code;
}

TEST_F(StateFunctionsTest, GetSummaryOfTheFoundSetAndOfTheRecordsGroup) {
    const Key amount = Field("Amount", kFieldNumber);
    const Key region = Field("Region", kFieldNumber);
    const Key total = SummaryField("Total", fo::kSummaryTotal, amount);
    // Records 1-4: regions 1, 2, 1, 2 with 10, 20, 30, 40.
    for (uint32_t r = 1; r <= 4; ++r) {
        summarytest::List(d_, r);
        Put(r, "Amount", std::to_string(r * 10));
        Put(r, "Region", std::to_string(2 - r % 2));
    }
    // The whole set is 10 + 20 + 30 + 40 = 100, region 1 is 10 + 30 = 40 and region 2 is 20 + 40 =
    // 60. A summary given as its own break field means the whole set and needs no sorting, while a
    // group exists only once the file is sorted by its field.
    const struct {
        std::string formula;
        uint32_t record;
        std::string sorted, unsorted;
    } cases[] = {
        {"GetSummary(Total; Total)", 1, "100", "100"},
        {"GetSummary(Total; Region)", 1, "40", ""},
        {"GetSummary(Total; Region)", 4, "60", ""},
        {"GetSummary(Total; Amount)", 1, "", ""},  // not a sort field
    };
    // With kShown a result comes back followed by a bar, so 40 is expected as "40|", while no
    // result is expected as an empty string. This pass has to run before the groups are made
    // below.
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.formula + evaltest::kShown, {.record = c.record}),
                  c.unsorted.empty() ? "" : c.unsorted + "|")
            << c.formula << " unsorted";
    // The groups are written by hand and must match the Region values stored above: records 1 and
    // 3, then 2 and 4.
    RelationInstance* sorted = summarytest::SortInGroups(d_, region, {{1, {1, 3}}, {2, {2, 4}}});
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.formula + evaltest::kShown, {.record = c.record}),
                  c.sorted.empty() ? "" : c.sorted + "|")
            << c.formula << " sorted";
    // A field that is not a summary (the compiler refuses it) gives nothing.
    EXPECT_EQ(Run(GetSummaryCode(amount, amount)), "");
    // Code cut inside the second reference ends the run without a result.
    std::vector<uint8_t> cut = GetSummaryCode(total, region);
    cut.pop_back();
    EXPECT_EQ(Run(cut), "");
    // The document lets go of the instance before it is closed, so it never points at a closed
    // one.
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&sorted);
}

TEST_F(StateFunctionsTest, ExternalCallsThePluginByTheFirstLineOfItsName) {
    static int calls = 0;
    // A static is initialised only once in a process, so the count is reset for a repeated run of
    // the test.
    calls = 0;
    // The module is registered by its address and dropped only at tear-down, after this function
    // has returned, so it has to be static.
    static PluginModule module{
        {{128, "Tools"}, {144, "Twice"}, {145, "Big"}}, [](PluginCall* call) {
            ++calls;
            // The length is taken from the handle's size, not from a closing zero.
            std::string text(reinterpret_cast<const char*>(*call->parameter2),
                             size_t(GetHandleSize(call->parameter2)));
            // Twice arrives as function 0 and doubles its text. Big arrives with another number
            // and returns 70000 characters.
            text = call->parameter1 == 0 ? text + text : std::string(70000, 'x');
            // The handle is resized before it is dereferenced for the copy, since resizing may
            // move its block.
            SetHandleSize(call->result, int32_t(text.size()));
            std::copy(text.begin(), text.end(), *call->result);
        }};
    RegisterPlugin(&module, true);
    // The name counts only up to the byte A6, so the second case still calls Twice, and its number
    // 12 arrives as text and gives 1212. An unknown name gives an invalid result, and Big's long
    // answer is expected to come back as nothing.
    Check({
        {"External(\"Twice\"; \"ab\")", "abab"},
        {"External(\"Twice\" & \"\xA6\" & \"more\"; 12)", "1212"},
        {"IsValid(External(\"Unknown\"; 1))", "0"},
        {"IsValid(External(\"Twice\"; 1))", "1"},
        {"External(\"Big\"; 1)" + std::string(evaltest::kShown), ""},
    });
    calls = 0;
    // The condition picks the plain 1, yet the count below is 1: the plug-in in the branch not
    // chosen is called as well.
    EXPECT_EQ(Eval("If(1; 1; External(\"Twice\"; \"x\"))"), "1");
    EXPECT_EQ(calls, 1);
}

}  // namespace
