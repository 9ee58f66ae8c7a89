// The options of a summary field (dialog 8110): the kind, the summarized
// field, the kind's option and, for a weighted average or a subtotaled
// fraction, the second field. It edits the summary record of the field's
// edit record.
//
// Thread: the program's main thread only.
#pragma once

#include "app/records/field_changes.h"

// True when the user confirmed a summary that differs from the stored one
// (a field without a stored summary counts as changed); false otherwise.
bool RunSummaryOptionsDialog(FieldEditRecord* record);
