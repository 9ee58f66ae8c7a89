// The formula dialog driven by scripted item hits: the items each mode
// shows, inserting a template, the failing words of a formula selected
// after a compile error, and a failed formula leaving the pair untouched.
#include "app/commands/specify_calculation_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/calc/calc_layer.h"
#include "app/calc/formula_dialog_services.h"
#include "app/commands/commands_layer.h"
#include "app/exchange/plugin_table.h"
#include "app/records/calc_services.h"
#include "app/records/calculation_records.h"
#include "app/records/field_options.h"
#include "app/records/replace_contents.h"
#include "app/support/dialogs.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "field_dialog_test.h"

namespace {

using namespace edittest;
using apptest::Type;

constexpr int16_t kDialog = 5003, kErrorAlert = 1510;
enum : int16_t { kOk = 1, kCancel = 2, kFunctions = 5, kFormula = 6, kMustBe = 13, kView = 30 };

class SpecifyCalculationTest : public FieldDialogTest {
  protected:
    static std::string Selected(shell::Dialog& d) {
        const shell::DialogItem* box = d.Item(kFormula);
        return box->text.substr(size_t(box->selStart), size_t(box->selEnd - box->selStart));
    }
    // The calculations layer's services and the formula dialog installed as
    // at start-up, for one test.
    struct InstalledLayers {
        InstalledLayers() {
            calc = InstallCalcServices(nullptr);
            InstallCalcLayer();
            dialog = InstallFormulaDialogServices(nullptr);
            InstallCommandsLayer();
        }
        ~InstalledLayers() {
            InstallCalcServices(calc);
            InstallFormulaDialogServices(dialog);
        }
        CalcServices* calc = nullptr;
        FormulaDialogServices* dialog = nullptr;
    };
    static std::string Bytes(Handle h) {
        return h ? std::string(reinterpret_cast<char*>(*h), GetHandleSize(h)) : std::string();
    }
};

TEST_F(SpecifyCalculationTest, ModesShowTheirItems) {
    // Items 7 repetitions, 11 result type, 12/13 required result, 28 the
    // Boolean note, 32 storage, 33 evaluation, 35 modified only.
    const struct {
        uint8_t mode;
        std::string mustBe;
        std::vector<int16_t> shown, hidden;
    } cases[] = {
        {kCalcFieldMode, "", {7, 11, 32, 33, 24}, {12, 13, 28, 35, 36}},
        {kCalcResultMode, "Text.", {12, 13, 24}, {7, 11, 28, 32, 33, 35, 36}},
        {kCalcTestMode, "Boolean.", {12, 13, 28}, {7, 11, 32, 33, 35}},
        {kCalcValidationMode, "Boolean.", {12, 13, 28, 35, 36}, {7, 11, 24, 32, 33}},
        {kCalcAutoEnterMode, "Text.", {12, 13, 33}, {7, 11, 28, 32, 35}},
    };
    for (const auto& c : cases) {
        FieldEditRecord r = Record(kStamp);
        driver_.Expect(kDialog, [&](shell::Dialog& d) {
            for (int16_t item : c.shown) EXPECT_TRUE(d.Item(item)->visible) << item;
            for (int16_t item : c.hidden) EXPECT_FALSE(d.Item(item)->visible) << item;
            if (!c.mustBe.empty()) {
                EXPECT_EQ(d.Item(kMustBe)->text, c.mustBe);
            }
            return kCancel;
        });
        EXPECT_FALSE(RunSpecifyCalculationDialog(&r, c.mode)) << int(c.mode);
    }
}

TEST_F(SpecifyCalculationTest, TemplateInsertedAndFailingWordsSelected) {
    FieldEditRecord r = Record(kStamp);
    DisposeHandle(r.formulaText);
    r.formulaText = nullptr;
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_FALSE(d.Item(kOk)->enabled);
        EXPECT_EQ(d.defaultItem, kCancel);
        return DoubleClickListRow(apptest::ItemList(d, kFunctions), 0);
    });
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kFormula)->text, "Abs ( number )");
        EXPECT_EQ(Selected(d), " number ");
        EXPECT_TRUE(d.Item(kOk)->enabled);
        EXPECT_EQ(d.defaultItem, kOk);
        Type(d, kFormula, "1 +\r\n2 +\r\n3 * xyzzy");
        return kOk;
    });
    responder.ExpectAlert(kErrorAlert, 1);
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_EQ(Selected(d), "xyzzy");
        EXPECT_EQ(d.focus, kFormula);
        Type(d, kFormula, "1 +\r\n2");
        return kOk;
    });
    EXPECT_TRUE(RunSpecifyCalculationDialog(&r, kCalcTestMode));
    EXPECT_GT(GetHandleSize(r.formulaCode), 0u);
}

TEST_F(SpecifyCalculationTest, AFailedCompileKeepsTheAutoEnterFormula) {
    FieldEditRecord r = Record(kStamp);
    r.autoCalcText = NewHandle(1);
    **r.autoCalcText = '7';
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        Type(d, kFormula, "1 + (");
        return kOk;
    });
    responder.ExpectAlert(kErrorAlert, 1);
    driver_.Expect(kDialog, [](shell::Dialog&) { return kCancel; });
    EXPECT_FALSE(RunSpecifyCalculationDialog(&r, kCalcAutoEnterMode));
    EXPECT_EQ(Bytes(r.autoCalcText), "7");
    EXPECT_EQ(Bytes(r.autoCalcCode), "");
}

// The View pop-up's last view and the end of the by-type view list the
// enabled plug-ins' functions from the plug-in list, or the generic row.
TEST_F(SpecifyCalculationTest, FunctionListShowsThePluginsFunctions) {
    const PluginModule tools{{{128, "Tools"}, {144, "Add"}, {145, "Mul"}}, nullptr};
    const PluginModule off{{{128, "Off"}, {144, "Hidden"}}, nullptr};
    const std::string add = "External ( \"Add\", parameter )";
    const std::string mul = "External ( \"Mul\", parameter )";
    const std::string generic = "External ( name, parameter )";
    const struct {
        bool plugins;
        int16_t view;  // the pop-up's value
        std::vector<std::string> tail;
    } cases[] = {
        {false, 2, {"External", generic}},
        {false, 16, {generic}},
        {true, 2, {"Tools", add, mul}},
        {true, 16, {"Tools", add, mul}},
    };
    for (const auto& c : cases) {
        ForgetPlugins();
        if (c.plugins) {
            RegisterPlugin(&off, false);  // listed before Tools, disabled
            RegisterPlugin(&tools, true);
        }
        FieldEditRecord r = Record(kStamp);
        driver_.Expect(kDialog, [&](shell::Dialog&) {
            SetPopupValue(kView, c.view);
            return int16_t(kView);
        });
        driver_.Expect(kDialog, [&](shell::Dialog& d) {
            const std::vector<std::string> rows =
                apptest::ShownRows(apptest::ItemList(d, kFunctions));
            const size_t from = rows.size() > c.tail.size() ? rows.size() - c.tail.size() : 0;
            EXPECT_EQ(std::vector<std::string>(rows.begin() + std::ptrdiff_t(from), rows.end()),
                      c.tail)
                << c.view << " " << c.plugins;
            if (c.view == 16) {
                EXPECT_EQ(rows.size(), c.tail.size());
            }
            return kCancel;
        });
        EXPECT_FALSE(RunSpecifyCalculationDialog(&r, kCalcResultMode));
    }
    ForgetPlugins();
}

// Replace's and the script steps' flat calculations go through the
// installed layers: OK writes the code and the text back, Cancel keeps the
// calculation, and an existing one opens with its formula.
TEST_F(SpecifyCalculationTest, FlatCalculationThroughTheCalcServices) {
    const InstalledLayers layers;
    Handle flat = nullptr;
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kMustBe)->text, "Number.");
        Type(d, kFormula, "6 * 7");
        return int16_t(kFormula);  // typing enables OK
    });
    driver_.Expect(kDialog, [](shell::Dialog&) { return kOk; });
    ASSERT_TRUE(Calc().SpecifyCalculationDialog(d_, &flat, 0, kFieldNumber));
    ASSERT_NE(flat, nullptr);
    CalculationRecord* c =
        CloneCalculation(reinterpret_cast<const uint8_t*>(*flat), int32_t(GetHandleSize(flat)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->resultType, kFieldNumber);
    Handle value = nullptr;
    Calc().EvaluateCalculation(d_, c->code, nullptr, &value);
    EXPECT_EQ(Bytes(value), "42");
    if (value) DisposeHandle(value);
    DisposeCalculation(c);

    const std::string before = Bytes(flat);
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kFormula)->text, "6 * 7");
        Type(d, kFormula, "1");
        return kCancel;
    });
    EXPECT_FALSE(Calc().SpecifyCalculationDialog(d_, &flat, 0, kFieldNumber));
    EXPECT_EQ(Bytes(flat), before);
    DisposeHandle(flat);
}

// Replace's "Specify..." runs the dialog; its formula's results are stored.
TEST_F(SpecifyCalculationTest, ReplaceStoresTheResultsOfTheDialogsFormula) {
    const InstalledLayers layers;
    for (uint32_t n = 1; n <= 3; ++n) AddRecord(d_, n, {{kName, "n"}});
    SetRecordCounter(d_, 3);
    SetReplaceDialogDriver([](ReplaceDialogModel* m) {
        ClickReplaceItem(m, kReplaceSpecify);
        return true;
    });
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        Type(d, kFormula, "6 * 7");
        return int16_t(kFormula);
    });
    driver_.Expect(kDialog, [](shell::Dialog&) { return kOk; });
    RelationInstance* r = Open(d_, 1);
    FieldRefRecord ref = Ref(d_, kName);
    EXPECT_EQ(ReplaceContents(r, &ref, nullptr), 0);
    CloseRelationInstance(&r);
    SetReplaceDialogDriver(nullptr);
    for (uint32_t n = 1; n <= 3; ++n) EXPECT_EQ(Stored(d_, n, kName), "42") << n;
}

// Mode 0: a new formula with clamped repetitions redefines the field; the
// same formula with a blank added does not, but its text is kept.
TEST_F(SpecifyCalculationTest, CalculationFieldChangesAndTextOnlyEdits) {
    FieldEditRecord r = Record(kStamp);
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        Type(d, kFormula, "1 + 2");
        return int16_t(7);  // the repetitions box enables the number
    });
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_TRUE(d.Item(8)->enabled);
        Type(d, 8, "5000");
        return kOk;
    });
    EXPECT_TRUE(RunSpecifyCalculationDialog(&r, kCalcFieldMode));
    EXPECT_EQ(r.definition.repetitions, 1000);
    EXPECT_TRUE(r.definition.options1 & field_options::kRepeating);
    const std::string code = Bytes(r.formulaCode);

    driver_.Expect(kDialog, [](shell::Dialog& d) {
        Type(d, kFormula, "1 +  2");
        return kOk;
    });
    EXPECT_FALSE(RunSpecifyCalculationDialog(&r, kCalcFieldMode));
    EXPECT_EQ(Bytes(r.formulaCode), code);
    EXPECT_EQ(Bytes(r.formulaText), "1 +  2");
}

}  // namespace
