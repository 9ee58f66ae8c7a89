// How a field is stored and indexed: dialog 8101 for a calculation field,
// dialog 8102 for any other. Both edit the record in place, on OK only, and
// write nothing to the file.
//
// Thread: the program's main thread only.
#pragma once

#include "app/records/field_changes.h"

// mustBeUnstored: the calculation's code needs an unstored result (the
// caller has already made the class unstored and cleared the index flags);
// the do-not-store box then cannot be cleared. True on OK.
bool RunCalcStorageDialog(FieldEditRecord* record, bool mustBeUnstored);
// checksValues: the field validates "Unique" or "Existing", so turning its
// indexing off entirely asks first. True on OK.
bool RunStorageOptionsDialog(FieldEditRecord* record, bool checksValues);
