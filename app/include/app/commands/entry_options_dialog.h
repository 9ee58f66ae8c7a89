// The Entry Options dialog (5000) of a data field: the Auto-Enter and
// Validation tabs (panels 5001 and 5002 of PANL 5000), the repetitions and
// the storage options. It edits the field's edit record; the caller applies
// it after OK.
//
// Kept for the whole run of the program: the tab shown last (opened again
// next time) and whether Unique or Existing is checked, which the storage
// dialog's index question reads.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/field_changes.h"
#include "app/support/dialog_items.h"

enum : int16_t { kAutoEnterTab = 0, kValidationTab = 1 };

// True on OK, false on Cancel.
bool RunEntryOptionsDialog(FieldEditRecord* record);
// The panels' procedures (reference: the run's state).
int16_t AutoEnterPanelProc(DialogPtr dialog, int16_t item, int16_t message, void* reference);
int16_t ValidationPanelProc(DialogPtr dialog, int16_t item, int16_t message, void* reference);

int16_t LastEntryOptionsTab();
bool UniqueOrExistingChecked();
// Tests: the program-wide values as at start.
void ResetEntryOptionsState();
