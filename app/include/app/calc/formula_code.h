// The compiled form of a formula: a postfix sequence of one-byte opcodes,
// the handle's size its length (no header, count or terminator; size 0: no
// usable code). Opcodes 5 to 9 carry an operand in line:
//   5 text constant     length byte L (0 to 253), L bytes of text   2 + L
//   6 number constant   8 bytes, an IEEE double, big-endian         9
//   7 field value       length byte L, L bytes of field reference   2 + L
//   8 field alone       the same (an aggregate's whole field)       2 + L
//   9 status flag       one byte, the flag's code                   2
// A field reference is a field key component (L = the serial number's
// length), or for a related field a byte 0, the relationship's key
// component and the field's. Arguments stand before their function's
// opcode, except that GetSummary (48) stands before its two field
// arguments; a variadic function called with two or more arguments is
// preceded by opcode 10 before its first argument.
//
// One table (OpcodeInfoOf) tells every reader of the code what each opcode
// is: its operand, its name and how many arguments it takes.
//
// Thread: the program's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct DocumentRecord;

enum : uint8_t {
    kOpAdd = 0,
    kOpSubtract = 1,
    kOpMultiply = 2,
    kOpDivide = 3,
    kOpNegate = 4,
    kOpText = 5,
    kOpNumber = 6,
    kOpField = 7,
    kOpFieldAlone = 8,
    kOpStatusFlag = 9,
    kOpArgumentList = 10,
    // Compiling only: never in stored code.
    kOpSeparatorSlot = 11,
    kOpListSeparator = 12,
    kOpLeftParen = 13,
    kOpRightParen = 14,
    kOpStackBottom = 15,
    kOpEndOfFormula = 16,
    kOpEqual = 17,
    kOpNotEqual = 18,
    kOpGreater = 19,
    kOpGreaterOrEqual = 20,
    kOpLess = 21,
    kOpLessOrEqual = 22,
    kOpAnd = 23,
    kOpOr = 24,
    kOpNot = 25,
    kOpXor = 26,
    kOpPower = 27,
    kOpConcatenate = 28,
    kOpFirstFunction = 29,  // opcode = 29 + function code
    kOpGetSummary = 48,
    kOpIsEmpty = 52,
    kOpStatus = 87,
    kOpToday = 98,
    kOpLastOpcode = 136,
};

// How an instruction's operand follows its opcode byte.
enum class Operand : uint8_t {
    kNone,
    kCounted,  // a length byte L and L bytes
    kDouble,   // 8 bytes
    kByte,     // 1 byte
};

struct OpcodeInfo {
    Operand operand;
    // The function's or operator's name; null for the compiling-only and
    // the unnamed opcodes, which end an evaluation.
    const char* name;
    // Arguments taken: the least for a variadic function; -1 for the
    // compiling-only and unnamed opcodes.
    int8_t arguments;
    bool variadic;
};

// Every opcode 0 to 255 (those above 136 as the unnamed ones).
const OpcodeInfo& OpcodeInfoOf(uint8_t opcode);

// The length of the instruction at code[at]; 0 when its operand would run
// past the code's end.
size_t InstructionLength(std::span<const uint8_t> code, size_t at);

// true when a field instruction of the code carries exactly the reference
// (a field key or QualifiedFieldRef: length-prefixed, its content the
// operand with its length byte L); GetSummary's first argument
// counts like any field instruction, bytes inside constants never do.
// Stops at the first hit, and at an instruction that runs past length.
bool FormulaReferencesField(const uint8_t* reference, const uint8_t* code, int32_t length);

// true when a calculation with this code cannot be stored: it calls
// GetSummary, or reads a related field, a summary, an unstored calculation
// or a global field.
bool FormulaForcesUnstored(DocumentRecord* document, const uint8_t* code, int32_t length);

// Status flag names by code (1 to 36), as list 28 spells them.
const char* StatusFlagName(uint8_t code);

// Compilation errors, shown through ReportNamedError (string list 8).
enum FormulaErrorCode : int16_t {
    kFormulaFieldNotFound = 102,
    kFormulaTooLong = 3100,
    kFormulaFieldAloneExpected = 3101,
    kFormulaTooFewSeparators = 3102,
    kFormulaTooManySeparators = 3103,
    kFormulaTooManyRightParens = 3104,
    kFormulaTooManyLeftParens = 3105,
    kFormulaOperandExpected = 3106,
    kFormulaOperatorExpected = 3107,
    kFormulaFunctionNotFound = 3108,
    kFormulaBadNumber = 3109,
    kFormulaFieldInvalid = 3110,
    kFormulaCircular = 3111,
    kFormulaTextUnended = 3112,
    kFormulaNestedGetSummary = 3113,
    kFormulaSummaryExpected = 3114,
    kFormulaSecondSummary = 3115,
    kFormulaUnknownStatusFlag = 3116,
    kFormulaSummarizedType = 3117,
};
