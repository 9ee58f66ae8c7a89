// The installed formula dialog and the flat calculations edited in it.
#include "app/calc/formula_dialog_services.h"

#include "app/records/calculation_records.h"
#include "app/support/memory_calls.h"
#include "toolbox/handle_copies.h"

namespace {

FormulaDialogServices* g_dialog = nullptr;

constexpr uint8_t kResultMode = 1, kTestMode = 2;

// A copy of the block (none: an empty handle).
Handle CopyOrEmpty(Handle block) {
    // HandToHand replaces the handle variable with the copy, so the source stays with its owner.
    // Null means failure here, while a missing block gives an empty handle; the caller relies on
    // that difference.
    Handle copy = block;
    if (block && HandToHand(&copy) == noErr) return copy;
    return block ? nullptr : NewHandle(0);
}

}  // namespace

// Hands back the previous services so that the caller can reinstall them; null uninstalls.
FormulaDialogServices* InstallFormulaDialogServices(FormulaDialogServices* services) {
    FormulaDialogServices* previous = g_dialog;
    g_dialog = services;
    return previous;
}

// The caller's handle is replaced only when the dialog is confirmed and the result could be
// flattened; otherwise it stays as it was and false is returned.
bool SpecifyFlatCalculation(DocumentRecord* document, Handle* calculation, uint8_t flag,
                            uint8_t resultType) {
    if (!g_dialog || !calculation) return false;
    FieldEditRecord record;
    uint8_t noField[2] = {0, 0};
    LoadFieldEditRecord(document, noField, &record);
    record.definition.type = resultType;
    CalculationRecord* old = *calculation
                                 ? CloneCalculation(reinterpret_cast<const uint8_t*>(**calculation),
                                                    int32_t(GetHandleSize(*calculation)))
                                 : nullptr;
    record.formulaCode = CopyOrEmpty(old ? old->code : nullptr);
    record.formulaText = CopyOrEmpty(old ? old->data : nullptr);
    // Can go before the dialog runs, because the record holds its own copies.
    DisposeCalculation(old);
    bool ok = false;
    if (record.formulaCode && record.formulaText &&
        g_dialog->RunFormulaDialog(&record, flag ? kTestMode : kResultMode)) {
        // Built before the old handle is disposed, so a failure here loses nothing.
        Handle flat = FlattenCalculation(resultType, record.formulaCode, record.formulaText);
        if (flat) {
            if (*calculation) DisposeHandle(*calculation);
            *calculation = flat;
            ok = true;
        }
    }
    // The empty field is no calculation: its formula pair is freed here.
    for (Handle* h : {&record.formulaCode, &record.formulaText}) {
        // Cleared afterwards so that DisposeFieldEditHandles does not meet the freed handles.
        if (*h) DisposeHandle(*h);
        *h = nullptr;
    }
    DisposeFieldEditHandles(&record);
    return ok;
}
