// The options of a global field (dialog 20640): its value type and its
// repetitions, and the check that a new type breaks no use of the field.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/field_changes.h"

// The check box and number box of a repetition count: the number the larger
// of 2 and the record's repetitions (range 2 to 1000), both on per the
// record's repeating bit.
void SetRepetitionItems(const FieldDefSummary& definition, int16_t checkItem, int16_t numberItem);
// Read back: the repeating bit per the box and, when checked, the number
// clamped to 2 to 1000 (a text that is no number gives 2).
void GetRepetitionItems(FieldDefSummary* definition, int16_t checkItem, int16_t numberItem);

// 0 when the record's type may replace the stored one of a global (or of a
// field becoming one); else the code left after the user was told or asked:
// 3057 a field uses it, 3059 a relationship does, 3202 or 3204 declined.
int16_t CheckGlobalTypeChange(FieldEditRecord* record);

// True on OK, the record's type and repetitions then those chosen.
bool RunGlobalOptionsDialog(FieldEditRecord* record);
