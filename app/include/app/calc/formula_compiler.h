// Formula text compiled to byte code (app/calc/formula_code.h) in one pass
// with an operator stack, the text rewritten in its marked form on the way
// (app/calc/formula_tokens.h).
//
// Binding, loosest first: or and xor; and; not; the comparisons; + - &;
// * /; unary minus; ^. Binary operators are left-associative.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/types.h"

// Fills the precedence and field-alone tables (once, at start-up; compiling
// fills them too when they are still empty).
void InitFormulaCharTables();

// Compiles the formula text in text (trailing blanks and control
// characters removed, tokens rewritten as markers) into code, sized
// exactly (0 on failure). context: the calculation being defined (null or
// empty: none), for the circularity check. listId: 25 for the English
// function names and operator words, 7 for the local ones. On failure
// *errorCode is the first error (0 when memory ran out) and
// [*errorStart, *errorEnd) its range in the text as it was typed;
// *errorStart is -1 otherwise.
bool CompileFormula(DocumentRecord* document, Handle text, Handle code, const uint8_t* context,
                    int32_t* errorStart, int32_t* errorEnd, int16_t* errorCode, int16_t listId);
