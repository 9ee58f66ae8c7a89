// The opcode table and the walks over hand-assembled formula code, and the
// texts of the compilation errors.
#include "app/calc/formula_code.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/field_records.h"
#include "app/records/named_errors.h"
#include "app/slots/slots.h"
#include "app_fixture.h"
#include "engine/field_defs.h"
#include "field_file_support.h"

namespace {

using Code = std::vector<uint8_t>;

// A small assembler of formula code, as the compiler will write it.
struct Assembler {
    Code code;
    // Writes the opcode and then the eight bytes of the double, highest first, whatever the byte
    // order of the machine running the test. Like the other methods it returns the assembler, so
    // that calls can be chained in code order.
    Assembler& Number(double x) {
        code.push_back(kOpNumber);
        const uint64_t bits = std::bit_cast<uint64_t>(x);
        for (int shift = 56; shift >= 0; shift -= 8) code.push_back(uint8_t(bits >> shift));
        return *this;
    }
    // The length goes into one byte, so s must not exceed 255 characters. A longer text would be
    // written with a wrapped length, and the walk would take its tail for instructions.
    Assembler& Text(const std::string& s) {
        code.push_back(kOpText);
        code.push_back(uint8_t(s.size()));
        code.insert(code.end(), s.begin(), s.end());
        return *this;
    }
    // The reference brings its own length byte, so nothing is added between it and the opcode: {1,
    // 3} becomes the opcode, 1, 3. Pass kOpFieldAlone where a function takes a field and not an
    // expression.
    Assembler& Field(Code reference, uint8_t op = kOpField) {
        code.push_back(op);
        code.insert(code.end(), reference.begin(), reference.end());
        return *this;
    }
    Assembler& Op(uint8_t op) {
        code.push_back(op);
        return *this;
    }
};

// InstructionLength takes an offset into the code and returns the opcode and its operand together,
// so adding the result to the offset gives the next instruction.
TEST(FormulaCode, InstructionLengths) {
    // An empty text still has its length byte. The instruction is therefore two bytes long and the
    // addition starts at offset 2.
    const Code empty = Assembler().Text("").Op(kOpAdd).code;  // 5, 0 steps 2
    EXPECT_EQ(InstructionLength(empty, 0), 2u);
    EXPECT_EQ(InstructionLength(empty, 2), 1u);
    // The number's bytes look like field opcodes; the walk steps over them.
    const Code number = Assembler().Number(std::bit_cast<double>(0x0707070707070707ull)).code;
    EXPECT_EQ(InstructionLength(number, 0), 9u);
    const Code status = {kOpStatusFlag, 2, kOpStatus};
    EXPECT_EQ(InstructionLength(status, 0), 2u);
    EXPECT_EQ(InstructionLength(status, 2), 1u);
    // An operand that runs past the end.
    EXPECT_EQ(InstructionLength(Code{kOpNumber, 1, 2}, 0), 0u);
    // The operand claims three bytes and only one follows. The answer is 0, which a walk has to
    // test for, because adding it to the offset would not move forward.
    EXPECT_EQ(InstructionLength(Code{kOpField, 3, 1}, 0), 0u);
    // Here even the length byte is absent, so the length has to be checked before it is read.
    EXPECT_EQ(InstructionLength(Code{kOpText}, 0), 0u);
}

// Samples the table at its edges as well as inside it: 106 and 123 bound the unused stretch
// between Year at 105 and External at 124, and 200 lies beyond the last function tried. An opcode
// without a name has -1 arguments, which keeps it apart from a constant with 0.
TEST(FormulaCode, TheOpcodeTable) {
    struct Case {
        uint8_t op;
        Operand operand;
        const char* name;
        int arguments;
        bool variadic;
    };
    const Case cases[] = {
        {kOpAdd, Operand::kNone, "+", 2, false},
        {kOpText, Operand::kCounted, "text constant", 0, false},
        {kOpNumber, Operand::kDouble, "number constant", 0, false},
        {kOpStatusFlag, Operand::kByte, "status flag", 0, false},
        {kOpEndOfFormula, Operand::kNone, nullptr, -1, false},
        {kOpConcatenate, Operand::kNone, "&", 2, false},
        {29, Operand::kNone, "Abs", 1, false},
        {32, Operand::kNone, "Case", 2, true},
        {kOpGetSummary, Operand::kNone, "GetSummary", 2, false},
        {74, Operand::kNone, "Position", 4, false},
        {91, Operand::kNone, "Sum", 1, true},
        {105, Operand::kNone, "Year", 1, false},
        {106, Operand::kNone, nullptr, -1, false},
        {123, Operand::kNone, nullptr, -1, false},
        {124, Operand::kNone, "External", 2, false},
        {136, Operand::kNone, "FieldBounds", 3, false},
        {200, Operand::kNone, nullptr, -1, false},
    };
    for (const Case& c : cases) {
        const OpcodeInfo& info = OpcodeInfoOf(c.op);
        EXPECT_EQ(info.operand, c.operand) << int(c.op);
        // A missing name is turned into an empty string on both sides, because building a
        // std::string from a null pointer is undefined.
        EXPECT_EQ(info.name ? std::string(info.name) : "", c.name ? c.name : "") << int(c.op);
        EXPECT_EQ(info.arguments, c.arguments) << int(c.op);
        EXPECT_EQ(info.variadic, c.variadic) << int(c.op);
    }
    EXPECT_STREQ(StatusFlagName(2), "CurrentDate");
    EXPECT_STREQ(StatusFlagName(36), "CurrentRecordID");
    // 36 is the last flag with a name, so 37 tests the bound just past it.
    EXPECT_EQ(StatusFlagName(37), nullptr);
}

// The 8 bytes after opcode 6 are the double big-endian, as Python's
// struct.pack('>d') writes it.
TEST(FormulaCode, NumberConstantsAreBigEndian) {
    // The same values in the same order as in the script below, since its lines are compared with
    // them one by one. Change both lists together.
    const std::vector<double> xs = {1.0, -2.5, 0.1, 1E300};
    FILE* p = popen(
        "python3 -c \"import struct,sys\n"
        "for x in (1.0,-2.5,0.1,1e300): print(struct.pack('>d',x).hex())\"",
        "r");
    ASSERT_NE(p, nullptr);
    char line[64];
    for (double x : xs) {
        // Without python3 the shell still starts, so popen succeeds and the failure appears here,
        // as a missing line of output.
        ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
        const Code code = Assembler().Number(x).code;
        std::string hex;
        char pair[3];
        // Starts at 1 to leave out the opcode, which the script does not print.
        for (size_t i = 1; i < code.size(); ++i) {
            std::snprintf(pair, sizeof pair, "%02x", code[i]);
            hex += pair;
        }
        // fgets keeps the line's newline, so the expected text needs one too.
        EXPECT_EQ(hex + "\n", line) << x;
    }
    pclose(p);
    // A fixed example that does not depend on the script: 1.0 is 3F F0 followed by six zero bytes,
    // after opcode 6.
    EXPECT_EQ(Assembler().Number(1.0).code, (Code{6, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
}

// A field reference as the record layer passes it: the operand, length
// byte first, as a length-prefixed string.
Code Ref(const Code& operand) {
    // The result carries two lengths. The operand {1, 3} becomes {2, 1, 3}: the outer 2 counts the
    // operand, whose own length byte 1 counts the single byte after it.
    Code r{uint8_t(operand.size())};
    r.insert(r.end(), operand.begin(), operand.end());
    return r;
}

// A match needs the whole operand of a field instruction to be equal. Finding the same bytes
// elsewhere in the code is not enough, which is why the search has to walk instruction by
// instruction.
TEST(FormulaCode, FieldReferencesAreFoundOnlyInFieldInstructions) {
    // The related reference ends in 1, 3, the very bytes of amount, so a comparison of the tail
    // alone would wrongly find the field in it.
    const Code amount = {1, 3}, group = {1, 9}, related = {5, 0, 1, 4, 1, 3};
    struct Case {
        const char* what;
        Code code;
        Code reference;
        bool found;
    };
    const Case cases[] = {
        {"Sum(Amount)", Assembler().Field(amount, kOpFieldAlone).Op(91).code, amount, true},
        {"Sum(A; B)", Assembler().Op(kOpArgumentList).Field({1, 2}).Field(amount).Op(91).code,
         amount, true},
        {"GetSummary's first argument",
         Assembler().Op(kOpGetSummary).Field(amount).Field(group).code, amount, true},
        {"GetSummary's second argument",
         Assembler().Op(kOpGetSummary).Field(amount).Field(group).code, group, true},
        {"a reference's bytes inside a text",
         Assembler().Text(std::string{kOpField, 1, 3}).Op(kOpAdd).code, amount, false},
        {"a reference's bytes inside a number",
         Assembler().Number(std::bit_cast<double>(0x0701030701030000ull)).code, amount, false},
        {"a related field", Assembler().Field(related).code, related, true},
        {"the same field through a relationship", Assembler().Field(related).code, amount, false},
        {"a longer reference", Assembler().Field({2, 3, 1}).code, amount, false},
        {"no code", Code{}, amount, false},
        // The reference lies past the length given: nothing beyond is read.
        {"cut mid-operand", Code{kOpNumber, 0, 0, 0, kOpField, 1, 3}, amount, false},
    };
    for (const Case& c : cases) {
        // Exactly the code's bytes, so that a read beyond them is caught.
        std::vector<uint8_t> code(c.code);
        const Code reference = Ref(c.reference);
        // Empty code is passed as a null pointer with length 0, which has to answer false without
        // touching the pointer.
        EXPECT_EQ(FormulaReferencesField(reference.data(), code.empty() ? nullptr : code.data(),
                                         int32_t(code.size())),
                  c.found)
            << c.what;
    }
    // A length ending inside the reference's operand answers false.
    const Code whole = Assembler().Text("ab").Field(amount).code;
    const Code reference = Ref(amount);
    EXPECT_TRUE(FormulaReferencesField(reference.data(), whole.data(), int32_t(whole.size())));
    // The text takes four bytes and the field instruction three, seven in all. With a length of
    // six the last byte of the reference is outside, so the instruction counts as incomplete even
    // though the buffer still holds the byte.
    EXPECT_FALSE(FormulaReferencesField(reference.data(), whole.data(), int32_t(whole.size()) - 1));
}

// Provides a document with one field of each class under test, numbered 1 to 5, so that the
// formulas below can name a class by its serial.
class FormulaStorageTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("CALC.QZ3");
        ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc_));
        const std::pair<uint8_t, uint8_t> fields[] = {{1, kFieldData},
                                                      {2, kFieldStoredCalc},
                                                      {3, kFieldSummary},
                                                      {4, kFieldUnstoredCalc},
                                                      {5, kFieldGlobal}};
        for (const auto& [serial, fieldClass] : fields) {
            // The key is the field's operand with its length in front, so the field stored under
            // {2, 1, 3} is the one a formula names as {1, 3}.
            const uint8_t key[] = {2, 1, serial};
            // Cleared first, so that the members not set below are zero and not leftovers from the
            // stack.
            FieldDefSummary s{};
            s.fieldClass = fieldClass;
            s.type = kFieldNumber;
            s.access = 1;
            s.repetitions = 1;
            FD_PutFieldDefinition(SlotEntry(doc_.workingFile).handle, key, &s);
        }
    }
    void TearDown() override {
        // The document's file is closed before the base class takes down what SetUp started first,
        // the reverse of the order there.
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    DocumentRecord doc_;
};

// One reference is enough to force a calculation to be unstored: 2 times field 4 is unstored
// because field 4 is. A related field counts even when its last bytes are those of plain data
// field 1, and GetSummary counts although both of its arguments here are stored fields. A field
// that does not exist forces nothing.
TEST_F(FormulaStorageTest, WhatMakesACalculationUnstored) {
    struct Case {
        const char* what;
        Code code;
        bool unstored;
    };
    const Case cases[] = {
        {"a data field and a stored calculation",
         Assembler().Field({1, 1}).Field({1, 2}).Op(kOpAdd).code, false},
        {"a summary", Assembler().Field({1, 3}).code, true},
        {"an unstored calculation", Assembler().Number(2).Field({1, 4}).Op(kOpMultiply).code, true},
        {"a global", Assembler().Field({1, 5}, kOpFieldAlone).Op(91).code, true},
        {"a related field", Assembler().Field({5, 0, 1, 4, 1, 1}).code, true},
        {"GetSummary", Assembler().Op(kOpGetSummary).Field({1, 1}).Field({1, 2}).code, true},
        {"a global's bytes in a text", Assembler().Text(std::string{kOpField, 1, 5}).code, false},
        {"a missing field", Assembler().Field({1, 9}).code, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> code(c.code);
        // The document is passed along with the code because the code holds only references. The
        // class of each field comes from its definition in the document.
        EXPECT_EQ(FormulaForcesUnstored(&doc_, code.data(), int32_t(code.size())), c.unstored)
            << c.what;
    }
}

class FormulaErrorsTest : public apptest::AppTest {};

// The texts are compared in full, so double spaces and the capitals of function names matter, and
// a change of wording has to be made here as well.
TEST_F(FormulaErrorsTest, EachCompileErrorShowsItsMessage) {
    const std::pair<int16_t, const char*> cases[] = {
        {kFormulaTooLong,
         "This formula is too long to be calculated.  Break it up into two "
         "formulas."},
        {kFormulaFieldAloneExpected,
         "In AVERAGE, COUNT, EXTEND, GETREPETITION, MAX, MIN, NPV, STDEV, SUM or GETSUMMARY, an "
         "expression was found where a field alone is needed."},
        {kFormulaTooFewSeparators, "There are too few separators in this function."},
        {kFormulaTooManySeparators, "There are too many separators in this function."},
        {kFormulaTooManyRightParens, "There are more \")\" than there are \"(\"."},
        {kFormulaTooManyLeftParens, "There are more \"(\" than there are \")\"."},
        {kFormulaOperandExpected,
         "A number, text constant, field name, or \"(\" is expected here."},
        {kFormulaOperatorExpected, "An operator (e.g. +, -, *, ...) is expected here."},
        {kFormulaFunctionNotFound,
         "Either an operator was omitted, this function cannot be found, "
         "or \"(\" was not expected here."},
        {kFormulaBadNumber, "This number cannot be evaluated."},
        {kFormulaFieldNotFound, "This field cannot be found."},
        {kFormulaFieldInvalid, "This field is invalid."},
        {kFormulaTextUnended,
         "This text constant does not end with a quotation mark (\") or is "
         "longer than 253 characters."},
        {kFormulaNestedGetSummary,
         "This expression is too complicated. GETSUMMARY functions "
         "cannot be nested within other GETSUMMARY functions."},
        {kFormulaSummaryExpected,
         "Only Summary fields are allowed as the first argument in a GETSUMMARY function."},
        {kFormulaSecondSummary,
         "The second argument in a GETSUMMARY function cannot be a Summary "
         "field unless it is the same field as the first argument."},
        {kFormulaUnknownStatusFlag, "This constant is not a recognized status flag."},
        {kFormulaSummarizedType,
         "The summarized field must be a Number, Date, Time or Calculation field."},
        {kFormulaCircular,
         "This field cannot be used here because it would cause a circular definition."},
    };
    for (const auto& [code, message] : cases) {
        responder.ExpectAlert(1510, 1);
        // ReportNamedError takes the code by address and could change it, so it gets a copy, and
        // the copy is compared with the original afterwards.
        int16_t shown = code;
        ReportNamedError(nullptr, nullptr, &shown, nullptr);
        EXPECT_EQ(shown, code);  // a plain error keeps its code
        // Stops the test if no alert came up, because back() on an empty list is undefined.
        ASSERT_FALSE(responder.shown().empty());
        // The list keeps the alerts of earlier cases too, so the newest one is the message for
        // this code.
        EXPECT_EQ(responder.shown().back().text, message) << code;
    }
    responder.VerifyDone();
}

}  // namespace
