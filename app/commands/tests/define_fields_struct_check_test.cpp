// A scripted Define Fields run of about forty fields (every type, each
// auto-enter choice, each validation, lookups with every flag, the seven
// summary kinds with their options, globals and calculations), some then
// renamed, retyped, duplicated and deleted. Each field's stored records are
// dumped and decoded by a Python reader written from the records' layouts,
// which checks that they hold exactly what the run chose.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/entry_options_dialog.h"
#include "app/records/field_records.h"
#include "app/records/relationships.h"
#include "define_fields_fixture.h"
#include "menu_test_support.h"
#include "reference_script.h"

namespace {

using namespace definefieldstest;

constexpr int16_t kEntryOptions = 5000, kFormulaDialog = 5003, kLookup = 5513, kGlobal = 20640;
constexpr int16_t kOk = 1, kFormulaBox = 6, kTabs = 4;
constexpr int16_t kCalculationButton = 15, kGlobalButton = 17;
// Shows up in the expected lookup records as 1e, the hexadecimal form of 30.
constexpr uint8_t kRelation = 30;
// Dump tries these record kinds for each field; a kind the field lacks gives no line, so the
// reader sees just what is stored.
constexpr uint8_t kDumpedKinds[] = {2, 5, 7, 8, 10, 11, 12, 13, 24};

// A user's step in a dialog: texts typed, a pop-up's choice or a check
// box's state set, then the item hit.
struct Step {
    // Not explicit, so that a braced list can stand for a step: {kOk} is a bare hit, and {kSerial,
    // {{kNext, "100"}, {kStep, "5"}}} types two texts and then hits kSerial.
    Step(int16_t h, std::vector<std::pair<int16_t, std::string>> t = {}, int16_t value = 0,
         std::string r = {})
        : hit(h), typed(std::move(t)), popupValue(value), row(std::move(r)) {}
    int16_t hit;
    std::vector<std::pair<int16_t, std::string>> typed;
    // 0 leaves the control as it is, so a step cannot set a value of 0.
    int16_t popupValue;  // for the item hit
    // "#3" picks the row of the field with id 3; other text is matched with what the rows show;
    // empty picks nothing.
    std::string row;     // a row of the list hit, by what it shows
};

class DefineFieldsStructCheck : public DefineFieldsTest {
  protected:
    void SetUp() override {
        DefineFieldsTest::SetUp();
        // The Entry Options dialog remembers its tab from one run to the next. The reset makes the
        // first run of a test open on the starting tab, and the one in TearDown keeps this test's
        // last tab from the tests after it.
        ResetEntryOptionsState();
    }
    void TearDown() override {
        ResetEntryOptionsState();
        DefineFieldsTest::TearDown();
    }
    // Queues one visit to the dialog per step, in the given order. Within a visit the texts go in
    // first, then the value, then the list row, and the hit is answered last, so the dialog
    // handles the item with its contents already in place.
    void Steps(int16_t dialog, const std::vector<Step>& steps) {
        for (const Step& s : steps)
            driver_.Expect(dialog, [s](shell::Dialog& d) {
                for (const auto& [item, text] : s.typed) Type(d, item, text);
                if (s.popupValue) d.Item(s.hit)->value = s.popupValue;
                // Takes a single digit, so this form reaches field ids 0 to 9. Row texts of two
                // characters that start with # cannot be picked by what they show.
                if (s.row.size() == 2 && s.row[0] == '#')  // by the field id
                    apptest::ClickRow(ItemList(d, s.hit),
                                      RowOfKey(ItemList(d, s.hit), uint8_t(s.row[1] - '0')));
                else if (!s.row.empty())
                    apptest::PickRow(ItemList(d, s.hit), s.row);
                return s.hit;
            });
    }
    static int32_t RowOfKey(ListHandle list, uint8_t id) {
        const auto key = recordsettest::FieldKey(id);
        uint8_t cell[256];
        for (int32_t row = 0; GetListCell(list, row, cell); ++row)
            if (SameKey(cell, key.data())) return row;
        // Reports the missing field but answers row 0, so the scripted run goes on to its end
        // instead of stopping inside a dialog callback.
        ADD_FAILURE() << "no row of field " << int(id);
        return 0;
    }
    // A formula typed into the formula dialog and confirmed.
    void Formula(const std::string& text) {
        Steps(kFormulaDialog, {{kFormulaBox, {{kFormulaBox, text}}}, {kOk}});
    }
    // Created, then its Entry Options dialog run with the steps.
    void Entry(const std::string& name, int16_t button, const std::vector<Step>& steps,
               const std::function<void()>& inner = nullptr) {
        // The queue follows the order in which the dialogs appear. The last of the steps has to be
        // the one that opens a nested dialog, because inner queues that dialog's steps next, and
        // the OK that closes Entry Options comes after them.
        Create(name, button);
        Steps(kDefineFields, {{kOptions}});
        Steps(kEntryOptions, steps);
        if (inner) inner();
        Steps(kEntryOptions, {{kOk}});
    }
    void Expect(const std::string& name, const std::string& attribute, const std::string& value) {
        // Nothing is compared here. The line is kept for the reader, which gets it after the final
        // dump, so an expectation describes the field as it stands at the end of the run, under
        // its final name.
        expect_ << "expect\t" << name << "\t" << attribute << "\t" << value << "\n";
    }
    void Expect(const std::string& name, std::initializer_list<std::pair<const char*, int>> ints) {
        for (const auto& [attribute, value] : ints) Expect(name, attribute, std::to_string(value));
    }
    // Every field's key and stored records, as the reader takes them.
    std::string Dump() {
        std::ostringstream out;
        const auto hex = [](const uint8_t* p, size_t n) {
            std::string s;
            // Room for two hex digits and the terminating zero.
            char b[3];
            for (size_t i = 0; i < n; ++i) std::snprintf(b, sizeof b, "%02x", p[i]), s += b;
            return s;
        };
        VisitFieldsInOrder(df_->databaseFile, 0, [&](const uint8_t* id) {
            uint8_t name[256];
            if (!GetFieldName(df_, id, name)) return false;
            const std::string n(reinterpret_cast<char*>(name + 1), name[0]);
            // The length byte is part of the printed key: a key of two bytes 1 and 3 is written
            // 020103.
            out << "field\t" << n << "\t" << hex(id, id[0] + 1u) << "\n";
            for (uint8_t kind : kDumpedKinds) {
                std::array<uint8_t, 512> bytes{};
                uint16_t length = 0;
                if (SlotGetSized(df_->databaseFile, FieldRecordPath(id, kind).data(), bytes,
                                 &length))
                    out << "rec\t" << n << "\t" << int(kind) << "\t" << hex(bytes.data(), length)
                        << "\n";
            }
            return false;
        });
        return out.str();
    }
    std::ostringstream expect_;
};

// The test first scripts the whole run, with its expectations noted alongside, and no dialog opens
// until DefineFieldsCommand near the end. The order of the script therefore is the order of the
// user's actions, and a field has to be created before a formula or list row names it.
TEST_F(DefineFieldsStructCheck, StoredDefinitionsHoldWhatTheRunChose) {
    using namespace field_options;
    // Item numbers of the Entry Options dialog. They overlap those of dialog 6000, for instance
    // kSerial and kNumber are both 11, so each belongs in steps for its own dialog.
    enum : int16_t {
        kThe = 10,
        kSerial = 11,
        kPrevious = 12,
        kData = 13,
        kCalculated = 14,
        kLookedUp = 15,
        kVariable = 16,
        kProhibit = 19,
        kNext = 25,
        kStep = 26,
        kDataText = 27,
        kRepeat = 6,
        kRepeatNumber = 9
    };
    Create("Label");
    Create("Amount", kNumber);
    // Label is renamed Title near the end of the script, so its expectations go under the new
    // name.
    Expect("Title", {{"class", kFieldData}, {"type", kFieldText}, {"o1", 0}, {"o2", 0}});
    Expect("Amount", {{"class", kFieldData}, {"type", kFieldNumber}, {"reps", 1}});
    for (int16_t button = 12; button <= 14; ++button) {
        const std::string name = "Plain" + std::to_string(button);
        Create(name, button);
        // The type is the button's number less 9: buttons 12, 13 and 14 give types 3, 4 and 5.
        Expect(name, {{"type", button - 9}});
    }
    // The auto-enter kinds.
    for (int16_t kind = 0; kind < 6; ++kind) {
        const std::string name = "Var" + std::to_string(kind);
        // The pop-up counts from 1 and the stored kind from 0: for kind 5 the step sets value 6
        // and the record should hold 5. Adding 1 also keeps the first choice from being 0, which a
        // step would skip.
        Entry(name, kText, {{kVariable, {}, int16_t(kind + 1)}});
        Expect(name, {{"o1", kAutoEnterVariable}, {"varkind", kind}});
    }
    Entry("Serial", kNumber, {{kSerial, {{kNext, "100"}, {kStep, "5"}}}});
    // The increment is checked as a number, the next value below as text.
    Expect("Serial", {{"o1", kAutoEnterSerial}, {"increment", 5}});
    Expect("Serial", "serial", "100");
    Entry("Previous", kText, {{kPrevious}});
    Expect("Previous", {{"o1", kAutoEnterPrevious}});
    Entry("Data", kText, {{kData, {{kDataText, "abc"}}}});
    Expect("Data", {{"o1", kAutoEnterData}});
    Expect("Data", "data", "abc");
    Entry("AutoCalc", kNumber, {{kCalculated}}, [this] { Formula("Amount + 1"); });
    // The mask limits the comparison to the low nine bits and 0x400, so 0x200 and the bits from
    // 0x800 up are not checked.
    Expect("AutoCalc", {{"o1&0x5ff", kAutoEnterCalculation}});
    Entry("Locked", kText, {{kData, {{kDataText, "x"}}}, {kProhibit}});
    Expect("Locked", {{"o1", kAutoEnterData | kCannotModifyAuto}});
    // The check box is hit first; then the repeat count is typed in the same visit that hits kThe,
    // which accounts for the variable flag in the expected options.
    Entry("Repeats", kText, {{kRepeat}, {kThe, {{kRepeatNumber, "3"}}}});
    Expect("Repeats", {{"o1", kAutoEnterVariable | kRepeating}, {"reps", 3}});
    // Lookups through a relationship from Label to the edit file's match
    // field, with each no-match choice; the last copies empty contents.
    RelateFiles(df_, kRelation, d_, 0);
    apptest::PutOrderedObject(df_->workingFile, objects::kRelationship, kRelation, "Rel", 0);
    const struct {
        const char* name;
        int16_t choice;
        // Serves twice: as the flags expected in the record, and to decide whether the script hits
        // the copy-empty box.
        uint8_t flags;
    } lookups[] = {{"Look0", 8, 0},
                   {"Look1", 9, kLookupNextLower},
                   {"Look2", 10, kLookupNextHigher},
                   {"Look3", 11, kLookupUseText | kLookupCopyEmpty}};
    for (const auto& l : lookups) {
        std::vector<Step> steps = {{3, {}, 1}, {6, {}, 0, "#3"}};  // the number
        // The text is typed for each of the four choices, but the record is checked for it only
        // where kLookupUseText is expected.
        steps.push_back({l.choice, {{12, "zz"}}});
        if (l.flags & kLookupCopyEmpty) steps.push_back({13});
        steps.push_back({kOk});
        Entry(l.name, kNumber, {{kLookedUp}}, [this, steps] { Steps(kLookup, steps); });
        // The relationship's key with its length byte: two bytes, 1 and 0x1e, the latter being
        // kRelation.
        Expect(l.name, "lookuprelation", "02011e");
        // The qualifier is needed: plain kLookup is the number of the Lookup dialog declared at
        // the top, not the option flag.
        Expect(l.name, {{"o1", field_options::kLookup}, {"lookupflags", l.flags}});
        Expect(l.name, "lookupfield", "020103");  // the edit file's number field
        if (l.flags & kLookupUseText) Expect(l.name, "lookuptext", "zz");
    }
    // Validations; the first run moves to the Validation tab, which the
    // next runs open on.
    const Step toValidation{kTabs, {}, 1};
    // Checks the type box, then sets the pop-up beside it to its first choice, which is expected
    // to be stored as Number.
    Entry("VType", kText, {toValidation, {10}, {20, {}, 1}});
    Expect("VType", {{"o2", kValidateStrictType}, {"verify", kFieldNumber}});
    Entry("VNotEmpty", kText, {{11}});
    Expect("VNotEmpty", {{"o2", kValidateNotEmpty}});
    Entry("VUnique", kText, {{12}});
    Expect("VUnique", {{"o2", kValidateUnique}});
    Entry("VExisting", kText, {{13}});
    Expect("VExisting", {{"o2", kValidateExisting}});
    Entry("VRange", kText, {{15, {{30, "a"}, {31, "m"}}}});
    Expect("VRange", {{"o2", kValidateRange}});
    Expect("VRange", "rangelow", "a");
    Expect("VRange", "rangehigh", "m");
    Entry("VCalc", kNumber, {{16}}, [this] { Formula("Amount > 0"); });
    // Compares the low nine bits and leaves the higher ones unchecked.
    Expect("VCalc", {{"o2&0x1ff", kValidateCalculation}});
    // Three boxes in one run, to show that their flags add up in o2 instead of replacing one
    // another. The message is typed in the visit that hits its box.
    Entry("VStrict", kText, {{11}, {17}, {18, {{32, "bad"}}}});
    Expect("VStrict", {{"o2", kValidateNotEmpty | kValidateStrict | kValidateMessage}});
    Expect("VStrict", "message", "bad");
    // The seven summary kinds of Amount with their options.
    const struct {
        uint8_t kind;
        bool option;
        const char* second;
    } summaries[] = {{kSummaryTotal, true, nullptr},    {kSummaryAverage, true, "Amount"},
                     {kSummaryCount, true, nullptr},    {kSummaryMinimum, false, nullptr},
                     {kSummaryMaximum, false, nullptr}, {kSummaryDeviation, true, nullptr},
                     {kSummaryFraction, true, "Label"}};  // renamed Title below
    for (const auto& s : summaries) {
        const std::string name = "Sum" + std::to_string(s.kind);
        Create(name, kSummaryButton);
        // The button of a summary kind is its number plus 2. Then the field to summarize is picked
        // in list 11.
        std::vector<Step> steps = {{int16_t(s.kind + 2), {}, 1}, {11, {}, 0, "Amount"}};
        // The option is hit before a second field is picked from list 12.
        if (s.option) steps.push_back({10});
        if (s.second) steps.push_back({12, {}, 0, s.second});
        steps.push_back({kOk});
        Steps(kSummary, steps);
        Expect(name, {{"class", kFieldSummary}, {"sumkind", s.kind}, {"sumoption", s.option}});
        Expect(name, "sumfield", "Amount");
        const std::string second = s.second ? s.second : "";
        // The script picks Label, the field's name at that moment. By the time of the dump the
        // field is called Title, and the summary is expected to lead to it under that name.
        Expect(name, "sumsecond", second == "Label" ? "Title" : second);
    }
    // Globals and calculations.
    Create("GText", kGlobalButton);
    Steps(kGlobal, {{3, {}, 1}, {kOk}});
    Expect("GText", {{"class", kFieldGlobal}, {"type", kFieldText}});
    Create("GRepeat", kGlobalButton);
    // Pop-up value 2 gives a number field where GText's 1 gives text; the repeat count is typed in
    // the visit that hits the repeating box.
    Steps(kGlobal, {{3, {}, 2}, {4, {{5, "2"}}}, {kOk}});
    Expect("GRepeat",
           {{"class", kFieldGlobal}, {"type", kFieldNumber}, {"o1", kRepeating}, {"reps", 2}});
    // The Calculation button leads straight to the formula dialog, so there is no Entry Options
    // run here.
    Create("Doubled", kCalculationButton);
    Formula("Amount * 2");
    Expect("Doubled", {{"class", kFieldStoredCalc}, {"type", kFieldNumber}});
    // Renamed, retyped (confirmed), duplicated, deleted.
    Create("Scratch");
    // No row is picked first: Delete falls on Scratch, the field just created.
    Steps(kDefineFields, {{kDelete}});
    responder.ExpectAlert(kDeleteAlert, 1);
    Steps(kDefineFields, {{kList, {}, 0, "Label"}, {kName, {{kName, "Title"}}}, {kSave}});
    // The retype must leave the auto-enter choice alone, which the expectation for Previous below
    // checks.
    Steps(kDefineFields, {{kList, {}, 0, "Previous"}, {kNumber, {}, 1}, {kSave}});
    responder.ExpectAlert(kQuestionAlert, 1);  // Text to Number
    Steps(kDefineFields, {{kList, {}, 0, "Data"}, {kDuplicate}});
    Expect("Title", {{"type", kFieldText}});
    Expect("Previous", {{"type", kFieldNumber}, {"o1", kAutoEnterPrevious}});
    Expect("Data Copy", {{"o1", kAutoEnterData}});
    Expect("Data Copy", "data", "abc");
    // Reordered: the duplicate dragged to the top; the view becomes the
    // custom order, stored.
    driver_.Expect(kDefineFields, [](shell::Dialog& d) {
        ListHandle list = ItemList(d, kList);
        // The duplicate is the newest field and so the last row, at count - 1; row 0 is the top.
        return apptest::DragRow(list, CountListRows(list) - 1, 0);
    });
    Done();
    DefineFieldsCommand(df_);
    EXPECT_EQ(df_->fieldListOrder, 3);
    const std::vector<std::string> custom = Names(3);
    ASSERT_FALSE(custom.empty());
    EXPECT_EQ(custom.front(), "Data Copy");
    // Order 0 lists the fields too, so equal sizes show that the custom order lost none and
    // repeated none.
    EXPECT_EQ(custom.size(), Names(0).size());

    std::string input = Dump();
    // Checked before the expectations are added, so that just the dump is searched. The tabs on
    // both sides make the match a whole name.
    EXPECT_EQ(input.find("\tScratch\t"), std::string::npos);
    input += expect_.str();
    const ReferenceCheck check =
        RunReferenceCheck(std::string(QX_TEST_SCRIPTS) + "/field_records_check.py", input);
    // Status 0 means the reader found each expectation met; otherwise its output becomes the
    // failure message.
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
