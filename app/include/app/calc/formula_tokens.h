// Formula text read token by token, and its stored marked form.
//
// Formula text is a handle of bytes in the internal character set without a
// length prefix; positions are 0-based byte indexes. The tokenizer keeps its
// position as the index of the last character it consumed (-1 before the
// first token). A blank or a return separates tokens; a tab or any other
// control character belongs to a name.
//
// Token kinds and what the token (a length-prefixed string) then holds:
//   0 operator or list separator: the operator character (0xAD for <>, 0xB3
//     for >=, 0xB2 for <=), the list separator, or an operator word (upper
//     case; in compile mode its number 1 and, 2 or, 3 xor, 4 not)
//   1 number: the digits and at most one decimal separator as typed
//   2 name: the name in upper case; in compile mode the field instruction
//   3 parenthesis: "(" or ")"
//   4 function followed by "(": opcode, separator count (and 10: variadic)
//   5 function without parentheses (PI, Random, Today, DatabaseNames):
//     opcode, 0
//   6 text constant: 5, its length L, the L characters
//   7 status flag: the flag's code
// An empty token is the end of the text.
//
// Marked text (what a compile leaves in the text and a file stores): the
// typed bytes, except that each name that can change, each operator word
// and each separator is a marker whose first byte is 0:
//   0 0 0      the list separator        0 0 n      operator word n (1-4)
//   0 1        the decimal separator     0 2 L ...  a field reference
//   0 4 op     a function written with "(" (the "(" stays typed)
//   0 5 op     a function without parentheses
//   0 7 code   a status flag
// Rendering shows each marker with the names and separators of its time.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/calc/field_dependencies.h"
#include "app/files/documents.h"
#include "toolbox/types.h"

enum : uint8_t {
    kTokenOperator = 0,
    kTokenNumber = 1,
    kTokenName = 2,
    kTokenParenthesis = 3,
    kTokenFunctionCall = 4,
    kTokenFunctionAlone = 5,
    kTokenText = 6,
    kTokenStatusFlag = 7,
};

// The function and operator lists a formula is read with: English (25 with
// the operator words of 34) or local (7 with 6).
enum : int16_t {
    kLocalOperators = 6,
    kLocalFunctions = 7,
    kEnglishFunctions = 25,
    kStatusFlagNames = 28,
    kEnglishOperators = 34,
};

// One compile's or scan's reading state. ResetFormulaScanState starts it;
// the tokenizer and the compiler write it.
struct FormulaScanState {
    DocumentRecord* document = nullptr;
    Handle text = nullptr;
    int32_t position = -1;       // the last character consumed
    bool statusPending = false;  // Status( was read: the next name is a flag
    FieldScanState summary;      // GetSummary's field arguments
    int32_t positionOffset = 0;  // typed length minus marked length so far
};

// Clears the state for a new text (position -1, nothing pending).
void ResetFormulaScanState(FormulaScanState* scan, DocumentRecord* document, Handle text);

// The next token of scan->text after scan->position. 0, or the error of
// the characters from *tokenStart to the position: 102 (an operator,
// number, text or function inside GetSummary, a name of 255 characters, or
// a field not found), 3101, 3108 (an unknown function), 3109 (a second or
// lone decimal separator), 3110, 3111, 3112 (a text constant unended or
// longer than 253 characters), 3114, 3115, 3116 (no such status flag). In
// compile mode a name becomes its field instruction (opcode 8 when
// fieldAlone) and the token is marked in the text.
int16_t NextFormulaToken(FormulaScanState* scan, uint8_t* token, uint8_t* kind, int32_t* tokenStart,
                         const uint8_t* context, int16_t listId, bool compile, bool fieldAlone);

// Whether the name token names a function of the list taking parentheses
// as parenthesized says; then the token becomes opcode, separator count
// (and 10 for a variadic one, counting the call's separators from the
// scan's position).
bool LookupFunctionName(uint8_t* token, bool parenthesized, const FormulaScanState& scan,
                        int16_t listId, uint8_t listSeparator);
// The list separators at depth 1 of the call whose "(" follows position.
int32_t CountCallSeparators(Handle text, int32_t position, uint8_t listSeparator);
// Whether the token names a status flag; then it becomes the flag's code.
bool LookupStatusFlag(uint8_t* token);
// Upper-cases the name token and splits off operator words: a word at its
// start makes the token that word and *kind 0; one further in cuts the
// token before it (kind 2). true when the name was left as it was.
bool SplitOperatorWords(uint8_t* token, int16_t operatorList, uint8_t* kind);

// true unless the name reads as exactly one name token (local lists).
bool NameConflictsWithFormula(DocumentRecord* document, const uint8_t* name);

// ---- The marked form ------------------------------------------------------------------------

// Rewrites the token just read (from tokenStart through scan->position) as
// its marker; the position then points at the marker's last byte (the "("
// after a function's) and the position offset follows. An operator word's
// token becomes its number.
void MarkTokenInText(FormulaScanState* scan, uint8_t* token, uint8_t kind, int32_t tokenStart,
                     int16_t operatorList);
// The number (1-4) of an operator word; the token becomes that one byte.
// 0 when the token is no operator word.
uint8_t OperatorWordIndex(uint8_t* token, int16_t operatorList);
// Replaces the bytes start..*end (inclusive) by the replacement; *end
// becomes start + its length - 1 and *length follows. false when memory
// runs out (the text unchanged).
bool ReplaceTextRange(Handle text, const uint8_t* replacement, int32_t start, int32_t* end,
                      int32_t* length);
// Replaces every marker beginning before limit by its display text (local
// names, the document's separators in use). A marker of an unknown kind is
// removed, and so is a marker cut short with the rest of the text. The
// new length.
int32_t RenderFormulaText(DocumentRecord* document, Handle text, int32_t limit);
// The local names of a function code (opcode - 29) and a status code;
// "<unknown>" for one no entry maps to.
void FunctionNameForCode(uint8_t code, uint8_t* name);
void StatusNameForCode(uint8_t code, uint8_t* name);
