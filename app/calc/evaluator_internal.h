// What the formula evaluator shares with the routines of its opcodes: the
// context of one evaluation and the rows each group of routines adds to the
// dispatch table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/calc/calc_value_stack.h"
#include "app/records/relation_instance.h"

struct DocumentRecord;
struct FieldRefRecord;

// Lives on EvaluateFormula's frame for one evaluation.
struct EvaluatorContext {
    uint8_t opcode = 0;
    const uint8_t* operand = nullptr;      // the opcode's inline operand (bounds checked)
    DocumentRecord* document = nullptr;    // the evaluating document
    RelationInstance* instance = nullptr;  // the record evaluated for
    // Set when the evaluation moved to the given context's source: the
    // given context and its relationship's name (length-prefixed).
    RelationInstance* given = nullptr;
    std::array<uint8_t, 16> givenRelation{};
    FieldRefRecord* field = nullptr;  // the calculation: repetition, class, result type
    uint8_t markOwnDocument = 0;
    uint8_t repeatingOnly = 0;
    bool askMore = false;  // the caller asked whether a later repetition needs computing
    bool answered = false;
    uint8_t more = 0;
    // A routine that meets damaged code or a missing routine ends the run
    // without a result; end-run opcodes stop it with the stack as it is.
    bool failed = false;
    bool stopped = false;
    CalcValueStack stack;
};

using OpcodeRoutine = void (*)(EvaluatorContext& context);
struct OpcodeRow {
    uint8_t opcode;
    OpcodeRoutine run;
};

// The rows of each group of routines; the evaluator fills its table from
// them once.
std::span<const OpcodeRow> OperatorRows();
std::span<const OpcodeRow> ChoiceRows();
std::span<const OpcodeRow> TextRows();
std::span<const OpcodeRow> NumberRows();
std::span<const OpcodeRow> DateRows();
std::span<const OpcodeRow> FinancialRows();
std::span<const OpcodeRow> AggregateRows();
std::span<const OpcodeRow> StatusRows();
std::span<const OpcodeRow> ExternalRows();
std::span<const OpcodeRow> DesignRows();

// GetSummary (its opcode read, at: the position after it) pushes its
// value; the position after its two field instructions, 0 when they are
// damaged.
size_t RunGetSummary(EvaluatorContext& context, std::span<const uint8_t> code, size_t at);

// Pushes the value of the field the operand names (length byte and bytes)
// for the repetition; with repeatingOnly only repeating fields follow it.
// With askMore and no answer yet, answers whether a later repetition of
// the field has a value.
void PushFieldValue(EvaluatorContext& context, const uint8_t* operand, int16_t repetition,
                    bool repeatingOnly, bool askMore);

// The highest argument-list mark at or below the top; item 0 (the scratch
// slot) when there is none.
size_t FindListMark(const CalcValueStack& s, bool* found);

// Removes the top item (its text freed), first giving the item below it
// the combined state when combine is set.
void DropTop(EvaluatorContext& c, bool combine);

// The item converted to a number, then made whole (DoubleToLong).
int32_t WholeArgument(EvaluatorContext& c, size_t index);

// The item's text bytes, writable (none without text).
uint8_t* MutableItemText(CalcStackItem& item);

// Two container items' stored objects compared: 0 equal, else 1 or -1.
int16_t CompareStoredObjects(const CalcStackItem& l, const CalcStackItem& r);

// The top item becomes the current moment: a day number (date wanted) or
// the seconds since midnight; state 2, no text, type date or time.
void SetItemToNow(CalcValueStack* stack, bool date);

// The first line of the item's text (length-prefixed, 256 bytes; empty
// without text).
void FirstItemLine(const CalcStackItem& item, uint8_t* line);

// The item `below` places under the top (a binary operator's left operand
// is Top(c, 1)); the run has checked that the opcode's arguments are there.
inline CalcStackItem& Top(EvaluatorContext& c, size_t below = 0) {
    return c.stack.items[c.stack.top - below];
}
