// The formula dialog driven by scripted item hits: the items each mode
// shows, inserting a template, the failing words of a formula selected
// after a compile error, a failed formula leaving the pair untouched, the
// uses that refuse a result type, Storage Options, the file's separators;
// and what it stores and selects read by Python scripts of this folder.
#include "app/commands/specify_calculation_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/calc/calc_layer.h"
#include "app/calc/calc_value_stack.h"
#include "app/calc/formula_dialog_services.h"
#include "app/calc/formula_evaluator.h"
#include "app/commands/commands_layer.h"
#include "app/exchange/plugin_table.h"
#include "app/records/calc_services.h"
#include "app/records/calculation_records.h"
#include "app/records/field_catalog.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/named_objects.h"
#include "app/records/replace_contents.h"
#include "app/support/dialog_items.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "field_catalog_support.h"
#include "field_dialog_test.h"
#include "menu_test_support.h"

namespace {

using namespace edittest;
using apptest::Type;

constexpr int16_t kDialog = 5003, kErrorAlert = 1510, kCalcStorage = 8101;
enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kFields = 3,
    kFunctions = 5,
    kFormula = 6,
    kResultType = 11,
    kMustBe = 13,
    kRelationship = 22,
    kView = 30,
    kStorage = 32,
    kDoNotStore = 6,  // of the storage dialog
};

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
    // The user double-clicks the list's row that shows the text.
    static int16_t DoubleClickRow(shell::Dialog& d, int16_t item, const std::string& shown) {
        ListHandle list = apptest::ItemList(d, item);
        apptest::PickRow(list, shown);
        int32_t row = -1;
        return GetListSelection(list, &row) ? apptest::DoubleClickRow(list, row) : int16_t(kCancel);
    }
    static std::string Hex(const uint8_t* p, size_t n) {
        std::string out;
        char digits[3];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(digits, sizeof digits, "%02x", p[i]);
            out += digits;
        }
        return out;
    }
    static std::string Hex(const std::string& text) {
        return Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // The dump written to a file of the sandbox and read by the Python
    // script: what it printed, and whether it agreed.
    bool CheckByScript(const std::string& script, const std::string& dump, std::string* output) {
        const std::string path = host("dump.txt");
        std::ofstream(path) << dump;
        FILE* p =
            popen(("python3 " QX_TEST_SCRIPTS "/" + script + " " + path + " 2>&1").c_str(), "r");
        if (!p) return false;
        char line[512];
        while (fgets(line, sizeof line, p)) *output += line;
        return pclose(p) == 0;
    }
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
        return apptest::DoubleClickRow(apptest::ItemList(d, kFunctions), 0);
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

// OK of a calculation field refuses a result type its uses cannot take: a
// total of it cannot add Text or Container values (3056; Dates it can), a
// relationship cannot match on a Container (3059); the dialog stays open
// and nothing is compiled. Other types pass.
TEST_F(SpecifyCalculationTest, ResultTypesTheFieldsUsesRefuse) {
    constexpr uint8_t kTotal = 20, kLink = 30;
    const struct {
        const char* what;
        char use;  // 's' summarised, 'r' a relationship's match field
        uint8_t type;
        int16_t code;
    } cases[] = {
        {"text, summarised", 's', kFieldText, 3056},
        {"date, totalled", 's', kFieldDate, 0},
        {"container, summarised", 's', kFieldContainer, 3056},
        {"number, summarised", 's', kFieldNumber, 0},
        {"container, matched", 'r', kFieldContainer, 3059},
        {"text, matched", 'r', kFieldText, 0},
        {"container, unused", 0, kFieldContainer, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Define(d_, kStamp, kFieldStoredCalc, kFieldNumber);
        Define(d_, kTotal, kFieldData, kFieldText);
        if (c.use == 's') {
            Define(d_, kTotal, kFieldSummary, kFieldNumber);
            SummaryRecord record{.kind = field_options::kSummaryTotal};
            std::copy_n(FieldKey(kStamp).data(), 3, record.field.begin());
            PutFieldRecord5(d_, FieldKey(kTotal).data(), record);
        }
        Relate(d_, kLink, c.use == 'r' ? kStamp : kName, kMatch);
        FieldEditRecord r = Record(kStamp);
        driver_.Expect(kDialog, [&](shell::Dialog& d) {
            Type(d, kFormula, "1");
            SetPopupValue(kResultType, c.type);
            return kResultType;
        });
        driver_.Expect(kDialog, [](shell::Dialog&) { return kOk; });
        if (c.code != 0) {
            responder.ExpectAlert(kErrorAlert, 1);
            driver_.Expect(kDialog, [](shell::Dialog&) { return kCancel; });
        }
        const size_t before = responder.shown().size();
        EXPECT_EQ(RunSpecifyCalculationDialog(&r, kCalcFieldMode), c.code == 0);
        EXPECT_EQ(responder.shown().size(), before + (c.code ? 1 : 0));
        if (c.code != 0) {
            EXPECT_EQ(Bytes(r.formulaCode), "") << "nothing compiled";
        }
        responder.VerifyDone();
        DisposeFieldEditHandles(&r);
    }
}

// A formula made of a related field, picked through the relationship pop-up
// and the field list: its results cannot be stored, so Storage Options
// opens with "do not store" checked.
TEST_F(SpecifyCalculationTest, StorageOptionsOfARelatedFieldsFormula) {
    constexpr uint8_t kLink = 30;
    Relate(d_, kLink, kName, kMatch);
    apptest::PutOrderedObject(d_->workingFile, objects::kRelationship, kLink, "Link", 0);
    fieldtest::CreateEmptyCatalogue(d_);
    for (const auto& [field, name] : {std::pair{kName, "Name"}, {kMatch, "Match"}}) {
        uint8_t text[256];
        fieldtest::PStr(name, text);
        SetFieldName(d_, FieldKey(field).data(), text, false);
    }
    FieldEditRecord r = Record(kStamp);
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        // The list is the item's (a double click reaches it): the file's six fields.
        EXPECT_EQ(apptest::ShownRows(apptest::ItemList(d, kFields)).size(), 6u);
        SetPopupValue(kRelationship, 3);  // "Current File", "-", "Link"
        return kRelationship;
    });
    driver_.Expect(kDialog, [](shell::Dialog& d) { return DoubleClickRow(d, kFields, "::Name"); });
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kFormula)->text, "Link::Name");
        return kStorage;
    });
    driver_.Expect(kCalcStorage, [](shell::Dialog&) {
        EXPECT_TRUE(GetCheckBox(kDoNotStore));
        return kOk;
    });
    driver_.Expect(kDialog, [](shell::Dialog&) { return kOk; });
    EXPECT_TRUE(RunSpecifyCalculationDialog(&r, kCalcFieldMode));
    EXPECT_EQ(r.definition.fieldClass, kFieldUnstoredCalc);
    EXPECT_EQ(r.definition.indexFlags & kFieldIndexed, 0);
    DisposeFieldEditHandles(&r);
}

// A file whose list separator is ";": the function rows show it, and a
// row inserted with it compiles.
TEST_F(SpecifyCalculationTest, TheFilesListSeparatorInTheTemplates) {
    d_->format = FormatRecordOf(d_);
    d_->format.listSeparator = ';';
    ASSERT_NE(d_->format.length, 0);
    FieldEditRecord r = Record(kStamp);
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        const std::vector<std::string> rows = apptest::ShownRows(apptest::ItemList(d, kFunctions));
        size_t separated = 0;
        for (const std::string& row : rows) {
            EXPECT_EQ(row.find(','), std::string::npos) << row;
            separated += row.find(';') != std::string::npos;
        }
        EXPECT_GT(separated, 10u);
        return DoubleClickRow(d, kFunctions, "Left ( text; number )");
    });
    driver_.Expect(kDialog, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kFormula)->text, "Left ( text; number )");
        Type(d, kFormula, "Left ( \"abc\"; 2 )");
        return kOk;
    });
    EXPECT_TRUE(RunSpecifyCalculationDialog(&r, kCalcResultMode));
    EXPECT_GT(GetHandleSize(r.formulaCode), 0u);
    DisposeFieldEditHandles(&r);
}

// 500 formulas of several lines, each with an unknown name at a random
// place, typed one after the other into the box (which shows line breaks as
// CR LF) and refused: a Python script finds each name in the CR-only text,
// maps its offsets by the CRs before them, and checks that the box
// selected exactly the typed name.
TEST_F(SpecifyCalculationTest, FailingNamesSelectedAsPythonMapsThem) {
    constexpr int kFormulas = 500;
    std::mt19937 random(181);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    struct Typed {
        std::string formula, token;  // CR line breaks
    };
    std::vector<Typed> typed;
    for (int f = 0; f < kFormulas; ++f) {
        const int lines = 1 + pick(5), operands = lines * 2, bad = pick(operands);
        Typed t;
        t.token = "q";
        for (int n = 2 + pick(7); n > 0; --n) t.token += char('a' + pick(26));
        for (int o = 0; o < operands; ++o) {
            if (o % 2 == 0) t.formula += std::string(size_t(pick(3)), ' ');
            t.formula += o == bad ? t.token : std::to_string(pick(1000));
            // One blank after the failing name: a name read up to an
            // operator keeps all but the last blank before it in its range.
            const std::string blanks(size_t(o == bad ? 1 : 1 + pick(2)), ' ');
            if (o % 2 == 0)
                t.formula += blanks + "+-*/"[pick(4)] + blanks;
            else if (o + 1 < operands)
                t.formula += " +\r";
        }
        typed.push_back(t);
    }
    const auto crlf = [](std::string text) {
        for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos; at += 2)
            text.insert(at + 1, "\n");
        return text;
    };
    std::ostringstream dump;
    FieldEditRecord r = Record(kStamp);
    driver_.Expect(kDialog, [&](shell::Dialog& d) {
        Type(d, kFormula, crlf(typed[0].formula));
        return kFormula;  // typing enables OK
    });
    for (int f = 0; f <= kFormulas; ++f) {
        driver_.Expect(kDialog, [&, f](shell::Dialog& d) {
            if (f > 0) {
                const shell::DialogItem* box = d.Item(kFormula);
                const Typed& t = typed[size_t(f - 1)];
                dump << Hex(t.formula) << '\t' << Hex(t.token) << '\t' << box->selStart << '\t'
                     << box->selEnd << '\t' << Hex(box->text) << '\n';
            }
            if (f == kFormulas) return kCancel;
            if (f > 0) Type(d, kFormula, crlf(typed[size_t(f)].formula));
            return kOk;
        });
        if (f < kFormulas) responder.ExpectAlert(kErrorAlert, 1);
    }
    EXPECT_FALSE(RunSpecifyCalculationDialog(&r, kCalcTestMode));
    DisposeFieldEditHandles(&r);
    std::string output;
    EXPECT_TRUE(CheckByScript("formula_selection_check.py", dump.str(), &output)) << output;
    EXPECT_NE(output.find(std::to_string(kFormulas) + " selections agree"), std::string::npos)
        << output;
}

// Scripted runs in every mode with their choices, and what they stored
// dumped for a Python reader written from the layouts' tables: the
// definition's bytes are the run's choices, the marked text renders over
// the fields' names to the typed formula, every number constant is the
// typed number, and the code evaluates over 1,000 records to what Python
// computes from the same values.
TEST_F(SpecifyCalculationTest, StoredDefinitionsAndFormulasReadByTheirTables) {
    constexpr uint8_t kQty = 7;
    constexpr uint32_t kRecords = 1000;
    Define(d_, kQty, kFieldData, kFieldNumber);
    fieldtest::CreateEmptyCatalogue(d_);
    for (const auto& [field, name] : {std::pair{kNumber, "Price"}, {kQty, "Qty"}}) {
        uint8_t text[256];
        fieldtest::PStr(name, text);
        SetFieldName(d_, FieldKey(field).data(), text, false);
    }
    const auto handleHex = [](Handle h) { return Hex(Bytes(h)); };
    std::ostringstream dump;
    const IntlFormatRec& format = FormatRecordOf(d_);
    dump << "names\t" << char(format.listSeparator) << '\t' << char(format.decimalSeparator)
         << '\n';
    for (uint8_t field : {kNumber, kQty})
        dump << "field\t"
             << "01" + Hex(FieldKey(field).data() + 2, 1) << '\t'
             << (field == kNumber ? "Price" : "Qty") << '\n';
    std::mt19937 random(4180);
    for (uint32_t n = 1; n <= kRecords; ++n) {
        const std::string price =
            std::to_string(random() % 10000 / 100) + "." + std::to_string(10 + random() % 90);
        const std::string qty = std::to_string(1 + random() % 50);
        AddRecord(d_, n, {{kNumber, price}, {kQty, qty}});
        dump << "record\t" << n << "\t0103=" << price << "\t0107=" << qty << '\n';
    }

    enum Storage { kStored, kUnstored };
    const struct Run {
        const char* label;
        uint8_t mode;
        std::string formula;
        std::vector<double> numbers;
        uint8_t type;     // mode 0: the result type chosen
        int repetitions;  // mode 0: typed into the box, 0 not repeating
        bool unchecked;   // item 33 (modes 0 and 4) or 35 (mode 3) cleared
        Storage storage;  // mode 0
        std::vector<std::pair<std::string, int>> want;
    } runs[] = {
        {"calculation, unstored and repeating",
         kCalcFieldMode,
         "Abs ( Price * 1.5 - Qty ) / 4",
         {1.5, 4},
         kFieldNumber,
         7,
         true,
         kUnstored,
         {{"class", kFieldUnstoredCalc},
          {"type", kFieldNumber},
          {"indexFlags:0", 0},
          {"options1:9", 1},
          {"repetitions", 7},
          {"options1:5", 1}}},
        {"calculation, stored",
         kCalcFieldMode,
         "Price - Qty / 4 + 0.25",
         {4, 0.25},
         kFieldNumber,
         0,
         false,
         kStored,
         {{"class", kFieldStoredCalc},
          {"type", kFieldNumber},
          {"options1:9", 0},
          {"options1:5", 0}}},
        {"validation",
         kCalcValidationMode,
         "Price > 2.25 and Qty < 40",
         {2.25, 40},
         0,
         0,
         true,
         kStored,
         {{"class", kFieldStoredCalc}, {"type", kFieldText}, {"options2:9", 1}}},
        {"auto-enter",
         kCalcAutoEnterMode,
         "Qty * 0.5 + Price",
         {0.5},
         0,
         0,
         false,
         kStored,
         {{"class", kFieldStoredCalc}, {"type", kFieldText}, {"options1:5", 0}}},
        {"script result",
         kCalcResultMode,
         "( Price + 0.125 ) * 8",
         {0.125, 8},
         0,
         0,
         false,
         kStored,
         {{"class", kFieldStoredCalc}, {"type", kFieldText}}},
        {"script test",
         kCalcTestMode,
         "not ( Qty >= 25 ) or Price < 1",
         {25, 1},
         0,
         0,
         false,
         kStored,
         {}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.label);
        FieldEditRecord r = Record(kStamp);
        const int16_t box = run.mode == kCalcValidationMode ? 35 : 33;
        driver_.Expect(kDialog, [&](shell::Dialog& d) {
            Type(d, kFormula, run.formula);
            if (run.mode != kCalcFieldMode) return kFormula;
            SetPopupValue(kResultType, run.type);
            return kResultType;
        });
        if (run.repetitions) {
            driver_.Expect(kDialog, [](shell::Dialog&) { return int16_t(7); });
            driver_.Expect(kDialog, [&](shell::Dialog& d) {
                Type(d, 8, std::to_string(run.repetitions));
                return kFormula;
            });
        }
        if (run.storage == kUnstored) {
            driver_.Expect(kDialog, [](shell::Dialog&) { return kStorage; });
            driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kDoNotStore; });
            driver_.Expect(kCalcStorage, [](shell::Dialog&) { return kOk; });
        }
        driver_.Expect(kDialog, [&](shell::Dialog&) {
            if (run.mode == kCalcFieldMode || run.mode == kCalcAutoEnterMode ||
                run.mode == kCalcValidationMode)
                SetCheckBox(box, !run.unchecked);
            return kOk;
        });
        ASSERT_TRUE(RunSpecifyCalculationDialog(&r, run.mode));
        const Handle text = run.mode == kCalcValidationMode  ? r.validationText
                            : run.mode == kCalcAutoEnterMode ? r.autoCalcText
                                                             : r.formulaText;
        const Handle code = run.mode == kCalcValidationMode  ? r.validationCode
                            : run.mode == kCalcAutoEnterMode ? r.autoCalcCode
                                                             : r.formulaCode;
        uint8_t summary[kFieldDefBytes];
        WriteFieldDefSummary(&r.definition, summary);
        dump << "run\t" << run.label << "\ntyped\t" << Hex(run.formula) << "\nnumbers";
        for (double n : run.numbers) dump << '\t' << n;
        dump << "\nsummary\t" << Hex(summary, sizeof summary) << "\nmarked\t" << handleHex(text)
             << "\ncode\t" << handleHex(code) << '\n';
        for (const auto& [field, value] : run.want)
            dump << "want\t" << field << '\t' << value << '\n';
        for (uint32_t n = 1; n <= kRecords; ++n) {
            RelationInstance* i = Open(d_, n);
            FieldRefRecord result;
            result.resolved = result.context = d_;
            result.fieldKey = {2, 1, 251};
            result.summary.fieldClass = kFieldUnstoredCalc;
            result.summary.type = kFieldNumber;
            result.summary.access = 1;
            uint8_t value[256] = {0};
            FieldValueAccessor a;
            InitValueAccessor(value, nullptr, 0, &a);
            uint8_t more = 0;
            EvaluateFormula(i, &result, &a, code, &more, 1, 0, 1, 0);
            dump << "value\t" << n << '\t' << std::string(value + 1, value + 1 + value[0]) << '\n';
            DisposeValueAccessor(&a);
            CloseRelationInstance(&i);
        }
        DisposeFieldEditHandles(&r);
    }
    std::string output;
    EXPECT_TRUE(CheckByScript("formula_record_check.py", dump.str(), &output)) << output;
    EXPECT_NE(output.find("6 runs, 6000 results agree"), std::string::npos) << output;
}

}  // namespace
