// The formula dialog for callers below it. The dialog lives in the
// commands layer (its relationship pop-up can run Define Relationships),
// which installs it here at start-up; until then none runs.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/field_changes.h"
#include "toolbox/types.h"

class FormulaDialogServices {
  public:
    virtual ~FormulaDialogServices() = default;
    // The dialog in the mode on the record's formula pair: true on OK.
    virtual bool RunFormulaDialog(FieldEditRecord* record, uint8_t mode) = 0;
};

// Gives back the one it replaces (none: no dialog).
FormulaDialogServices* InstallFormulaDialogServices(FormulaDialogServices* services);

// The dialog on a script step's or Replace's flat calculation in
// *calculation (none: a new one), for a result of the type: a result
// (flag 0, mode 1) or a test (else, mode 2) over a record of the empty
// field. On OK *calculation is replaced by the new flat form (the code,
// then the formula text) and the answer is true.
bool SpecifyFlatCalculation(DocumentRecord* document, Handle* calculation, uint8_t flag,
                            uint8_t resultType);
