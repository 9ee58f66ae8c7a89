// The Validation panel of the Entry Options dialog.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/commands/entry_options_dialog.h"
#include "app/commands/specify_calculation_dialog.h"
#include "app/commands/value_list_menu.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/named_errors.h"
#include "app/slots/key_paths.h"
#include "app/support/tab_panels.h"
#include "commands/entry_options_panels.h"

namespace {

using namespace field_options;
using entry_options::BoxBit;

// Runs the validation panel for one field: SetUp loads the record's option bits, message and range
// into the dialog items, Hit answers each click, and CopyOut gathers the items back into the
// record. Enable works out which items are usable after a change, so Hit calls it once the check
// boxes are settled. Item 1 copies out and frees the menus, while item 2 only frees them. The
// validation formula and the value-list key go into the record as they are chosen, not at item 1.
constexpr int16_t kTypeMenuId = 5052, kTypeList = 52;
constexpr int16_t kMessageLimit = 255, kRangeLimit = 63;
constexpr int16_t kUniqueNeedsIndex = 3208;

enum : int16_t {
    kOfType = 10,
    kNotEmpty = 11,
    kUnique = 12,
    kExisting = 13,
    kMemberOf = 14,
    kInRange = 15,
    kByCalculation = 16,
    kStrict = 17,
    kMessageBox = 18,
    kSpecify = 19,
    kTypePopup = 20,
    kValueListPopup = 21,
    kToLabel = 29,
    kRangeFrom = 30,
    kRangeTo = 31,
    kMessage = 32,
};

// Read both ways: SetUp turns bits into checks and CopyOut turns checks into bits. CopyOut drops
// the old bits first, so an option without a row here is lost on item 1 unless it is
// kValidateAlways.
constexpr BoxBit kBoxes[] = {
    {kNotEmpty, kValidateNotEmpty},         {kUnique, kValidateUnique},
    {kExisting, kValidateExisting},         {kOfType, kValidateStrictType},
    {kByCalculation, kValidateCalculation}, {kInRange, kValidateRange},
    {kMemberOf, kValidateValueList},        {kStrict, kValidateStrict},
    {kMessageBox, kValidateMessage},
};

// "Of type" menu items (verify type - 1) and the field types each fits.
struct TypeFit {
    int16_t menuItem;
    // All three entries are compared, so a row with only two fitting types repeats one of them.
    uint8_t types[3];
};
// A date field matches only the row of item 2, so items 1 and 3 are disabled; text and number
// match every row.
constexpr TypeFit kTypeFits[] = {
    {1, {kFieldText, kFieldNumber, kFieldNumber}},
    {2, {kFieldText, kFieldNumber, kFieldDate}},
    {3, {kFieldText, kFieldNumber, kFieldTime}},
};

// The order matters: follows() needs a box to be both enabled and checked, so the boxes are
// enabled or disabled before the items that hang on them. SetUp passes 0 as clicked, which keeps
// the message text from being selected when the panel opens.
void Enable(uint8_t type, int16_t clicked, DialogPtr dialog) {
    const bool notContainer = type != kFieldContainer;
    for (int16_t item : {kOfType, kUnique, kExisting, kMemberOf, kInRange})
        SetItemEnabled(item, notContainer);
    const auto follows = [](int16_t box) { return IsItemEnabled(box) && GetCheckBox(box); };
    SetItemEnabled(kTypePopup, follows(kOfType));
    SetItemEnabled(kValueListPopup, follows(kMemberOf));
    for (int16_t item : {kRangeFrom, kRangeTo, kToLabel}) SetItemEnabled(item, follows(kInRange));
    bool any = false;
    // Relies on the item numbers 10 to 16 being exactly the validation boxes; a new one outside
    // that run would not keep kStrict and kMessageBox available.
    for (int16_t item = kOfType; item <= kByCalculation; ++item) any = any || GetCheckBox(item);
    SetItemEnabled(kStrict, any);
    SetItemEnabled(kMessageBox, any);
    // With nothing to validate, both boxes are cleared before kMessage is looked at, so the
    // message text is disabled in the same pass.
    if (!any) {
        SetCheckBox(kStrict, false);
        SetCheckBox(kMessageBox, false);
    }
    SetItemEnabled(kMessage, follows(kMessageBox));
    if (clicked == kMessageBox && follows(kMessageBox)) SelectEditText(dialog, kMessage, 0, 32767);
}

void SetUp(entry_options::Run& run, DialogPtr dialog) {
    FieldEditRecord& r = *run.record;
    const uint8_t type = r.definition.type;
    // These stay hidden while their menus and states are set, and are shown again after Enable.
    for (int16_t item : {kTypePopup, kValueListPopup, kToLabel}) HideDialogItem(item);
    run.typeMenu = entry_options::StringListMenu(kTypeMenuId, kTypeList);
    for (const TypeFit& fit : kTypeFits) {
        const bool fits = type == fit.types[0] || type == fit.types[1] || type == fit.types[2];
        if (!fits && run.typeMenu) DisableItem(run.typeMenu, fit.menuItem);
    }
    BuildValueListMenu(r.document, kValueListPopup, 0, &run.valueListMenu,
                       r.autoEnter.valueList.data(), true, 0);
    RegisterButtonGroup(kUnique, kExisting, 0, 0);
    SetEditItemLimit(kMessage, kMessageLimit);
    SetEditItemLimit(kRangeFrom, kRangeLimit);
    SetEditItemLimit(kRangeTo, kRangeLimit);
    // A reference into the record: the forced date or time type below is stored at once, not at
    // item 1.
    uint8_t& verify = r.autoEnter.strictType;
    if (type == kFieldDate) verify = kFieldDate;
    if (type == kFieldTime) verify = kFieldTime;
    // The menu value is one less than the stored type, so a stored 2 selects item 1; CopyOut adds
    // the one back.
    SetItemPopupMenu(kTypePopup, 0, int16_t(verify - 1), run.typeMenu, 1, 0, 1);
    const uint16_t options = r.definition.options2;
    for (const BoxBit& b : kBoxes) SetCheckBox(b.item, (options & b.bit) != 0);
    // The two boxes form an exclusive group, so unique wins when the record has both bits.
    if (options & kValidateUnique) SetCheckBox(kExisting, false);
    SetItemText(kMessage, r.message);
    if (options & kValidateRange) {
        SetItemText(kRangeFrom, r.range.from.data());
        SetItemText(kRangeTo, r.range.to.data());
    }
    Enable(type, 0, dialog);
    for (int16_t item : {kTypePopup, kValueListPopup, kToLabel}) ShowDialogItem(item);
}

// Comes after CopyOut on item 1, because CopyOut still reads the type pop-up.
void FreeMenus(entry_options::Run& run) {
    DisposeValueListMenu(&run.valueListMenu);
    entry_options::DisposeStringListMenu(kTypeMenuId, &run.typeMenu);
}

// A range end into its room of the range record (63 characters at most).
void TakeRangeEnd(int16_t item, uint8_t* room) {
    uint8_t text[256];
    GetItemText(item, text);
    // Cuts the length byte: an 80-character entry becomes 63, and 64 bytes are copied with the
    // length. The room must hold that many.
    text[0] = std::min<uint8_t>(text[0], kRangeLimit);
    std::memcpy(room, text, text[0] + 1u);
}

void CopyOut(entry_options::Run& run) {
    FieldEditRecord& r = *run.record;
    uint16_t& options = r.definition.options2;
    // Only kValidateAlways survives from the old options; the rest is rebuilt from the boxes.
    options &= kValidateAlways;
    for (const BoxBit& b : kBoxes)
        if (GetCheckBox(b.item)) options |= b.bit;
    // With the box off, the record keeps its earlier message text.
    if (options & kValidateMessage) GetItemText(kMessage, r.message);
    const int16_t chosen = GetPopupValue(kTypePopup);
    r.autoEnter.strictType = uint8_t(chosen + 1);
    TakeRangeEnd(kRangeFrom, r.range.from.data());
    TakeRangeEnd(kRangeTo, r.range.to.data());
}

void SpecifyCalculation(FieldEditRecord& r) {
    // The earlier result decides what a dismissed dialog means: if LoadFormulaPair returned true,
    // the check and the formula stay; otherwise the box is cleared and the pair is freed.
    const bool had = entry_options::LoadFormulaPair(
        &r, kFieldValidationKind, kFieldValidationCodeKind, &r.validationText, &r.validationCode);
    if (!RunSpecifyCalculationDialog(&r, kCalcValidationMode) && !had) {
        SetCheckBox(kByCalculation, false);
        entry_options::FreeFormulaPair(&r.validationText, &r.validationCode);
    }
}

void Hit(entry_options::Run& run, DialogPtr dialog, int16_t item) {
    FieldEditRecord& r = *run.record;
    switch (item) {
        case 1:
            CopyOut(run);
            FreeMenus(run);
            return;
        case 2:
            FreeMenus(run);
            return;
        case kUnique:
        case kExisting: {
            entry_options::ToggleInGroup(item, kUnique, kExisting);
            // Told of the pair as a whole, so it is called again below if the check is taken back.
            entry_options::SetUniqueOrExisting(GetCheckBox(kUnique) || GetCheckBox(kExisting));
            const uint8_t flags = r.definition.indexFlags;
            // The check needs an index, so it is questioned only when the field has none and may
            // not get one on demand.
            if (GetCheckBox(item) && !(flags & kFieldIndexed) && (flags & kFieldNoIndexOnDemand)) {
                int16_t code = kUniqueNeedsIndex;
                ReportNamedError(r.document, r.field, &code, r.name);
                // The code is passed by address and tested afterwards: if it comes back as 0 the
                // check stands, otherwise it is undone.
                if (code != 0) {
                    SetCheckBox(item, false);
                    entry_options::SetUniqueOrExisting(GetCheckBox(kUnique) ||
                                                       GetCheckBox(kExisting));
                }
            }
            break;
        }
        case kByCalculation:
        case kSpecify:
            // A click on the box has turned it over; Specify checks it.
            if (item == kSpecify) SetCheckBox(kByCalculation, true);
            // Turning the box off skips the formula dialog and leaves the stored formula alone.
            if (GetCheckBox(kByCalculation)) SpecifyCalculation(r);
            break;
        case kValueListPopup: {
            std::array<uint8_t, 256> key{};
            GetChosenValueList(r.document, kValueListPopup, run.valueListMenu, key.data());
            // An empty key means no list was chosen, and the earlier one is kept.
            if (key[0] != 0) SetKey(r.autoEnter.valueList, key.data());
            break;
        }
        case kOfType:
        case kNotEmpty:
        case kMemberOf:
        case kInRange:
        case kStrict:
        case kMessageBox:
            break;  // the click has turned the box over
        default:
            return;
    }
    // Must run before the selection moves below, since the pop-ups and range texts are enabled
    // here.
    Enable(r.definition.type, item, dialog);
    // True only for the box just clicked and now on, so turning a box off moves no selection.
    const auto checked = [item](int16_t box) { return item == box && GetCheckBox(box); };
    if (checked(kInRange)) SelectEditText(dialog, kRangeFrom, 0, 32767);
    if (checked(kOfType)) SelectDialogItem(kTypePopup);
    if (checked(kMemberOf)) SelectDialogItem(kValueListPopup);
}

}  // namespace

// The reference must point to the Run shared by the dialog's panels; messages other than built and
// item are ignored.
int16_t ValidationPanelProc(DialogPtr dialog, int16_t item, int16_t message, void* reference) {
    auto& run = *static_cast<entry_options::Run*>(reference);
    if (message == kPanelBuilt)
        SetUp(run, dialog);
    else if (message == kPanelItem)
        Hit(run, dialog, item);
    return 0;
}
