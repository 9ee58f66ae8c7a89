// The formula evaluator: runs a calculation's byte code (formula_code.h)
// for one record and one repetition on a value stack (calc_value_stack.h)
// and delivers the result as text into the caller's value accessor.
//
// What the callers pass (evaluate always / use source / mark own document /
// repeating fields only):
//   an unstored calculation read              option bit 0x20 / 0 / 1 / 0
//   an auto-entered calculation               option bit 0x20 / 0 / 1 / 1
//   validation by calculation (as a number)   1 / 0 / 1 / 1
//   a script step's or Replace's calculation  1 / 1 / 0 / 1
//
// Thread: the program's main thread only. Evaluations nest (a field read
// may evaluate another calculation); the record layer bounds the depth.
#pragma once

#include <cstdint>

#include "app/records/relation_instance.h"
#include "toolbox/types.h"

struct FieldRefRecord;
struct FieldValueAccessor;

// Evaluates the code for the instance's current record and the field's
// repetition; the field record gives the result type, the code set, the
// class and the repetition count. The result: the accessor's length (0 no
// result) and its short buffer, or its handle (the buffer pointer then
// cleared; the handle sized as its exact-size byte says). Damaged code
// (an operand cut short, an unknown opcode) gives no result.
// more: when non-zero on entry, set to whether a later repetition of the
// calculation needs computing. useSource: evaluate in the instance's
// source when it has one. repeatingOnly: only repeating fields follow the
// repetition computed.
void EvaluateFormula(RelationInstance* instance, FieldRefRecord* field, FieldValueAccessor* result,
                     Handle code, uint8_t* more, uint8_t evaluateAlways, uint8_t useSource,
                     uint8_t markOwnDocument, uint32_t repeatingOnly);

// Whether the field has a value in a repetition after its current one;
// *repetition that repetition. Unstored calculations are evaluated
// repetition by repetition; other fields' stored repetitions are looked up
// in the record.
bool NextStoredRepetition(RelationInstance* instance, FieldRefRecord* field, int16_t* repetition);
