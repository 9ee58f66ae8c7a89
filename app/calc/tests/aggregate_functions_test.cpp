// The aggregate and financial functions evaluated in formulas: over
// argument lists and over the repetitions of a field named alone, the
// states they leave in repeating calculations, and the functions that pick
// one value of a field.
#include <gtest/gtest.h>

#include <string>

#include "app/records/field_options.h"
#include "app/records/field_refs.h"
#include "evaluator_test_support.h"

namespace {

using namespace evaltest;

class AggregateFunctionsTest : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        const uint16_t repeating = field_options::kRepeating;
        Field("Amount", kFieldNumber, kFieldData, repeating, 4);
        Field("Pay", kFieldNumber, kFieldData, repeating, 3);
        Field("Nothing", kFieldNumber, kFieldData, repeating, 3);
        Field("Names", kFieldText, kFieldData, repeating, 3);
        Field("Days", kFieldDate, kFieldData, repeating, 3);
        for (const char* name : {"A", "B", "One", "Rate"}) Field(name, kFieldNumber);
        Put(1, "Amount", "1", 1);
        Put(1, "Amount", "3", 3);
        Put(1, "Pay", "100", 1);
        Put(1, "Pay", "100", 3);
        Put(1, "Names", "x", 2);
        Put(1, "Names", "y", 3);
        Put(1, "Days", "1/2/2024", 1);
        Put(1, "Days", "nope", 2);
        Put(1, "Days", "1/1/2024", 3);
        Put(1, "A", "2");
        Put(1, "One", "5");
        Put(1, "Rate", "0.5");
    }
};

TEST_F(AggregateFunctionsTest, ListsAndRepetitionsCountValidValues) {
    const How always{.evaluateAlways = 1};
    const std::string shown = kShown;
    Check({
        {"Sum(Amount)", "4"},
        {"Average(Amount)", "2"},
        {"Count(Amount)", "2"},
        {"Max(Amount)", "3"},
        {"Min(Amount)", "1"},
        {"Sum(A; B)", "2"},
        {"Count(A; B)", "1"},
        {"Average(A; B; 4)", "3"},
        {"Max(-2; -7; B)", "-2"},
        {"Min(-2; -7; B)", "-7"},
        // A text in a list counts when it reads as a number.
        {"Sum(\"3\"; 2)", "5"},
        {"Average(\"x\"; 2)", "2"},
        {"Count(\"x\"; 2)", "2"},
        {"Count(Names)", "2"},
        {"Count(Days)", "2"},
        {"0 + Max(Days)", "738887"},
        {"Average(Nothing)" + shown, ""},
        {"Average(Nothing)", "0", always},
        {"Count(Nothing)", "0", always},
        {"Max(Nothing)" + shown, ""},
        {"Max(Nothing)", "", always},
        // In a list a field stands for its value in the repetition computed.
        {"Sum(Amount; Sum(A; 1))", "4"},
        {"StDev(One)", "?"},
        {"StDevP(One)", "0"},
        {"StDev(Amount)", "1.4142135623731"},
        {"StDevP(Amount)", "1"},
        {"StDev(2; 4; 4; 4; 5; 5; 7; 9) * 1000000", "2138089.9352994"},
        {"StDevP(2; 4; 4; 4; 5; 5; 7; 9)", "2"},
        // Large, nearly equal values keep their spread (Python's statistics).
        {"StDev(1000000000.001; 1000000000.002; 1000000000.003; 1000000000.004; "
         "1000000000.005) * 1000000",
         "1581.11847388608"},
        {"StDevP(1000000000.001; 1000000000.002; 1000000000.003; 1000000000.004; "
         "1000000000.005) * 1000000",
         "1414.195355236"},
        {"StDev(Nothing)", "0", always},
        {"StDev(Nothing)" + shown, ""},
    });
}

// In a repeating calculation an aggregate of a field alone has a value in
// repetition 1 only, unless the calculation is evaluated always.
TEST_F(AggregateFunctionsTest, RepeatingCalculationsAndPickedValues) {
    const How second{.repetition = 2}, secondAlways{.evaluateAlways = 1, .repetition = 2};
    const How fourth{.repetition = 4};
    const std::string shown = kShown;
    Check({
        {"Sum(Amount)" + shown, "", second},
        {"Sum(Amount)", "4", secondAlways},
        {"Count(Amount)", "2", secondAlways},
        {"StDevP(Amount)", "1", secondAlways},
        {"Sum(A; 1)", "1", second},
        {"GetRepetition(Amount; 0)" + shown, ""},
        {"GetRepetition(Amount; 3)", "3"},
        {"GetRepetition(Amount; 2)" + shown, ""},
        {"GetRepetition(Amount; 3)" + shown, "", second},
        // Not read as repetition 1 through a 16-bit count.
        {"GetRepetition(Amount; 65537)" + shown, ""},
        {"GetRepetition(Amount; 4294967297)" + shown, ""},
        {"Extend(Rate)", ".5", second},
        {"Extend(Amount)", "1", fourth},
        {"Extend(Names)", "x"},
        {"Last(Amount)", "3"},
        {"Last(Amount)" + shown, "", fourth},
        {"Last(Names)", "y"},
        {"DateToText(Last(Days))", "1/1/2024"},
        {"Last(Nothing)" + shown, ""},
    });
}

TEST_F(AggregateFunctionsTest, FinancialFunctions) {
    const How always{.evaluateAlways = 1};
    Check({
        {"FV(100; 0.1; 2)", "210"},
        {"Round(PV(100; 0.1; 2); 10)", "173.5537190083"},
        {"PMT(1000; 0.1; 2)", "576.190476190476"},
        {"FV(100; 0; 2)", "?"},
        {"PMT(1000; 0; 2)", "500"},
        {"PV(100; 0; 2)", "200"},
        // The empty repetition is no period: 100 / 1.1 + 100 / 1.21.
        {"NPV(Pay; 0.1)", "173.553719008264"},
        {"NPV(One; 0.25)", "4"},
        {"NPV(Nothing; 0.1)" + std::string(kShown), ""},
        {"NPV(Nothing; 0.1)", "0", always},
    });
}

// Through a relationship of the file to itself (Id to Parent): record 1's
// related records are 2, 3 and 4, record 5 has none.
class RelatedAggregateTest : public EvaluatorTest {
  protected:
    void SetUp() override {
        EvaluatorTest::SetUp();
        const Key id = Field("Id", kFieldNumber), parent = Field("Parent", kFieldNumber);
        Field("Amount", kFieldNumber, kFieldData, field_options::kRepeating, 2);
        SelfRelationship(kRelation, id, parent);
        const struct {
            uint32_t record;
            const char *id, *parent, *amount, *second;
        } rows[] = {
            {1, "1", "", "100", ""}, {2, "2", "1", "1", "4"}, {3, "3", "1", "", ""},
            {4, "4", "1", "2", ""},  {5, "5", "", "7", ""},
        };
        for (const auto& r : rows) {
            Put(r.record, "Id", r.id);
            if (*r.parent) Put(r.record, "Parent", r.parent);
            if (*r.amount) Put(r.record, "Amount", r.amount);
            if (*r.second) Put(r.record, "Amount", r.second, 2);
            IndexRecord(r.record);
        }
    }
    // Code of the function over Amount through the relationship (relation
    // 0: the field of the file itself), with a second argument.
    std::vector<uint8_t> Over(uint8_t opcode, uint8_t relation, double rate = -1) {
        uint8_t ref[kFieldRefRoom] = {0};
        const Key none{0}, viaRelation{2, 1, relation};
        ComposeFieldRef(relation ? viaRelation.data() : none.data(), keys_["Amount"].data(), 1,
                        ref);
        std::vector<uint8_t> code{kOpFieldAlone};
        code.insert(code.end(), ref + 1, ref + 1 + ref[0]);
        if (rate >= 0) {
            const formulatest::Compiled c = Compile(std::to_string(rate));
            code.insert(code.end(), c.bytes.begin(), c.bytes.end());
        }
        code.push_back(opcode);
        return code;
    }
    static constexpr uint8_t kRelation = 3, kSum = 91, kCount = 35, kLast = 54, kNPV = 69;
};

TEST_F(RelatedAggregateTest, RelatedRecordsAreWalkedRepetitionByRepetition) {
    const How first{.record = 1}, none{.record = 5};
    EXPECT_EQ(Run(Over(kSum, kRelation), first), "7");
    EXPECT_EQ(Run(Over(kCount, kRelation), first), "3");
    EXPECT_EQ(Run(Over(kLast, kRelation), first), "2");
    // 1 / 1.5 + 4 / 2.25 + 2 / 3.375: the empty record is no period.
    EXPECT_EQ(Run(Over(kNPV, kRelation, 0.5), first), "3.03703703703704");
    EXPECT_EQ(Run(Over(kSum, 0), first), "100");
    EXPECT_EQ(Run(Over(kSum, kRelation), none), "");
    EXPECT_EQ(Run(Over(kSum, kRelation), {.evaluateAlways = 1, .record = 5}), "");
    // A relationship that does not exist gives no result.
    EXPECT_EQ(Run(Over(kSum, 9), first), "");
    EXPECT_EQ(RecordState().relationsInUse, 0);
}

}  // namespace
