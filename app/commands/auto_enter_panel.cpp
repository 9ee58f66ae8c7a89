// The Auto-Enter panel of the Entry Options dialog.
#include <cstring>

#include "app/commands/entry_options_dialog.h"
#include "app/commands/lookup_dialog.h"
#include "app/commands/specify_calculation_dialog.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/support/pascal_strings.h"
#include "app/support/tab_panels.h"
#include "commands/entry_options_panels.h"

namespace {

using namespace field_options;
using entry_options::BoxBit;

constexpr int16_t kVariableMenuId = 5051, kVariableList = 51;
constexpr int16_t kTextLimit = 255;
constexpr int32_t kLeastIncrement = 1, kMostIncrement = 32767;

enum : int16_t {
    kThe = 10,
    kSerial = 11,
    kPrevious = 12,
    kData = 13,
    kCalculated = 14,
    kLookedUp = 15,
    kVariable = 16,
    kSpecifyCalculation = 17,
    kSpecifyLookup = 18,
    kProhibit = 19,
    kNextLabel = 22,
    kIncrementLabel = 23,
    kNextValue = 25,
    kIncrement = 26,
    kDataText = 27,
};

constexpr BoxBit kBoxes[] = {
    {kThe, kAutoEnterVariable},           {kSerial, kAutoEnterSerial},
    {kPrevious, kAutoEnterPrevious},      {kData, kAutoEnterData},
    {kCalculated, kAutoEnterCalculation}, {kLookedUp, kLookup},
    {kProhibit, kCannotModifyAuto},
};

// Variable kinds (menu item = kind + 1) that do not fit a field type.
struct UnfitKinds {
    uint8_t type;
    uint8_t kinds[4];
};
constexpr UnfitKinds kUnfit[] = {
    {kFieldTime, {kAutoCreationDate, kAutoModificationDate, kAutoCreatorName, kAutoModifierName}},
    {kFieldDate, {kAutoCreationTime, kAutoModificationTime, kAutoCreatorName, kAutoModifierName}},
};

void Enable(uint8_t type) {
    const bool notContainer = type != kFieldContainer;
    for (int16_t item : {kThe, kVariable, kData}) SetItemEnabled(item, notContainer);
    SetItemEnabled(kDataText, notContainer && GetCheckBox(kData));
    const bool serialAllowed = type == kFieldText || type == kFieldNumber;
    SetItemEnabled(kSerial, serialAllowed);
    const bool serial = serialAllowed && GetCheckBox(kSerial);
    for (int16_t item : {kNextLabel, kIncrementLabel, kNextValue, kIncrement})
        SetItemEnabled(item, serial);
    bool any = false;
    for (int16_t item = kThe; item <= kLookedUp; ++item) any = any || GetCheckBox(item);
    SetItemEnabled(kProhibit, any);
    if (!any) SetCheckBox(kProhibit, false);
}

void SetUp(entry_options::Run& run) {
    FieldEditRecord& r = *run.record;
    const uint8_t type = r.definition.type;
    for (int16_t item : {kVariable, kNextLabel, kIncrementLabel}) HideDialogItem(item);
    run.variableMenu = entry_options::StringListMenu(kVariableMenuId, kVariableList);
    for (const UnfitKinds& u : kUnfit)
        if (u.type == type && run.variableMenu)
            for (uint8_t kind : u.kinds) DisableItem(run.variableMenu, int16_t(kind + 1));
    RegisterButtonGroup(kThe, kData, 0, 0);
    RegisterButtonGroup(kCalculated, kLookedUp, 0, 0);
    const int16_t increment = r.autoEnter.increment;
    SetItemIntegerRange(kIncrement, kLeastIncrement, kMostIncrement);
    SetItemNumberText(kIncrement, increment);
    SetEditItemLimit(kNextValue, kTextLimit);
    SetEditItemLimit(kDataText, kTextLimit);
    for (const BoxBit& b : kBoxes) SetCheckBox(b.item, (r.definition.options1 & b.bit) != 0);
    uint8_t& kind = r.autoEnter.variableKind;
    if (type == kFieldDate && kind != kAutoCreationDate && kind != kAutoModificationDate)
        kind = kAutoCreationDate;
    if (type == kFieldTime && kind != kAutoCreationTime && kind != kAutoModificationTime)
        kind = kAutoCreationTime;
    SetItemPopupMenu(kVariable, 0, int16_t(kind + 1), run.variableMenu, 1, 0, 1);
    SetItemText(kNextValue, r.serialText);
    SetItemText(kDataText, r.dataText);
    Enable(type);
    for (int16_t item : {kVariable, kNextLabel, kIncrementLabel}) ShowDialogItem(item);
}

// The panel's controls into the record (OK, or the tab left).
void CopyOut(entry_options::Run& run) {
    FieldEditRecord& r = *run.record;
    uint16_t& options = r.definition.options1;
    options &= kEvaluateAlways;
    for (const BoxBit& b : kBoxes)
        if (GetCheckBox(b.item)) options |= b.bit;
    PStrCopy(reinterpret_cast<const uint8_t*>("\x01"
                                              "1"),
             r.serialText);
    int16_t increment = 1;
    const int16_t chosen = GetPopupValue(kVariable);
    r.autoEnter.variableKind = uint8_t(chosen > 0 ? chosen - 1 : 0);
    GetItemText(kDataText, r.dataText);
    if (GetCheckBox(kSerial)) {
        GetItemText(kNextValue, r.serialText);
        int32_t n = 1;
        if (GetItemWholeNumber(kIncrement, &n)) increment = int16_t(n);
    }
    r.autoEnter.increment = increment;
}

// Specify Calculation in auto-enter mode; the box goes off when it was
// cancelled for a field without an auto-enter formula.
void SpecifyCalculation(FieldEditRecord& r) {
    const bool had = entry_options::LoadFormulaPair(&r, kFieldFormulaKind, kFieldCodeKind,
                                                    &r.autoCalcText, &r.autoCalcCode);
    if (!RunSpecifyCalculationDialog(&r, kCalcAutoEnterMode) && !had) {
        SetCheckBox(kCalculated, false);
        entry_options::FreeFormulaPair(&r.autoCalcText, &r.autoCalcCode);
    }
}

void Hit(entry_options::Run& run, DialogPtr dialog, int16_t item) {
    FieldEditRecord& r = *run.record;
    switch (item) {
        case 1:
            CopyOut(run);
            entry_options::DisposeStringListMenu(kVariableMenuId, &run.variableMenu);
            return;
        case 2:
            entry_options::DisposeStringListMenu(kVariableMenuId, &run.variableMenu);
            return;
        case kThe:
        case kSerial:
        case kPrevious:
        case kData:
            entry_options::ToggleInGroup(item, kThe, kData);
            break;
        case kVariable:
            SetCheckBox(kThe, true);
            for (int16_t other = kSerial; other <= kData; ++other) SetCheckBox(other, false);
            break;
        case kProhibit:
            break;  // the click has turned the box over
        case kCalculated:
        case kSpecifyCalculation:
            if (item == kSpecifyCalculation) SetCheckBox(kCalculated, true);  // Specify checks it
            entry_options::ToggleInGroup(kCalculated, kCalculated, kLookedUp);
            if (GetCheckBox(kCalculated)) SpecifyCalculation(r);
            break;
        case kLookedUp:
        case kSpecifyLookup:
            if (item == kSpecifyLookup) SetCheckBox(kLookedUp, true);  // Specify checks it
            entry_options::ToggleInGroup(kLookedUp, kCalculated, kLookedUp);
            if (GetCheckBox(kLookedUp)) {
                RunLookupDialog(&r);
                if (r.lookup.relationship[0] == 0 || r.lookup.copiedFrom[0] == 0)
                    SetCheckBox(kLookedUp, false);
            }
            break;
        default:
            return;
    }
    Enable(r.definition.type);
    if (item == kData && GetCheckBox(kData)) SelectEditText(dialog, kDataText, 0, 32767);
    if (item == kSerial && GetCheckBox(kSerial)) SelectEditText(dialog, kNextValue, 0, 32767);
    if (item == kThe && GetCheckBox(kThe)) SelectDialogItem(kVariable);
}

}  // namespace

int16_t AutoEnterPanelProc(DialogPtr dialog, int16_t item, int16_t message, void* reference) {
    auto& run = *static_cast<entry_options::Run*>(reference);
    if (message == kPanelBuilt)
        SetUp(run);
    else if (message == kPanelItem)
        Hit(run, dialog, item);
    return 0;
}
