// The value stack of one formula evaluation: typed items (texts, numbers,
// dates as day numbers, times as seconds, container references), their
// states, the conversions between texts and numbers every operator and
// function uses, the rule that combines two operands' states, and the text
// form of a value. Built-in routines work on the stack only through these
// calls.
//
// Ownership: an item's text is a memory handle owned by the item. Freeing
// the text frees the handle; CopyCalcItem moves the handle to the target
// slot, after which the source slot is dropped without being freed.
//
// Thread: the program's main thread only; one stack per evaluation, on the
// evaluating call's frame, so evaluations nest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/intl.h"
#include "toolbox/types.h"

struct DocumentRecord;

// Value types, numbered as field types are.
enum CalcValueType : uint8_t {
    kCalcNoType = 0,  // unresolved, failed, or not a value (marks, field names)
    kCalcText = 1,
    kCalcNumber = 2,
    kCalcDate = 3,  // a day number
    kCalcTime = 4,  // seconds since midnight
    kCalcContainer = 5,
};

enum CalcState : uint8_t {
    kCalcEmpty = 0,       // no value: an empty field, a failed conversion
    kCalcValue = 1,       // depends on record data
    kCalcConstant = 2,    // computed from constants only
    kCalcInvalid = 3,     // a field value that does not read as its type
    kCalcListMark = 4,    // an argument-list mark; its number is its own index
    kCalcFieldAlone = 5,  // a field named alone; its text is the reference
};

// The longest text an item may hold; a longer one empties the text and
// ends the evaluation.
constexpr uint32_t kCalcMaxText = 64000;
// Items the evaluator starts with and grows by, and the free slots it
// keeps above the top before every instruction.
constexpr size_t kCalcStackStep = 25;
constexpr size_t kCalcStackHeadroom = 5;
// Only damaged code needs more items than this: the run then ends.
constexpr size_t kCalcStackLimit = 65535;

struct CalcStackItem {
    DocumentRecord* document = nullptr;  // whose formats convert it (none: the system's)
    int16_t codeSet = 0;                 // of a text value
    uint8_t holdsText = 0;               // payload.text is valid (may be none: no memory)
    uint8_t valueType = kCalcNoType;
    uint8_t state = kCalcEmpty;
    union Payload {
        double number;
        Handle text;
    } payload{0.0};
};

// Written by InitCalcStack and the evaluator; items 1..top are in use,
// item 0 is the scratch slot a failed argument-list search writes into.
struct CalcValueStack {
    DocumentRecord* document = nullptr;  // the evaluating document; may be none
    int16_t codeSet = 0;                 // given to every text item the evaluator makes
    size_t top = 0;
    size_t capacity = 0;  // slots, item 0 included
    uint8_t allocationFailed = 0;
    uint8_t evaluateAlways = 0;
    CalcStackItem* items = nullptr;  // capacity slots
};

// ---- The stack ----------------------------------------------------------------------------

// create: a fresh stack of count slots for the document (top 0); else count
// more slots. False when memory runs out or the stack would pass
// kCalcStackLimit slots; a failed growth leaves the stack as it was.
[[nodiscard]] bool InitCalcStack(DocumentRecord* document, CalcValueStack* stack, size_t count,
                                 bool create);
// Frees every item's text (top down) and the item array.
void FreeCalcStack(CalcValueStack* stack);
// The next slot above the top, empty (state 0, no text, value 0, no type);
// the caller has kept a free slot (the evaluator's headroom).
CalcStackItem& PushCalcItem(CalcValueStack* stack);

// ---- Items ---------------------------------------------------------------------------------

// Marks the item as holding text; unless allocation has failed also gives
// it the stack's document and code set, type text and the state.
void SetStackItemText(CalcValueStack* stack, size_t index, uint8_t state);
// Frees the item's text handle when it holds one; holds-text and the type
// are cleared.
void FreeItemText(CalcValueStack* stack, size_t index);
// A text item becomes a number of type 2: a container gives 0 (state 0);
// other texts (their first 255 characters) convert by the item document's
// formats, state 1 when they read as a number, else 0 with the value 0.
// An item without text is left alone.
void ItemToNumber(CalcValueStack* stack, size_t index);
// An item without text becomes its text (empty for states 0 and 3, else
// its number's text: dates and times as their day numbers and seconds),
// state 1 when non-empty, else 0. A container text is emptied (type 0,
// state 0); other texts stay.
void ItemToText(CalcValueStack* stack, size_t index);
// Item top-1 gets the state of a binary operation on top-1 and top: 1 with
// evaluate-always, else 1 when either is 1, else 0 when either is 0, else
// 3 when either is 3, else it stays. The caller then removes the top.
void CombineItemStates(CalcValueStack* stack);
// The state that rule gives two states on the stack.
uint8_t CombinedState(const CalcValueStack& stack, uint8_t left, uint8_t right);
// Payload, document, code set, state, holds-text and type; a text handle
// moves to the target.
void CopyCalcItem(CalcValueStack* stack, size_t from, size_t to);

// The item's text bytes and length (0 for none).
const uint8_t* ItemTextBytes(const CalcStackItem& item);
uint32_t ItemTextLength(const CalcStackItem& item);
// Replaces the item's text with the bytes in a new handle (its old handle
// freed). Without memory, or beyond kCalcMaxText, the text is left empty
// and allocation fails for the stack; false then.
bool PutItemText(CalcValueStack* stack, size_t index, const uint8_t* bytes, uint32_t length);

// ---- Numbers and texts ---------------------------------------------------------------------

// x rounds to 0 at 15 significant digits, or its magnitude lies below
// about 1E-11 (the last of its 15 digits is below 1E-25).
bool IsNegligible(double x);
void ZeroIfNegligible(CalcValueStack* stack, size_t index);
// The value kept to its 15 significant digits (as number constants are);
// infinities and NaNs as they are.
double FifteenDigits(double value);
// out: 256 bytes, length-prefixed. Types 1 and 2 as number text, 3 and 4
// as a date or time text of the value as an integer; others empty.
void ValueToText(uint8_t valueType, const IntlFormatRec& format, double value, uint8_t* out);
// The document's own format record; the system's when there is none or
// its record was never loaded.
const IntlFormatRec& FormatRecordOf(const DocumentRecord* document);
