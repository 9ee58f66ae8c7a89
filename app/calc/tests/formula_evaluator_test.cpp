// Formulas evaluated for a record: operands, operators, choice and test
// functions, the state rule that decides whether there is a result, the
// delivery in the result's type, repetitions, and damaged code.
#include "app/calc/formula_evaluator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dependency_build.h"
#include "app/records/calc_services.h"
#include "app/records/calculation_records.h"
#include "app/records/field_options.h"
#include "app/records/field_validation.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/record_edits.h"
#include "app/records/replace_contents.h"
#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

// Evaluates formulas against stored records and compares the results as text. SetUp makes the
// fields and gives record 1 its values, leaving some fields empty so that the rule for when a
// result exists can be tested. Most tests call Eval with a formula and a How, which sets the
// record, repetition, result type and whether to evaluate always; hand-made byte code goes through
// Run instead. The later tests open a relation instance themselves, to reach the evaluator through
// field reads, validation and Replace, and to change values between two evaluations. They must
// close that instance again when done.
class FormulaEvaluatorTest : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        for (const char* name : {"Num", "Empty", "Bad", "Other"}) Field(name, kFieldNumber);
        for (const char* name : {"Txt", "NoText", "Quoted"}) Field(name, kFieldText);
        Field("Day", kFieldDate);
        Put(1, "Num", "12");
        Put(1, "Quoted", "10");
        Put(1, "Txt", "abc");
        // A number field that holds letters: IsValid must reject it, while arithmetic finds no
        // number in it.
        Put(1, "Bad", "abc");
        Put(1, "Day", "3/15/2024");
        // Other has a value in record 2 only, so the same formula can be tried with the field
        // empty and filled.
        Put(2, "Other", "7");
    }
};

TEST_F(FormulaEvaluatorTest, ResultsInTheirTypes) {
    const How text{}, number{.type = kFieldNumber}, date{.type = kFieldDate};
    // With a text result the left operand decides the type: "Day + 1" is shown as a date, "1 +
    // Day" as the day number 738961. A date result counts days from 1/1/0001 as day 1, so 12
    // becomes 1/12/0001. The last case shows a number rounded to 15 significant digits.
    const struct {
        const char* formula;
        How how;
        const char* result;
    } cases[] = {
        {"1", number, "1"},
        {"1", text, "1"},
        {"0.5", number, ".5"},
        {"Num / 8", number, "1.5"},
        {"Day", date, "3/15/2024"},
        {"Day & \"\"", text, "738960"},
        {"Day + 1", text, "3/16/2024"},
        {"1 + Day", text, "738961"},
        {"Day + 1", number, "738961"},
        {"\"abc\"", number, "abc"},
        {"Txt", number, "abc"},
        {"Num", date, "1/12/0001"},
        {"12345678901234567", number, "12345678901234600"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula, c.how), c.result) << c.formula;
}

TEST_F(FormulaEvaluatorTest, OperatorsOnNumbersTextsAndEmptyFields) {
    // Without this flag, arithmetic on an empty or unreadable field gives no result. With it such
    // a field counts as 0, or as empty text, so "Empty + 1" is 1 and "Txt * 2" is 0.
    const How always{.evaluateAlways = 1};
    // Numbers that differ by 0.000000000001 count as equal, but a difference of 0.00000000001
    // counts. Truth uses the same tolerance, so "not 0.000000000001" is 1. If one side is text,
    // both are compared as text without regard to case: 9 < "10" is false because the character 9
    // sorts after 1.
    const struct {
        const char* formula;
        How how;
        const char* result;
    } cases[] = {
        {"1 / 0", {}, "?"},
        {"0 / 0", {}, "?"},
        {"7 - 2 * 3", {}, "1"},
        {"-Num", {}, "-12"},
        {"0.1 + 0.2 = 0.3", {}, "1"},
        {"1 = 1.00000000001", {}, "0"},
        {"1 = 1.000000000001", {}, "1"},
        {"1 <> 1.000000000001", {}, "0"},
        {"2 >= 2.000000000001", {}, "1"},
        {"2 > 1.999999999999", {}, "0"},
        {"\"abc\" = \"ABC\"", {}, "1"},
        {"\"abc\" < \"abd\"", {}, "1"},
        {"\"abd\" <= \"abc\"", {}, "0"},
        {"\"ab\" = \"abc\"", {}, "0"},
        {"10 = \"10\"", {}, "1"},
        {"9 < \"10\"", {}, "0"},
        {"Quoted = 10", {}, "1"},
        {"NoText = \"\"", {}, "1"},
        {"NoText <> \"\"", {}, "0"},
        {"Empty + 1", {}, ""},
        {"Empty + 1", always, "1"},
        {"Empty = 0", {}, ""},
        {"Empty & \"x\"", {}, ""},
        {"Empty & \"x\"", always, "x"},
        {"2 ^ 10", {}, "1024"},
        {"\"4\" * 2", {}, "8"},
        {"Txt * 2", {}, ""},
        {"Txt * 2", always, "0"},
        {"not 0.000000000001", {}, "1"},
        {"not Num", {}, "0"},
        {"1 and 0", {}, "0"},
        {"1 or 0", {}, "1"},
        {"1 xor 1", {}, "0"},
        {"0.000000000001 or 0", {}, "0"},
        {"Txt & \"-\" & Num", {}, "abc-12"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula, c.how), c.result) << c.formula;
}

TEST_F(FormulaEvaluatorTest, ChoiceAndTestFunctions) {
    // Record 2 is where Other has a value.
    const How always{.evaluateAlways = 1}, second{.record = 2};
    // Fields in branches not taken still matter. Other is empty in record 1 and takes the result
    // from If(1; 5; Other), yet If(Num > 0; "big"; Other) keeps its result because Num has a
    // value. Choose counts from 0 and drops the fraction, so 1.9 picks the second value.
    // 4294967296 is 2 to the 32nd power and would turn into 0 if it were cut to 32 bits, choosing
    // "a" by mistake.
    const struct {
        const char* formula;
        How how;
        const char* result;
    } cases[] = {
        {"If(1; \"a\"; \"b\")", {}, "a"},
        {"If(0; \"a\"; \"b\")", {}, "b"},
        // "x" reads as an empty 0: only a result that always evaluates shows it.
        {"If(\"x\"; 1; 2)", always, "2"},
        {"If(\"x\"; 1; 2)", {}, ""},
        {"If(Empty > 0; Empty; 0)", {}, ""},
        {"If(1; 5; Other)", {}, ""},
        {"If(1; 5; Other)", second, "5"},
        {"If(Num > 0; \"big\"; Other)", {}, "big"},
        {"Choose(0; \"a\"; \"b\")", {}, "a"},
        {"Choose(1.9; \"a\"; \"b\")", {}, "b"},
        {"Choose(2; \"a\"; \"b\")", {}, ""},
        {"Choose(-1; \"a\")", {}, ""},
        // Nothing chosen has no type; a sum with it is still a number.
        {"Choose(2; 0) + 1", always, "1"},
        {"Choose(2; 0) + 1", {.type = kFieldNumber, .evaluateAlways = 1}, "1"},
        {"Choose(4294967296; \"a\")", {}, ""},
        {"Choose(-4294967296; \"a\")", {}, ""},
        {"Case(0; \"a\"; 0; \"b\")", {}, ""},
        {"Case(0; \"a\"; \"d\")", {}, "d"},
        {"Case(1; \"a\"; 1; \"b\")", {}, "a"},
        {"Case(Num > 100; \"high\"; Num > 10; \"mid\"; \"low\")", {}, "mid"},
        {"Case(1; Case(0; 1; 2); 3) & Choose(1; 4; 5)", {}, "25"},
        {"IsEmpty(Empty)", {}, "1"},
        {"IsEmpty(\"\")", {}, "0"},
        {"IsEmpty(0)", {}, "0"},
        {"IsEmpty(If(1; \"\"; Txt))", {}, "0"},
        {"IsValid(Bad)", {}, "0"},
        {"IsValid(Empty)", {}, "1"},
        {"IsValid(Num)", {}, "1"},
    };
    // The formula is printed with a failure, since the rows have no other label.
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula, c.how), c.result) << c.formula;
}

}  // namespace

namespace {

// Code assembled by hand: what compiled code never holds.
std::vector<uint8_t> Bytes(std::initializer_list<int> bytes) {
    std::vector<uint8_t> code;
    // Each value is cut to one byte, so the lists must hold numbers from 0 to 255.
    for (int b : bytes) code.push_back(uint8_t(b));
    return code;
}

TEST_F(FormulaEvaluatorTest, DamagedCodeGivesNoResult) {
    const How always{.evaluateAlways = 1};
    const std::vector<uint8_t> one = Compile("1").bytes;
    // The intact code must give 1 first; otherwise the empty result of the shortened copy below
    // would prove nothing.
    ASSERT_EQ(Run(one, always), "1");
    // Each row breaks one thing the evaluator relies on: operands that lie wholly within the code,
    // enough values on the stack for an operator or function, and exactly one value left at the
    // end.
    const struct {
        const char* what;
        std::vector<uint8_t> code;
    } cases[] = {
        {"no code", {}},
        {"a number cut short", {one.begin(), one.end() - 1}},
        {"a text longer than the code", Bytes({kOpText, 5, 'a', 'b'})},
        {"a field reference cut short", Bytes({kOpField, 3, 1})},
        {"a status flag without its byte", Bytes({kOpStatusFlag})},
        {"opcode 200", Bytes({kOpText, 1, 'a', 200})},
        {"a function still to come", Bytes({kOpText, 1, 'a', kOpFirstFunction})},
        {"an operator without operands", Bytes({kOpAdd})},
        {"an operator with one operand", Bytes({kOpText, 1, 'a', kOpConcatenate})},
        {"If with two arguments", Bytes({kOpText, 1, 'a', kOpText, 1, 'b', 50})},
        {"Choose without its mark", Bytes({kOpText, 1, 'a', kOpText, 1, 'b', 33})},
        {"two values left", Bytes({kOpText, 1, 'a', kOpText, 1, 'b'})},
        {"only a mark", Bytes({kOpArgumentList})},
    };
    // Evaluated always, so an empty result comes from the damage and not from the rule about empty
    // fields.
    for (const auto& c : cases) EXPECT_EQ(Run(c.code, always), "") << c.what;
    // An end-run opcode stops with the stack as it stands.
    EXPECT_EQ(Run(Bytes({kOpText, 1, 'a', 14, kOpText, 1, 'b'}), always), "a");
    // A field that does not resolve: empty and of no type.
    EXPECT_EQ(Run(Bytes({kOpField, 1, 200, 53}), always), "0");
    EXPECT_EQ(Run(Bytes({kOpField, 1, 200, 52}), always), "1");
}

TEST_F(FormulaEvaluatorTest, LongTextsAreCutOnlyForTheShortBuffer) {
    std::string a(300, 'x'), b = a;
    // The only difference is at offset 289, beyond the 255 characters a short buffer holds.
    b[289] = 'y';
    Field("A", kFieldText);
    Field("B", kFieldText);
    Put(1, "A", a);
    Put(1, "B", b);
    EXPECT_EQ(Eval("A"), a.substr(0, 255));
    // The same value delivered in a handle keeps its full 300 characters.
    EXPECT_EQ(Eval("A", {.handle = true}), a);
    EXPECT_EQ(Eval("A & B", {.handle = true}), a + b);
    // The comparisons reach past the first 255 characters.
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"A = B", "0"}, {"A <> B", "1"}, {"A < B", "1"},    {"B > A", "1"},
        {"A = A", "1"}, {"A >= A", "1"}, {"A = Left", "0"},
    };
    Field("Left", kFieldText);
    // Equal to the first 255 characters of A. A comparison that stopped there would wrongly find
    // the two equal. The field may be called Left because without a parenthesis the word reads as
    // a name.
    Put(1, "Left", a.substr(0, 255));
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula), c.result) << c.formula;
    // 64,000 characters at most: a longer concatenation gives no result.
    std::string formula = "A";
    // With the first A this makes 213 values of 300 characters, 63,900 in all. One more would make
    // 64,200, which is over the limit.
    for (int i = 0; i < 212; ++i) formula += " & A";
    EXPECT_EQ(Eval(formula, {.handle = true}).size(), 213u * 300u);
    EXPECT_EQ(Eval(formula + " & A", {.handle = true}), "");
}

TEST_F(FormulaEvaluatorTest, RepetitionsFollowTheOneComputed) {
    Field("Rep", kFieldText, kFieldData, field_options::kRepeating, 10);
    for (const auto& [repetition, text] : {std::pair{1, "a"}, {3, "c"}, {7, "g"}})
        Put(1, "Rep", text, uint16_t(repetition));
    // Num does not repeat, so at repetition 2 it is empty. With repeatingOnly set, only repeating
    // fields follow the repetition and Num is read at its first, which makes "Rep & Num" give g12
    // at repetition 7.
    const struct {
        const char* formula;
        How how;
        const char* result;
    } cases[] = {
        {"Rep", {.repetition = 3}, "c"},
        {"Rep", {.repetition = 2}, ""},
        {"Num", {.repetition = 2}, ""},
        {"Num", {.repetition = 2, .repeatingOnly = 1}, "12"},
        {"Rep & Num", {.repetition = 7, .repeatingOnly = 1}, "g12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.formula, c.how), c.result) << c.formula << " " << c.how.repetition;

    // A calculation whose value does not vary by repetition is read at its first.
    const Key once = Calculation("Once", kFieldText, "Txt", field_options::kRepeating, 5);
    // Before the key below is stored, the calculation is read at repetition 2, where it has no
    // value.
    EXPECT_EQ(Eval("Once", {.repetition = 2}), "");
    // Adds the calculation to the set of those with a single value. The joined keys are
    // temporaries that live until the end of the whole statement, so the nested data pointers stay
    // valid for the call.
    SlotPutKey(d_->databaseFile,
               JoinKeys(dependency_keys::kLevel.data(),
                        JoinKeys(dependency_keys::kSingleValueSet.data(), once.data()).data())
                   .data());
    EXPECT_EQ(Eval("Once", {.repetition = 2}), "abc");

    // Later repetitions with values: stored ones looked up, calculated ones evaluated.
    Calculation("Echo", kFieldText, "Rep", field_options::kRepeating, 10);
    RelationInstance* i = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), nullptr, 0, &i));
    for (const char* name : {"Rep", "Echo"}) {
        FieldRefRecord ref;
        // A key of length zero: the field is reached without a relationship.
        const uint8_t none[] = {0};
        ASSERT_TRUE(ResolveFieldRefByParts(d_, none, keys_[name].data(), &ref));
        std::string walk;
        int16_t next = 0;
        // Looks for the next repetition with a value after the one in the reference, so the
        // reference has to be moved on in each round.
        while (NextStoredRepetition(i, &ref, &next)) {
            walk += std::to_string(next) + " ";
            // Without progress the loop would never end, so the test stops here instead.
            ASSERT_GT(next, ref.repetition);
            ref.repetition = next;
        }
        // Repetition 1 has a value too, but the search starts after it.
        EXPECT_EQ(walk, "3 7 ") << name;
    }
    CloseRelationInstance(&i);
    // Checked once the instance is closed: an evaluation above that left a relation open would
    // show here.
    EXPECT_EQ(RecordState().relationsInUse, 0);
}

TEST_F(FormulaEvaluatorTest, ThroughTheRecordLayer) {
    const Key twice = Calculation("Twice", kFieldNumber, "Num * 2");
    const Key self = Calculation("Self", kFieldText, "Self & \"x\"");
    RelationInstance* i = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), nullptr, 0, &i));
    // Returns the error code and passes the text out through the pointer. It uses EXPECT because
    // the fatal ASSERT macros need a function that returns nothing.
    const auto read = [&](const Key& field, std::string* out) {
        FieldRefRecord ref;
        const uint8_t none[] = {0};
        EXPECT_TRUE(ResolveFieldRefByParts(d_, none, field.data(), &ref));
        // Cleared so that the length byte is 0, and the text empty, if nothing is delivered.
        uint8_t text[256] = {0};
        FieldValueAccessor a;
        InitValueAccessor(text, nullptr, 0, &a);
        const int16_t e = GetFieldValue(i, &ref, &a);
        *out = std::string(text + 1, text + 1 + text[0]);
        return e;
    };
    std::string value;
    EXPECT_EQ(read(twice, &value), 0);
    EXPECT_EQ(value, "24");
    // A calculation reading itself ends on the stack guard: no value.
    EXPECT_EQ(read(self, &value), 0);
    EXPECT_EQ(value, "");

    // Validation by calculation: the result as a number, then its truth.
    FieldRefRecord num;
    const uint8_t none[] = {0};
    ASSERT_TRUE(ResolveFieldRefByParts(d_, none, keys_["Num"].data(), &num));
    // Num is 12 in record 1. "0" & "0" gives the text 00, which is not empty but is 0 as a number,
    // hence false. A formula without a result counts as false too.
    for (const auto& [formula, truth] : {std::pair{"Num > 5", true},
                                         {"Num > 50", false},
                                         {"\"0\" & \"0\"", false},
                                         {"Empty", false}}) {
        const formulatest::Compiled c = Compile(formula);
        Handle h = NewHandle(uint32_t(c.bytes.size()));
        std::memcpy(*h, c.bytes.data(), c.bytes.size());
        // Each round replaces the validation code of Num, while the open instance stays the same.
        PutFieldBigRecord(d_, keys_["Num"].data(), kFieldValidationCodeKind, h);
        DisposeHandle(h);
        EXPECT_EQ(ValidationCalcIsTrue(i, &num, nullptr), truth) << formula;
    }

    // Replace's calculated result: each value as its own type's text.
    for (const auto& [formula, result] :
         {std::pair{"Txt & \"-\" & Num", "abc-12"}, {"Day + 1", "3/16/2024"}, {"Empty", ""}}) {
        const formulatest::Compiled c = Compile(formula);
        Handle code = NewHandle(uint32_t(c.bytes.size()));
        std::memcpy(*code, c.bytes.data(), c.bytes.size());
        // Starts as null and may stay so when there is no result; the check below takes that as an
        // empty text.
        Handle out = nullptr;
        ::Calc().EvaluateCalculation(d_, code, i, &out);
        EXPECT_EQ(out ? std::string(*out, *out + GetHandleSize(out)) : "", result) << formula;
        // The result handle belongs to the caller, who must release it.
        if (out) DisposeHandle(out);
        DisposeHandle(code);
    }
    CloseRelationInstance(&i);
}

// Values read once for a record serve its later formulas only while
// nothing changed: every change below shows in the next evaluation.
TEST_F(FormulaEvaluatorTest, NoValueOutlivesAChange) {
    // Reads a number field and a text field, so a stale value of either one shows in the result.
    const std::string formula = "Num * 2 & \"/\" & Txt";
    const uint8_t none[] = {0};
    FieldRefRecord txt;
    ASSERT_TRUE(ResolveFieldRefByParts(d_, none, keys_["Txt"].data(), &txt));
    const auto store = [&](RelationInstance* i, const std::string& text) {
        // The length goes into the first byte, so the text may have at most 255 characters.
        uint8_t buffer[256] = {uint8_t(text.size())};
        std::memcpy(buffer + 1, text.data(), text.size());
        FieldValueAccessor a;
        InitValueAccessor(buffer, nullptr, int32_t(text.size()), &a);
        EXPECT_EQ(StoreFieldValue(i, &txt, &a, 0, nullptr), 0) << text;
    };
    // Evaluated in an instance that stays open across the change.
    const auto evalIn = [&](RelationInstance* i) {
        // The formula text is the same each time, so a different result can only come from the
        // values or the separators.
        const formulatest::Compiled c = Compile(formula);
        Handle code = NewHandle(uint32_t(c.bytes.size()));
        std::memcpy(*code, c.bytes.data(), c.bytes.size());
        FieldRefRecord field = ResultField({});
        // A cleared buffer reads as empty text if the evaluation delivers nothing.
        uint8_t text[256] = {0};
        FieldValueAccessor a;
        InitValueAccessor(text, nullptr, 0, &a);
        uint8_t more = 0;
        EvaluateFormula(i, &field, &a, code, &more, 0, 0, 1, 0);
        DisposeHandle(code);
        return std::string(text + 1, text + 1 + text[0]);
    };
    // Record 2 gets values unlike those of record 1. If they were kept for the wrong record,
    // 10/two would appear where record 1's result is expected.
    Put(2, "Num", "5");
    Put(2, "Txt", "two");
    RelationInstance* i = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), nullptr, 0, &i));
    // Stores go straight to the record, as a record loop's do.
    SetRelationFlag(i, 1);
    // The steps build on each other and must run in this order. For the separators, "2,5" is 2.5
    // while the comma is the decimal separator, which gives 5. Once the point is back the comma no
    // longer counts and the same stored text reads as 25, which gives 50.
    struct Step {
        const char* change;
        std::function<void()> make;
        std::string value;  // record 1's, in the open instance and in a new one
    } const steps[] = {
        {"none", [] {}, "24/abc"},
        {"a value put", [&] { Put(1, "Num", "13"); }, "26/abc"},
        {"a value stored", [&] { store(i, "def"); }, "26/def"},
        {"another record read between",
         [&] { EXPECT_EQ(Eval(formula, How{.record = 2}), "10/two"); }, "26/def"},
        {"the decimal separator", [&] { Put(1, "Num", "2,5"), Separators(';', ','); }, "5/def"},
        {"back", [&] { Separators(';', '.'); }, "50/def"},
        {"a value deleted",
         [&] {
             // Deletes the stored value by its key, without going through the instance or a field
             // store.
             SlotDelete(d_->workingFile, Join({Key{2, 1, 5}, RecordKey(1), keys_["Num"]}).data());
         },
         "/def"},
        {"a value put again", [&] { Put(1, "Num", "4"); }, "8/def"},
        {"an edit",
         [&] {
             // The flag is cleared before the edit begins, so the store that follows belongs to
             // the edit and no longer goes straight to the record.
             SetRelationFlag(i, 0);
             EXPECT_EQ(BeginRecordEdit(i, 0), 0);
             store(i, "ghi");
         },
         "8/ghi"},
    };
    // Each change comes right after the open instance read the values.
    EXPECT_EQ(evalIn(i), "24/abc");
    for (const Step& step : steps) {
        step.make();
        // Three evaluations for each change: in the instance that read the old values, in a new
        // one, and in the first again after the new one has read the record.
        EXPECT_EQ(evalIn(i), step.value) << step.change;
        EXPECT_EQ(Eval(formula), step.value) << step.change << ", new instance";
        EXPECT_EQ(evalIn(i), step.value) << step.change << ", again";
    }
    // The last step leaves its edit open for the checks, so it is ended here before the instance
    // is closed.
    EndRecordEdit(i);
    CloseRelationInstance(&i);
}

// Replace with a calculated result over the found set, through the
// evaluator: each record's result stored in it, the second run reading
// what the first stored.
TEST_F(FormulaEvaluatorTest, ReplaceStoresEachRecordsCalculatedResult) {
    // The key of the found set. Joined with a record key below it makes that record a member, and
    // the same key opens the instance for Replace.
    const Key all = {2, 1, 13};
    // A missing value and an unreadable one are included to show that Replace still stores a
    // result for them.
    const std::vector<std::string> start = {"12", "5", "", "abc"};
    for (uint32_t r = 1; r <= start.size(); ++r) {
        Put(r, "Num", start[r - 1]);
        // Txt tells the records apart, so a result stored in the wrong one would be noticed.
        Put(r, "Txt", "t" + std::to_string(r));
        SlotPutKey(d_->databaseFile, Join({all, RecordKey(r)}).data());
    }
    const formulatest::Compiled c = Compile("Num * 2 + 1");
    ASSERT_TRUE(c.ok);
    // A script step's options: stored big-endian, the flat calculation after them.
    const size_t flat = size_t(kFlatCalculationHead) + c.bytes.size();
    // Cleared, so the options not set below are zero.
    Handle options = NewHandleClear(uint32_t(replace_options::kFixedSize + flat));
    auto* o = reinterpret_cast<uint8_t*>(*options);
    o[replace_options::kMode] = kReplaceCalculated;
    // The increment is a four-byte big-endian number, and its last byte alone makes it 1.
    o[replace_options::kIncrement + 3] = 1;
    // The shifts are 24, 16, 8 and 0, so the highest byte is written first. This length covers the
    // calculation's head and its code.
    for (int b = 0; b < 4; ++b) o[replace_options::kCalcLength + b] = uint8_t(flat >> (24 - 8 * b));
    uint8_t* calculation = o + replace_options::kCalculation;
    // The head holds the result type in byte 0 and the length of the code alone in bytes 2 to 5;
    // the code follows the head.
    calculation[0] = kFieldNumber;
    for (int b = 0; b < 4; ++b) calculation[2 + b] = uint8_t(c.bytes.size() >> (24 - 8 * b));
    std::memcpy(calculation + kFlatCalculationHead, c.bytes.data(), c.bytes.size());
    const ReplaceStep step{options, false};
    FieldRefRecord num;
    const uint8_t none[] = {0};
    ASSERT_TRUE(ResolveFieldRefByParts(d_, none, keys_["Num"].data(), &num));
    // Replace evaluates always: an empty or unreadable value counts as 0.
    for (const std::vector<std::string>& after :
         {std::vector<std::string>{"25", "11", "1", "1"}, {"51", "23", "3", "3"}}) {
        RelationInstance* i = nullptr;
        // Opened anew on the found set for each run. For the record with 12 the first run stores
        // 12 * 2 + 1 = 25 and the second 25 * 2 + 1 = 51; the empty and the unreadable value
        // become 1, then 3.
        ASSERT_TRUE(OpenRelationInstance(d_, RecordKey(1).data(), all.data(), 0, &i));
        EXPECT_EQ(ReplaceContents(i, &num, &step), 0);
        // Closed before the check, so the values are read back by separate evaluations from what
        // was stored.
        CloseRelationInstance(&i);
        for (uint32_t r = 1; r <= after.size(); ++r)
            EXPECT_EQ(Eval("Num & \"/\" & Txt", How{.record = r}),
                      after[r - 1] + "/t" + std::to_string(r))
                << r;
    }
    // Both runs use the same options, so the handle is released only after the loop.
    DisposeHandle(options);
}

}  // namespace
