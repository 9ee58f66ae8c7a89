// The iteration of the aggregate functions (and NPV) over their values:
// the items of an argument list, or every value of a field named alone:
// its stored repetitions, and through a relationship those of every
// related record.
#pragma once

#include <cstddef>

#include "app/records/field_values.h"
#include "app/records/value_accessors.h"
#include "calc/evaluator_internal.h"

// One per aggregate call, on the call's frame.
struct AggregateIterator {
    // The context read from: the evaluation's, or the instance opened for
    // the field's relationship (owned, closed when the iteration ends).
    RelationInstance* instance = nullptr;
    FieldRefRecord field;  // the field named alone, read in instance
    double value = 0;      // the current value (numbers, dates, times)
    size_t slot = 0;       // the result slot
    bool first = true;     // the field's own repetition not yet taken
    bool fieldMode = false;
    bool related = false;
    StoredValueReader reader;  // the field's stored values, record by record
};

// Prepares the iteration and the result slot: the top item when it is a
// field named alone, else the argument-list mark. The slot becomes an
// empty number, valid from the start when startValid and the stack's
// evaluate-always byte are set. False (the stack left as it is) when the
// field cannot be resolved, its relationship cannot be opened, or
// fieldOnly is set and the argument is no field named alone.
bool AggregateBegin(EvaluatorContext& c, AggregateIterator* it, bool startValid, bool fieldOnly);

// The next value: true while one is yielded, *valid telling whether it
// counts. Numbers, dates and times arrive in it->value; with a handle, a
// text field's value (or a container's reference) arrives in it instead.
// countMode: list items and text fields count without conversion.
// firstOnly: the iteration ends after this value.
bool AggregateNext(EvaluatorContext& c, Handle text, bool countMode, bool firstOnly, bool* valid,
                   AggregateIterator* it);

// The result slot's state after a value: valid, unless a field named alone
// is read for a repetition other than the calculation's first, where the
// slot keeps the state AggregateBegin gave it.
void ApplyAggregateState(EvaluatorContext& c, const AggregateIterator& it);

// Ends an iteration left before its last value.
void EndAggregate(AggregateIterator* it);
