// The formula dialog (5003): the user writes a formula by typing and by
// inserting field names, operators and function templates. One dialog
// serves five callers, told apart by the mode; each edits its formula pair
// of the field's edit record:
//   0 a calculation field (formula, result type, repetitions, storage,
//     evaluation option), 1 a script step's result of the record's type,
//     2 a script step's test, 3 a validation formula, 4 an auto-enter
//     formula.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/field_changes.h"

enum : uint8_t {
    kCalcFieldMode = 0,
    kCalcResultMode = 1,
    kCalcTestMode = 2,
    kCalcValidationMode = 3,
    kCalcAutoEnterMode = 4,
};

// Mode 0: true when the definition changed (a text-only edit is written at
// once and answers false); modes 1 to 4: true on OK. False on Cancel.
bool RunSpecifyCalculationDialog(FieldEditRecord* record, uint8_t mode);
