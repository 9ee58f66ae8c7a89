// The Lookup dialog (5513): the relationship, the related file's field
// copied into the field, what happens when no record matches exactly and
// whether empty contents are copied. It edits the lookup record and the
// lookup value text of the field's edit record, nothing else.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/field_changes.h"

// True on OK; Cancel puts the lookup record back as it was.
bool RunLookupDialog(FieldEditRecord* record);

// The field's repetitions as the Entry Options dialog shows them now (a
// number below 1 counts as 1); the Lookup dialog compares the related
// field's against it.
void SetEntryRepetitions(int32_t repetitions);
int32_t EntryRepetitions();
