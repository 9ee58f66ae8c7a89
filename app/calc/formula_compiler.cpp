// The formula compiler: tokens in, postfix byte code out, ordered by an
// operator stack and two precedence tables (letters compared by code, A
// the loosest). Only the first error is kept, its range in the coordinates
// of the text as typed.
#include "app/calc/formula_compiler.h"

#include <array>
#include <cstring>

#include "app/calc/formula_code.h"
#include "app/calc/formula_tokens.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "calc/formula_internal.h"
#include "toolbox/numerics.h"

namespace {

// The letters decide when a waiting operator is written. Opcode 0 has K and opcode 2 has L in both
// tables: when 2 arrives over 0, L is above K and 0 keeps waiting; when 0 arrives over 2, K is not
// above L and 2 is written first. Equal letters write the earlier operator first, so equals group
// from the left.
constexpr size_t kOpcodes = 137;
// Character i is the entry of opcode i; "-": never compared.
constexpr char kInputPrecedence[] =
    "KKLLO------QFPE-CJJJJJJHGOGNKPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP"
    "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP";
// Opcode 4 arrives as O but waits as M, so a second one does not write the first: a run of them
// groups from the right.
constexpr char kStackPrecedence[] =
    "KKLLM------D-B-A-JJJJJJHGIGNKPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP"
    "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP";
// "Y": an aggregate whose single argument is a field alone.
constexpr char kFieldAlone[] =
    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnYnnnYnnnnnnnnnYnYnnnnnnYnnnnnnYnnYnnnnY"
    "nnnnnnnnnnnnnnnnnnYYnYnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn";
// The extra 1 is the terminating zero. A letter lost or added would shift the entry of every later
// opcode, and this stops the build instead.
static_assert(sizeof kInputPrecedence == kOpcodes + 1 && sizeof kStackPrecedence == kOpcodes + 1 &&
              sizeof kFieldAlone == kOpcodes + 1);

struct CharTables {
    std::array<uint8_t, kOpcodes> input{}, stack{}, fieldAlone{};
    // Set last by InitFormulaCharTables; CompileFormula fills the tables on first use if nobody
    // has done so.
    bool filled = false;
};
CharTables g_tables;

// The opcode stack has 256 places: place 0 is the bottom entry, and PushEntry refuses a 256th
// above it.
constexpr size_t kStackRoom = 255;  // entries above the bottom
constexpr uint32_t kCodeStep = 255;

// Push moves to kFieldAloneNext after an aggregate's opening bracket, Operand to
// kFieldAloneWritten once the field is in the code, and the list separator or right parenthesis
// back to kNoFieldAlone. Step rejects a token that does not fit the state.
enum FieldAloneState : uint8_t { kNoFieldAlone = 0, kFieldAloneNext = 1, kFieldAloneWritten = 2 };

bool IsFunction(uint8_t op) {
    return op >= kOpFirstFunction && op <= kOpLastOpcode;
}

class Compiler {
  public:
    Compiler(DocumentRecord* d, Handle text, Handle code, const uint8_t* context, int16_t listId)
        : code_(code), context_(context), listId_(listId) {
        ResetFormulaScanState(&scan_, d, text);
        operators_ = listId == kEnglishFunctions ? kEnglishOperators : kLocalOperators;
    }

    bool Run(int32_t* errorStart, int32_t* errorEnd, int16_t* errorCode);

  private:
    bool InsideSummaryArguments() const {
        return scan_.summary.inCall && scan_.summary.argumentsPending;
    }
    // Later calls change nothing, so an error found deep in Push survives the checks made on the
    // way out. The start uses the offset saved before the token was read and the end the offset
    // after it, as reading may change the offset.
    void Fail(int16_t code) {
        if (!ok_) return;
        ok_ = false;
        error_ = code;
        start_ = tokenStart_ + offsetBefore_;
        end_ = scan_.position + 1 + scan_.positionOffset;
    }
    void Write(uint8_t byte);
    void WriteBytes(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count && ok_; ++i) Write(bytes[i]);
    }
    void WriteNumber(const uint8_t* token);
    bool PushEntry(uint8_t op) {
        if (top_ >= kStackRoom) {
            Fail(kFormulaTooLong);
            return false;
        }
        stack_[++top_] = op;
        return true;
    }
    // One slot for each separator the call must have, above its left parenthesis. List separators
    // take them off one by one, so the right parenthesis finds the left one only when the count is
    // exact.
    void PushSlots(const uint8_t* token) {
        for (uint8_t i = 0; i < token[2] && ok_; ++i) PushEntry(kOpSeparatorSlot);
    }
    void Push(uint8_t op, const uint8_t* token);
    void Operator(uint8_t* token);
    void Operand(const uint8_t* token, uint8_t kind);
    void Step(uint8_t* token, uint8_t kind);
    int16_t Read(uint8_t* token, uint8_t* kind) {
        // Both must be taken before the tokenizer runs, because Fail needs the state at the start
        // of the token. The last argument tells the tokenizer that a field alone is due.
        offsetBefore_ = scan_.positionOffset;
        tokenStart_ = scan_.position + 1;
        return NextFormulaToken(&scan_, token, kind, &tokenStart_, context_, listId_, true,
                                fieldAlone_ == kFieldAloneNext);
    }

    FormulaScanState scan_;
    Handle code_;
    const uint8_t* context_;
    int16_t listId_, operators_ = kLocalOperators;
    uint32_t written_ = 0, capacity_ = 0;
    std::array<uint8_t, kStackRoom + 1> stack_{kOpStackBottom};
    size_t top_ = 0;
    bool operandLast_ = false;
    FieldAloneState fieldAlone_ = kNoFieldAlone;
    bool ok_ = true;
    int16_t error_ = 0;
    int32_t tokenStart_ = 0, offsetBefore_ = 0, start_ = -1, end_ = -1;
};

// Grows the handle 255 bytes at a time: after a start with an empty handle the 256th byte raises
// the room from 255 to 510. The handle is dereferenced anew for each byte because resizing can
// move the block.
void Compiler::Write(uint8_t byte) {
    if (!ok_) return;
    if (written_ + 1 > capacity_) {
        SetHandleSize(code_, capacity_ + kCodeStep);
        if (MemError() != 0) {
            Fail(kFormulaTooLong);
            return;
        }
        capacity_ += kCodeStep;
    }
    reinterpret_cast<uint8_t*>(*code_)[written_++] = byte;
}

// The number typed with the document's decimal separator, stored as a
// big-endian double.
void Compiler::WriteNumber(const uint8_t* token) {
    // Works on a copy, since the token must keep its text and the conversion wants a point
    // whatever the document's decimal separator is.
    uint8_t text[256];
    PStrCopy(token, text);
    const uint8_t decimal = SeparatorsOf(scan_.document).decimal;
    for (uint8_t i = 1; i <= text[0]; ++i)
        if (text[i] == decimal) text[i] = '.';
    const double typed = PStrToDouble(text);
    uint64_t bits = 0;
    std::memcpy(&bits, &typed, sizeof bits);
    double value = 0;
    ML_Num2Double(uint32_t(bits), uint32_t(bits >> 32), &value);
    std::memcpy(&bits, &value, sizeof bits);
    Write(kOpNumber);
    // Most significant byte first, the order in which PushNumber in the evaluator shifts them in
    // again. The instruction is always nine bytes.
    for (int i = 7; i >= 0; --i) Write(uint8_t(bits >> (8 * i)));
}

// Writes the waiting operators that bind at least as tightly as the new one, then stacks the new
// one or, for closing opcodes, settles the bracket. The loop never tests top_ against 0: it relies
// on the bottom entry having a letter below every arriving one, which a table change must keep.
void Compiler::Push(uint8_t op, const uint8_t* token) {
    while (ok_ && g_tables.input[op] <= g_tables.stack[stack_[top_]]) {
        if (stack_[top_] == kOpSeparatorSlot) {
            Fail(kFormulaTooFewSeparators);
            return;
        }
        Write(stack_[top_--]);
    }
    if (!ok_) return;
    switch (op) {
        // The loop has written the operators inside the bracket. A left parenthesis is dropped
        // unwritten; a slot means the call still lacks a separator; anything else means there was
        // no bracket to close.
        case kOpRightParen:
            fieldAlone_ = kNoFieldAlone;
            if (stack_[top_] == kOpLeftParen)
                --top_;
            else
                Fail(stack_[top_] == kOpSeparatorSlot ? kFormulaTooFewSeparators
                                                      : kFormulaTooManyRightParens);
            return;
        // Takes one slot of the innermost call. A separator in a plain bracket, or one more than
        // the function takes, finds no slot and fails.
        case kOpListSeparator:
            fieldAlone_ = kNoFieldAlone;
            if (stack_[top_] == kOpSeparatorSlot)
                --top_;
            else
                Fail(kFormulaTooManySeparators);
            return;
        case kOpEndOfFormula:  // never pushed: everything above the bottom is written
            return;
        case kOpGetSummary:
            // Written at once, ahead of its arguments, because the evaluator reads the two field
            // instructions that follow it. Only the bracket and the slots are stacked, so the
            // opcode is not written a second time at the end.
            Write(kOpGetSummary);
            if (PushEntry(kOpLeftParen)) PushSlots(token);
            scan_.summary.inCall = scan_.summary.argumentsPending = scan_.summary.firstExpected =
                true;
            return;
        default:
            break;
    }
    if (!IsFunction(op)) {
        PushEntry(op);
        return;
    }
    // The function lies under its bracket, so it outlasts the right parenthesis and is written by
    // a later Push, after its arguments, as postfix needs.
    if (!PushEntry(op) || !PushEntry(kOpLeftParen)) return;
    PushSlots(token);
    const bool variadic = token[0] >= 3 && token[3] == kOpArgumentList;
    // The mark has to precede the arguments: at run time it records the stack place where the list
    // begins. A call with a single argument gets no mark.
    if (variadic && token[2] >= 1) Write(kOpArgumentList);
    // Functions marked Y need the field alone only when called without separators; 47 and 69 need
    // it as first argument however many separators they have.
    if ((g_tables.fieldAlone[op] == 'Y' && token[2] == 0) || op == 47 || op == 69)
        fieldAlone_ = kFieldAloneNext;
}

// An operator or list separator (kind 0).
void Compiler::Operator(uint8_t* token) {
    const uint8_t c = token[1];
    // Values 1 to 4 are the word numbers OperatorWordIndex stores; typed operator signs have
    // higher codes.
    const bool word = token[0] == 1 && c >= 1 && c <= 4;
    const bool isNot = word && c == 4;
    // Word operators are refused while the arguments of GetSummary are still being read.
    if (word && InsideSummaryArguments()) return Fail(kFormulaFieldAloneExpected);
    // Where an operand is due, only a sign or "not" may stand, as both are prefixes.
    if (!operandLast_ && !(c == '-' || isNot)) return Fail(kFormulaOperandExpected);
    // "not" takes its operand after it: after an operand it is one too many.
    if (operandLast_ && isNot) return Fail(kFormulaOperatorExpected);
    uint8_t op = kOpListSeparator;
    if (word) {
        static constexpr uint8_t kWords[] = {0, kOpAnd, kOpOr, kOpXor, kOpNot};
        op = kWords[c];
    } else if (c == SeparatorsOf(scan_.document).list) {
        // Tested before the signs below, so the document's own separator wins if it is one of
        // those characters.
        op = kOpListSeparator;
    } else {
        switch (c) {
            case '+':
                op = kOpAdd;
                break;
            case '-':
                // In 3-2 an operand has just ended and the minus subtracts; in 3*-2 the star came
                // last and the minus negates.
                op = operandLast_ ? kOpSubtract : kOpNegate;
                break;
            case '*':
                op = kOpMultiply;
                break;
            case '/':
                op = kOpDivide;
                break;
            case '=':
                op = kOpEqual;
                break;
            // 0xAD, 0xB3 and 0xB2 are the Mac Roman codes of the single-character signs for not
            // equal, greater or equal and less or equal.
            case 0xAD:
                op = kOpNotEqual;
                break;
            case '>':
                op = kOpGreater;
                break;
            case 0xB3:
                op = kOpGreaterOrEqual;
                break;
            case '<':
                op = kOpLess;
                break;
            case 0xB2:
                op = kOpLessOrEqual;
                break;
            case '^':
                op = kOpPower;
                break;
            case '&':
                op = kOpConcatenate;
                break;
            default:
                break;
        }
    }
    Push(op, token);
    operandLast_ = false;
}

// An operand: number, field, text constant, status flag or a function
// without parentheses (kinds 1, 2, 6, 7, 5).
void Compiler::Operand(const uint8_t* token, uint8_t kind) {
    if (operandLast_) return Fail(kFormulaOperatorExpected);
    switch (kind) {
        case kTokenNumber:
            WriteNumber(token);
            break;
        case kTokenName:
        case kTokenText:
            // The tokenizer has already put finished instructions in the token; only its length
            // byte is left out.
            WriteBytes(token + 1, token[0]);
            if (kind == kTokenName && fieldAlone_ == kFieldAloneNext)
                fieldAlone_ = kFieldAloneWritten;
            break;
        case kTokenStatusFlag:
            Write(kOpStatusFlag);
            Write(token[1]);
            break;
        default:  // pushed and closed at once, as a finished call
            // The right parenthesis removes the bracket that Push has just stacked and clears any
            // field-alone state, so the function waits like any call that has been closed.
            Push(token[1], token);
            Push(kOpRightParen, token);
            break;
    }
    operandLast_ = true;
}

void Compiler::Step(uint8_t* token, uint8_t kind) {
    if (fieldAlone_ == kFieldAloneNext && kind != kTokenName)
        return Fail(kFormulaFieldAloneExpected);
    if (fieldAlone_ == kFieldAloneWritten &&
        !(kind == kTokenOperator && token[1] == SeparatorsOf(scan_.document).list) &&
        !(kind == kTokenParenthesis && token[1] == ')'))
        return Fail(kFormulaFieldAloneExpected);
    switch (kind) {
        case kTokenOperator:
            return Operator(token);
        case kTokenParenthesis:
            if (token[1] == '(') {
                if (operandLast_) return Fail(kFormulaOperatorExpected);
                // Stacked directly, not through Push: an opening bracket must not cause waiting
                // operators to be written before their right operand exists.
                PushEntry(kOpLeftParen);
                operandLast_ = false;
            } else {
                if (!operandLast_) return Fail(kFormulaOperandExpected);
                // operandLast_ stays true, since a closed bracket counts as an operand: an
                // operator may follow, a number may not.
                Push(kOpRightParen, token);
            }
            return;
        case kTokenFunctionCall:
            if (operandLast_) return Fail(kFormulaOperatorExpected);
            Push(token[1], token);
            operandLast_ = false;
            return;
        default:
            return Operand(token, kind);
    }
}

bool Compiler::Run(int32_t* errorStart, int32_t* errorEnd, int16_t* errorCode) {
    Handle text = scan_.text;
    const int32_t typed = int32_t(GetHandleSize(text));
    int32_t length = typed;
    while (length > 0 && TextBytes(text)[length - 1] <= ' ') --length;
    // The caller's own text handle is shortened, not a copy.
    if (length != typed) SetHandleSize(text, uint32_t(length));
    if (length == 0) {
        ok_ = false;
        // The range covers everything typed: three blanks give 0 to 3.
        error_ = kFormulaOperandExpected;
        start_ = 0;
        end_ = typed;
    } else {
        capacity_ = GetHandleSize(code_) + kCodeStep;
        SetHandleSize(code_, capacity_);
        // Running out of memory here returns false with error code 0 and the range -1 to -1.
        if (MemError() != 0) ok_ = false;
    }
    uint8_t token[256], kind = 0;
    if (ok_) {
        if (const int16_t e = Read(token, &kind)) Fail(e);
    }
    // An empty token marks the end of the text.
    while (ok_ && token[0] != 0) {
        Step(token, kind);
        if (!ok_) break;
        if (const int16_t e = Read(token, &kind)) Fail(e);
    }
    if (ok_) {
        // The end of the text: an empty range after its last character.
        tokenStart_ = scan_.position + 1;
        offsetBefore_ = scan_.positionOffset;
        Push(kOpEndOfFormula, token);
        // Catches a formula such as 2+, whose operator was written without its right operand. It
        // comes before the bracket test, so the missing operand is the error reported.
        if (ok_ && !operandLast_) Fail(kFormulaOperandExpected);
        if (ok_ && top_ != 0) Fail(kFormulaTooManyLeftParens);
    }
    // Cuts off the spare room, or empties the handle after an error so that no partial code is
    // left in it.
    SetHandleSize(code_, ok_ ? written_ : 0);
    if (!ok_) {
        *errorCode = error_;
        *errorStart = start_;
        *errorEnd = end_;
    }
    return ok_;
}

}  // namespace

void InitFormulaCharTables() {
    for (size_t i = 0; i < kOpcodes; ++i) {
        g_tables.input[i] = uint8_t(kInputPrecedence[i]);
        g_tables.stack[i] = uint8_t(kStackPrecedence[i]);
        g_tables.fieldAlone[i] = uint8_t(kFieldAlone[i]);
    }
    g_tables.filled = true;
}

// An empty context string is passed on as null. On success the error range is -1 to -1 and the
// code 0; the text may lose trailing blanks, and the previous content of the code handle is
// overwritten.
bool CompileFormula(DocumentRecord* document, Handle text, Handle code, const uint8_t* context,
                    int32_t* errorStart, int32_t* errorEnd, int16_t* errorCode, int16_t listId) {
    if (!g_tables.filled) InitFormulaCharTables();
    *errorStart = -1;
    *errorEnd = -1;
    *errorCode = 0;
    Compiler compiler(document, text, code, context && context[0] ? context : nullptr, listId);
    return compiler.Run(errorStart, errorEnd, errorCode);
}
