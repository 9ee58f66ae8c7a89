// Whether editing a calculation field's formula redefined the field: what
// the definition was at opening against what the edit leaves behind.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/records/field_changes.h"

// The definition, formula text and compiled code of the record at opening.
struct CalculationSnapshot {
    FieldDefSummary definition{};
    std::vector<uint8_t> text;
    std::vector<uint8_t> code;
    bool hasCode = false;  // no code at opening: any result counts as a change
};

void TakeCalculationSnapshot(const FieldEditRecord& record, CalculationSnapshot* snapshot);

// True when the class, type, index flags or language, the repeating bit or
// the repetitions, Evaluate Always, or the compiled code (size or any byte)
// differ from the snapshot. Otherwise a text that differs in any byte is
// written at once as the field's formula text and the answer is false: the
// field is not redefined, and the user's wording is kept.
bool CalculationChanged(FieldEditRecord* record, const CalculationSnapshot& opening);
