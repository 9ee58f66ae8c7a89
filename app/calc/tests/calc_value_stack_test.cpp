// The value stack: conversions between texts and numbers and the states
// they give, the rule combining two states, negligible numbers, growth.
#include "app/calc/calc_value_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/calc/value_conversions.h"
#include "app/support/memory_calls.h"
#include "app_fixture.h"

namespace {

// Drives the value stack directly, without a formula: the fixture makes a fresh stack, the push
// helpers put on a text or number with a chosen type and state, and a test calls one operation and
// reads the item back by its index. The first item on an empty stack is number 1, which is why
// tests look into items[1]. Conversions work in place, so the result stands where the operand
// stood.
class CalcValueStackTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        MakeErrorValue();
        ASSERT_TRUE(InitCalcStack(nullptr, &s_, kCalcStackStep, true));
    }
    void TearDown() override {
        FreeCalcStack(&s_);
        AppTest::TearDown();
    }
    size_t PushText(const std::string& text, uint8_t type, uint8_t state) {
        PushCalcItem(&s_);
        EXPECT_TRUE(PutItemText(&s_, s_.top, reinterpret_cast<const uint8_t*>(text.data()),
                                uint32_t(text.size())));
        SetStackItemText(&s_, s_.top, state);
        // Written after the text calls, so the given type stands whatever they set; a container
        // can thus be made from the same bytes as a text.
        s_.items[s_.top].valueType = type;
        return s_.top;
    }
    size_t PushNumber(double value, uint8_t state) {
        CalcStackItem& item = PushCalcItem(&s_);
        item.payload.number = value;
        item.valueType = kCalcNumber;
        item.state = state;
        return s_.top;
    }
    std::string TextOf(size_t i) const {
        const CalcStackItem& item = s_.items[i];
        return std::string(ItemTextBytes(item), ItemTextBytes(item) + ItemTextLength(item));
    }
    CalcValueStack s_;
};

TEST_F(CalcValueStackTest, ConversionsGiveTheirOwnStates) {
    // Text to number: a text that is no number is an empty 0, not an error.
    const struct {
        const char* text;
        uint8_t type;
        double value;
        uint8_t state;
    } toNumber[] = {
        {"abc", kCalcText, 0, kCalcEmpty},       {"12.5", kCalcText, 12.5, kCalcValue},
        {"12.5", kCalcContainer, 0, kCalcEmpty}, {"", kCalcText, 0, kCalcEmpty},
        {"7", kCalcText, 7, kCalcValue},
    };
    // The type decides before the bytes do: 12.5 held as a container gives an empty 0, while the
    // same characters held as text give 12.5, and the constant state pushed here comes back as
    // kCalcValue.
    for (const auto& c : toNumber) {
        const size_t i = PushText(c.text, c.type, kCalcConstant);
        ItemToNumber(&s_, i);
        EXPECT_FALSE(s_.items[i].holdsText) << c.text;
        EXPECT_EQ(s_.items[i].payload.number, c.value) << c.text;
        EXPECT_EQ(s_.items[i].state, c.state) << c.text;
        EXPECT_EQ(s_.items[i].valueType, kCalcNumber) << c.text;
    }
    // Number to text: empty and invalid states give the empty text.
    const struct {
        double value;
        uint8_t state;
        const char* text;
        uint8_t after;
    } toText[] = {
        {0, kCalcEmpty, "", kCalcEmpty},
        {5, kCalcConstant, "5", kCalcValue},
        {7, kCalcInvalid, "", kCalcEmpty},
        {0.25, kCalcValue, ".25", kCalcValue},
        {738960, kCalcValue, "738960", kCalcValue},
    };
    // An invalid 7 loses its digits and turns empty, while a constant 5 becomes the text 5 in
    // state kCalcValue. A fraction is written without a leading zero, so 0.25 gives .25.
    for (const auto& c : toText) {
        const size_t i = PushNumber(c.value, c.state);
        ItemToText(&s_, i);
        EXPECT_EQ(TextOf(i), c.text) << c.value;
        EXPECT_EQ(s_.items[i].state, c.after) << c.value;
        EXPECT_EQ(s_.items[i].valueType, kCalcText) << c.value;
    }
    // A container to text: emptied, no type, empty.
    const size_t box = PushText("ref", kCalcContainer, kCalcValue);
    ItemToText(&s_, box);
    EXPECT_EQ(TextOf(box), "");
    EXPECT_EQ(s_.items[box].valueType, kCalcNoType);
    EXPECT_EQ(s_.items[box].state, kCalcEmpty);
    EXPECT_FALSE(s_.allocationFailed);
}

// The table amounts to an order of strength: state 1 on either side wins, then 0, then 3; with
// none of these the left state stays. So left 4 with right 2 gives 4, left 2 with right 4 gives 2,
// and left 3 with right 0 gives 0.
TEST_F(CalcValueStackTest, StatesCombineAsTheRuleSays) {
    // Rows: left state; columns: right state 0 to 4 (a mark counts as
    // neither 0, 1 nor 3, like a constant).
    constexpr uint8_t kCombined[5][5] = {
        {0, 1, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 2}, {0, 1, 3, 3, 3}, {0, 1, 4, 3, 4},
    };
    for (const uint8_t always : {uint8_t(0), uint8_t(1)}) {
        s_.evaluateAlways = always;
        for (uint8_t l = 0; l < 5; ++l) {
            for (uint8_t r = 0; r < 5; ++r) {
                // Puts the next two operands back at items 1 and 2; the combined state is read
                // from item 1, the left operand.
                s_.top = 0;
                PushNumber(1, l);
                PushNumber(2, r);
                CombineItemStates(&s_);
                EXPECT_EQ(s_.items[1].state, always ? 1 : kCombined[l][r])
                    << int(l) << "," << int(r) << " always " << int(always);
            }
        }
    }
    s_.top = 0;
}

TEST_F(CalcValueStackTest, NegligibleNumbersAndFifteenDigits) {
    const struct {
        double x;
        bool negligible;
    } cases[] = {
        {0, true},      {2e-11, false},          {5e-12, true},
        {-5e-12, true}, {0.1 + 0.2 - 0.3, true}, {1e-11, false},
        {1, false},     {ErrorValue(), false},
    };
    // The bound lies above 5e-12 and no higher than 1e-11, and the sign does not matter. In binary
    // 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which passes as zero.
    for (const auto& c : cases) EXPECT_EQ(IsNegligible(c.x), c.negligible) << c.x;
    EXPECT_EQ(FifteenDigits(0.1 + 0.2), 0.3);
    EXPECT_EQ(FifteenDigits(123456789012345678.0), 123456789012346000.0);
    EXPECT_EQ(FifteenDigits(-2.5), -2.5);
}

TEST_F(CalcValueStackTest, GrowthStopsAtTheLimitAndLongTextsFail) {
    // With false as the last argument the count is added to the stack SetUp made: one step plus
    // the limit less one step lands exactly on the limit.
    ASSERT_TRUE(InitCalcStack(nullptr, &s_, kCalcStackLimit - kCalcStackStep, false));
    EXPECT_EQ(s_.capacity, kCalcStackLimit);
    PushNumber(3, kCalcValue);
    // A refused growth must leave capacity and items as they were, so the 3 pushed before it is
    // read again.
    EXPECT_FALSE(InitCalcStack(nullptr, &s_, kCalcStackStep, false));
    EXPECT_EQ(s_.capacity, kCalcStackLimit);
    EXPECT_EQ(s_.items[1].payload.number, 3);
    // Past 64,000 characters a text empties and allocation fails.
    const std::string longest(kCalcMaxText, 'x');
    EXPECT_EQ(TextOf(PushText(longest, kCalcText, kCalcValue)).size(), kCalcMaxText);
    EXPECT_FALSE(s_.allocationFailed);
    // PushText expects its text to be accepted, so the one that must fail is put in by hand.
    PushCalcItem(&s_);
    const std::string over(kCalcMaxText + 1, 'x');
    EXPECT_FALSE(PutItemText(&s_, s_.top, reinterpret_cast<const uint8_t*>(over.data()),
                             uint32_t(over.size())));
    EXPECT_EQ(TextOf(s_.top), "");
    EXPECT_TRUE(s_.allocationFailed);
}

}  // namespace
