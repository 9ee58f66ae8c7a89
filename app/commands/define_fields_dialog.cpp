// The Define Fields dialog on the dialog manager, and its command.
#include "app/commands/define_fields_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/calc/global_options_dialog.h"
#include "app/commands/entry_options_dialog.h"
#include "app/commands/specify_calculation_dialog.h"
#include "app/commands/summary_options_dialog.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/documents.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/field_definition_edits.h"
#include "app/records/field_definitions.h"
#include "app/records/field_lists.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_uses.h"
#include "app/records/named_errors.h"
#include "app/slots/key_paths.h"
#include "app/support/asking_alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/menu_calls.h"
#include "app/support/pascal_strings.h"
#include "toolbox/mouse_keys.h"

namespace {

using namespace field_options;

constexpr int16_t kDialogId = 6000, kViewMenuId = 10002;
constexpr int16_t kSaveChanges = 3501;
constexpr int16_t kSmallText = 1, kUnderlined = 2;  // item drawings of the labels and headers
// These orders count from 0 while the popup's values count from 1, so each conversion adds or
// subtracts 1: kByCustom, 3, is popup value 4.
constexpr uint8_t kByCreation = 0, kByName = 1, kByType = 2, kByCustom = 3;

enum : int16_t {
    kCreate = 1,
    kDone = 2,
    kDelete = 3,
    kOptions = 4,
    kSave = 5,
    kDuplicate = 6,
    kList = 7,
    kName = 9,
    // Items 10 to 17 form one radio group and must stay consecutive: the data types are found by
    // their offset from this item, and a comparison with kCalculationButton separates them from
    // the other classes.
    kTextButton = 10,
    kCalculationButton = 15,
    kSummaryButton = 16,
    kGlobalButton = 17,
    kFirstTypeKey = 18,
    kLastTypeKey = 25,
    kNameHeader = 26,
    kOptionsHeader = 28,
    kViewPopup = 29,
    kCount = 32,
    kViewLabel = 33,
};

using FieldId = std::array<uint8_t, kFieldIdRoom>;
using Text = std::array<uint8_t, 256>;

// The item of the radio button for a stored class and type. Data types are offsets from the text
// button, so entry 2 gives item 11; an entry outside the known ones falls back to the text button.
// PrepareAsNew does the reverse for the data types.
int16_t ButtonOf(uint8_t fieldClass, uint8_t type) {
    const uint8_t entry = TypeButton(fieldClass, type);
    if (entry >= kFieldText && entry <= kFieldContainer) return int16_t(kTextButton + entry - 1);
    if (entry == kTypeNameCalculation) return kCalculationButton;
    if (entry == kTypeNameSummary) return kSummaryButton;
    if (entry == kTypeNameGlobal) return kGlobalButton;
    return kTextButton;
}

// Reads the keyboard at the moment of the call, not as it was at the click; a set bit anywhere in
// the indexed element of the map counts as held.
bool KeyHeld(int index) {
    KeyMap keys{};
    GetKeys(keys);
    return keys[index] != 0;
}

// Compares exactly, case included. The length bytes are tested first, so the memcmp stays within
// the text both strings have.
bool SameText(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The state of one run of the dialog. The key, name and loadedButton describe the field as last
// loaded, while the name box and checkedButton hold what the user has entered since; a difference
// between the two is a pending change. SelectRow moves only the highlight, so LoadSelection has to
// follow it wherever the loaded field should change too.
struct DefineFieldsRun {
    DocumentRecord* d = nullptr;
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    MenuHandle viewMenu = nullptr;
    FieldId key{};  // the loaded field; empty for none
    Text name{};    // its name as loaded
    int16_t loadedButton = kTextButton, checkedButton = kTextButton;
    // The type a new calculation, summary or global field starts with. An accepted calculation or
    // global dialog leaves its type here for the next one.
    uint8_t newFieldType = kFieldNumber;
    // No list has -1 rows, so the first UpdateButtons fills in the count and file name.
    int32_t shownCount = -1;
    // True while rows have been dragged and their order is not yet stored.
    bool rowsMoved = false;

    // The row holding this field's key, or -1. Rows move when the list is sorted or refilled, so
    // callers keep a key and look the row up again.
    int32_t RowOf(const uint8_t* field) const {
        Text cell{};
        for (int32_t row = 0; row < CountListRows(list); ++row)
            if (GetListCell(list, row, cell.data()) && SameKey(cell.data(), field)) return row;
        return -1;
    }
    // Keeps at most one row highlighted by clearing the old one first; -1 just clears it. The
    // loaded key and name stay as they were.
    void SelectRow(int32_t row) {
        int32_t old = -1;
        if (GetListSelection(list, &old)) SelectListRow(list, old, 0);
        if (row >= 0) SelectListRow(list, row, 1);
        ScrollListToSelection(list);
    }

    // The selected row into the key and name (and, withType, the type
    // buttons and the name box).
    void LoadSelection(bool withType) {
        int32_t row = -1;
        if (!GetListSelection(list, &row)) {
            // An empty key means that no field is loaded, which Save, Options and Duplicate test.
            // The name box is cleared only when the list is empty, so a name being typed survives
            // the loss of the selection.
            key.fill(0);
            name.fill(0);
            if (CountListRows(list) == 0) SetItemText(kName, name.data());
            return;
        }
        Text cell{};
        GetListCell(list, row, cell.data());
        SetKey(key, cell.data());
        ObjectDisplayName(d, key.data(), name.data());
        // Save stops here: it has already brought loadedButton into line, and the typed name is
        // the one now shown.
        if (!withType) return;
        uint8_t c = 0, t = 0;
        GetFieldClassType(d, key.data(), &c, &t);
        loadedButton = checkedButton = ButtonOf(c, t);
        SetRadioGroup(kTextButton, kGlobalButton, checkedButton);
        SetItemText(kName, name.data());
        // The range 0 to 32767 covers the whole name, so typing replaces it.
        SelectEditText(dialog, kName, 0, 32767);
    }

    // Works out the buttons anew from the name box, the selection and the checked type. It runs
    // once when the dialog opens and after every item hit, so the other methods need not enable or
    // disable anything themselves.
    void UpdateButtons() {
        const int32_t count = CountListRows(list);
        if (count != shownCount) {
            const std::string number = std::to_string(count);
            Text countText{}, file{};
            countText[0] = uint8_t(number.size());
            std::memcpy(countText.data() + 1, number.data(), number.size());
            GetFileDisplayName(&d->spec, file.data());
            ParamText(countText.data(), file.data(), nullptr, nullptr);
            shownCount = count;
        }
        Text typed{};
        GetItemText(kName, typed.data());
        bool valid = true, isFree = true, same = false, identical = true, caseOnly = false;
        // Emptying the name box drops the selection and the loaded field. Save, Delete, Options
        // and Duplicate then go off, and Create is the default.
        if (typed[0] == 0) {
            int32_t row = -1;
            if (GetListSelection(list, &row)) SelectListRow(list, row, 0);
            key.fill(0);
            name.fill(0);
        } else {
            // NormalizeFieldName works in place, so it gets copies; the text as typed is still
            // needed for the exact comparison below.
            Text canonical = typed, loaded = name;
            valid = NormalizeFieldName(canonical.data());
            FieldId owner{};
            isFree = valid && FieldNameIsFree(d, canonical.data(), owner.data());
            // The name is taken, but by the loaded field itself, so it is no clash.
            same = !isFree && key[0] != 0 && SameKey(owner.data(), key.data());
            identical = SameText(typed.data(), name.data());
            // The texts differ as typed but agree once normalized: the same name in another
            // spelling.
            caseOnly = !identical && NormalizeFieldName(loaded.data()) &&
                       SameText(canonical.data(), loaded.data());
        }
        int32_t row = -1;
        const bool selected = GetListSelection(list, &row);
        const bool typeChanged = checkedButton != loadedButton;
        const bool changed = !identical || typeChanged;
        SetItemEnabled(kCreate, true);
        // With Price loaded, an unused name such as Cost turns Save on as a rename. Price
        // unchanged turns it off, Price with another type turns it on, and the name of a different
        // field turns it off.
        SetItemEnabled(kSave, (selected && valid && isFree) || (same && changed && selected));
        SetItemEnabled(kDelete, selected);
        // Options edits the stored definition, so it waits until no name or type change is
        // pending.
        SetItemEnabled(kOptions, selected && same && !changed);
        SetItemEnabled(kDuplicate, selected && !typeChanged);
        // An unused name typed over a selected field leaves Create as the default although Save is
        // enabled too. Save becomes the default only when the name is still the field's own and
        // its type or spelling changed; Options does when nothing changed.
        int16_t defaultItem = kCreate;
        if (selected && same && (typeChanged || caseOnly))
            defaultItem = kSave;
        else if (selected && !changed)
            defaultItem = kOptions;
        SetDefaultAndCancel(defaultItem, kDone);
    }

    // The option dialog of the record's class; data fields ask Entry
    // Options only when withEntryOptions.
    bool OptionDialog(FieldEditRecord& r, bool withEntryOptions) {
        bool ok = true;
        switch (r.definition.fieldClass) {
            case kFieldData:
                // Without withEntryOptions a data field counts as accepted at once, so Create and
                // Save go on without a dialog for it.
                ok = !withEntryOptions || RunEntryOptionsDialog(&r);
                break;
            case kFieldStoredCalc:
            case kFieldUnstoredCalc:
                ok = RunSpecifyCalculationDialog(&r, kCalcFieldMode);
                if (ok) newFieldType = r.definition.type;
                break;
            case kFieldSummary:
                ok = RunSummaryOptionsDialog(&r);
                // A summary's type follows from its summary record, not from a choice by the user,
                // so newFieldType is left alone.
                if (ok) SummaryResultType(d, r.summary, &r.definition.type);
                break;
            case kFieldGlobal:
                ok = RunGlobalOptionsDialog(&r);
                if (ok) newFieldType = r.definition.type;
                break;
            default:
                break;
        }
        return ok;
    }

    // The record made new for the field with the class and type of the
    // checked button.
    void PrepareAsNew(FieldEditRecord& r, uint8_t* field, const uint8_t* typed) {
        LoadFieldEditRecord(d, field, &r);
        r.name = typed;
        r.report = ReportNamedError;
        if (r.definition.access == 0) r.definition.access = 1;
        uint8_t& c = r.definition.fieldClass;
        uint8_t& t = r.definition.type;
        // The reverse of ButtonOf for data types: item 10 gives type 1 and item 14 gives type 5.
        // These fields need only the option records, so they return before the formula and summary
        // parts.
        if (checkedButton < kCalculationButton) {
            c = kFieldData;
            t = uint8_t(checkedButton - kTextButton + 1);
            LoadFieldOptionRecords(&r);
            return;
        }
        // A starting value only; OptionDialog may replace it with the type settled in the dialog.
        t = newFieldType;
        if (checkedButton == kCalculationButton) {
            c = kFieldStoredCalc;
            LoadFieldFormulaHandles(&r, true);
        } else if (checkedButton == kSummaryButton) {
            c = kFieldSummary;
            GetFieldRecord5(d, field, true, &r.summary);
        } else {
            c = kFieldGlobal;
        }
    }

    // The name is checked before an id is taken, and CreateField runs only once the option dialog
    // is accepted, so cancelling leaves the list as it was. The handles are disposed of on both
    // paths.
    void Create() {
        Text typed{};
        GetItemText(kName, typed.data());
        if (CheckFieldName(d, typed.data(), ReportNamedError, nullptr) != 0) return;
        Text next{};
        PeekNextFieldId(d, next.data());
        FieldId id{};
        // The record and the new row share this id, so no other field may be created between the
        // peek and CreateField.
        SetKey(id, next.data());
        FieldEditRecord r;
        PrepareAsNew(r, id.data(), typed.data());
        if (OptionDialog(r, false)) {
            CreateField(&r);
            AddListRows(list, -1, 1);
            const int32_t row = CountListRows(list) - 1;
            SetListCell(list, row, id.data());
            SelectRow(row);
            LoadSelection(true);
            // The new row stands last, which may break an order by name or type; the view then
            // becomes the custom order.
            AdjustViewOrder();
        }
        DisposeFieldEditHandles(&r);
        SelectDialogItem(kName);
    }

    // False when nothing was saved (a code, a declined question or a
    // cancelled option dialog).
    bool Save() {
        if (key[0] == 0) return false;
        Text typed{};
        GetItemText(kName, typed.data());
        // Passes the loaded field's key, where Create passes null, so that keeping its own name is
        // not refused as a duplicate.
        if (CheckFieldName(d, typed.data(), ReportNamedError, key.data()) != 0) return false;
        const bool typeChanged = checkedButton != loadedButton;
        int16_t code = 0;
        // The type change comes before the rename. If it is refused or its option dialog
        // cancelled, code is not 0 and the method returns below with neither one saved.
        if (typeChanged) {
            FieldEditRecord r;
            PrepareAsNew(r, key.data(), typed.data());
            code = CheckFieldTypeChange(&r);
            if (code == 0) {
                if (OptionDialog(r, false)) {
                    ApplyFieldChange(&r);
                    // LoadSelection(false) below does not touch the buttons, so without this line
                    // the saved type would still count as pending.
                    loadedButton = checkedButton;
                } else {
                    code = 1;
                }
            }
            DisposeFieldEditHandles(&r);
        }
        if (code != 0) return false;
        Text stored{};
        // The stored name is read again after ApplyFieldChange, so SetFieldName runs only if the
        // name still differs at this point.
        GetFieldName(d, key.data(), stored.data());
        const bool renamed = !SameText(stored.data(), typed.data());
        if (renamed) SetFieldName(d, key.data(), typed.data(), true);
        if ((typeChanged && d->fieldListOrder == kByType) ||
            (renamed && d->fieldListOrder == kByName)) {
            // The field's place in a sorted view depends on what just changed, so the rows are
            // refilled and the field found again by its key. In the other cases its row stays and
            // a redraw is enough.
            const FieldId kept = key;
            FillFieldRows(d, list);
            SelectRow(RowOf(kept.data()));
        } else {
            InvalListRow(list, -1);
        }
        LoadSelection(false);
        SelectDialogItem(kName);
        return true;
    }

    void Delete() {
        int32_t row = -1;
        if (!GetListSelection(list, &row)) return;
        // A code other than 0 means the field was not deleted, so its row and the selection stay.
        if (DeleteField(d, key.data(), ReportNamedError) != 0) return;
        DeleteListRows(list, row, 1);
        const int32_t count = CountListRows(list);
        // The row that moved up into the gap is selected, or the new last one. Deleting row 4 of
        // rows 0 to 4 leaves 4 rows and selects row 3; deleting the only row selects none, and
        // LoadSelection then clears the name box.
        SelectRow(count == 0 ? -1 : std::min(row, count - 1));
        LoadSelection(true);
        SelectDialogItem(count > 0 ? kOptions : kName);
    }

    // Starts from the stored class and type, not from the checked button as PrepareAsNew does.
    // UpdateButtons enables it only when nothing is pending, so reloading the field at the end
    // loses no typed change.
    void Options() {
        if (key[0] == 0) return;
        FieldEditRecord r;
        LoadFieldEditRecord(d, key.data(), &r);
        r.name = name.data();
        r.report = ReportNamedError;
        LoadFieldOptionRecords(&r);
        const uint8_t c = r.definition.fieldClass;
        if (c == kFieldStoredCalc || c == kFieldUnstoredCalc) LoadFieldFormulaHandles(&r, false);
        if (c == kFieldSummary) GetFieldRecord5(d, key.data(), false, &r.summary);
        if (OptionDialog(r, true)) ApplyFieldChange(&r);
        DisposeFieldEditHandles(&r);
        // Redrawn and reloaded even after a cancel; after an accepted dialog the type and options
        // shown may have changed.
        InvalListRow(list, -1);
        LoadSelection(true);
        SelectDialogItem(kName);
    }

    void Duplicate() {
        if (key[0] == 0) return;
        FieldId copy{};
        DuplicateField(d, key.data(), copy.data());
        // An empty id means no copy was made, so no row is added.
        if (copy[0] == 0) return;
        AddListRows(list, -1, 1);
        const int32_t row = CountListRows(list) - 1;
        SetListCell(list, row, copy.data());
        SelectRow(row);
        LoadSelection(true);
        AdjustViewOrder();
        SelectDialogItem(kOptions);
    }

    // Goes over to the custom order once the rows no longer match the chosen view: after a drag in
    // creation order, or when a list by name or type differs from the store. A field added in
    // creation order stays last and changes nothing. The custom order is stored at once, which
    // clears rowsMoved.
    void AdjustViewOrder() {
        const uint8_t order = d->fieldListOrder;
        if ((rowsMoved && order == kByCreation) ||
            ((order == kByName || order == kByType) && FieldListDiffersFromStore(d, list))) {
            d->fieldListOrder = kByCustom;
            SetPopupValue(kViewPopup, kByCustom + 1);
        }
        if (d->fieldListOrder == kByCustom) {
            StoreFieldOrderFromList(d, list);
            rowsMoved = false;
        }
    }

    void ChangeViewOrder(uint8_t chosen, bool closing) {
        // Dragged rows have to be stored before the refill below or the end of the dialog, or
        // their order would be lost.
        if (rowsMoved && d->fieldListOrder == kByCustom && (closing || chosen != kByCustom)) {
            StoreFieldOrderFromList(d, list);
            rowsMoved = false;
        }
        const bool changed = chosen != d->fieldListOrder;
        d->fieldListOrder = chosen;
        if (!changed || closing) return;
        // Refilling moves the rows, so the loaded field is selected again by its key, not by its
        // row number.
        const FieldId kept = key;
        FillFieldRows(d, list);
        if (kept[0] != 0) SelectRow(RowOf(kept.data()));
    }

    // A changed name or type of the loaded field settled before leaving
    // it: false when the user cancelled (or the save failed).
    bool ConfirmPendingFieldChange() {
        // With Control held the caller goes on without a question and without saving; loading the
        // next field then overwrites the pending change.
        if (KeyHeld(kKeyMapControl)) return true;
        Text typed{};
        GetItemText(kName, typed.data());
        // An empty name box or no loaded field leaves nothing to save, whatever the type buttons
        // show.
        const bool pending =
            typed[0] != 0 && name[0] != 0 &&
            (!SameText(typed.data(), name.data()) || checkedButton != loadedButton);
        if (!pending) return true;
        // Shift keeps this answer and so saves without asking.
        int16_t answer = kSaveFirst;
        if (!KeyHeld(kKeyMapShift)) {
            ParamText(nullptr, name.data(), nullptr, nullptr);
            answer = ConfirmByCode(kSaveChanges);
        }
        // Discarding goes on without a save. Cancelling, or a save that returns false, keeps the
        // user on the field.
        bool goOn = answer == kSaveDiscard || (answer == kSaveFirst && Save());
        if (!goOn) {
            // A click in the list has already moved the highlight, so it is put back on the field
            // that is still loaded.
            const int32_t row = RowOf(key.data());
            if (row >= 0) SelectRow(row);
            InvalListRow(list, -1);
        }
        SelectDialogItem(kName);
        return goOn;
    }

    void ListClicked() {
        if (shell::ListLastAction == shell::kListRowMoved || rowsMoved) {
            rowsMoved = true;
            AdjustViewOrder();
        }
        // The clicked field's key is taken before the pending change is settled, because Save may
        // refill the list in another order and a row number would then point at a different field.
        Text clicked{};
        int32_t row = -1;
        if (GetListSelection(list, &row)) GetListCell(list, row, clicked.data());
        if (!ConfirmPendingFieldChange()) return;
        SelectRow(clicked[0] ? RowOf(clicked.data()) : -1);
        LoadSelection(true);
    }
};

// On false the dialog is already disposed of, so the caller has nothing to release.
bool Open(DefineFieldsRun& run) {
    run.dialog = OpenDialog(kDialogId, 0);
    if (!run.dialog) return false;
    SetEditItemOptions(kName, 0);
    SetEditItemLimit(kName, kFieldNameMax);
    RegisterButtonGroup(kTextButton, kGlobalButton, 0, 0);
    SetRadioGroup(kTextButton, kGlobalButton, kTextButton);
    for (int16_t item : {kCount, kViewLabel}) InstallItemDrawProc(item, kSmallText, 0);
    for (int16_t item = kNameHeader; item <= kOptionsHeader; ++item)
        InstallItemDrawProc(item, kSmallText, kUnderlined);
    int16_t rect[4] = {};
    GetItemRect(kList, rect);
    if (!NewDefineFieldsList(run.d, run.dialog, kList, rect, &run.list)) {
        DisposeDialog(&run.dialog);
        return false;
    }
    InstallUserItem(kList, run.list);
    SetListDoubleClickItem(run.list, kOptions);
    SetListDeleteKeyItem(run.list, kDelete);
    FillFieldRows(run.d, run.list);
    // SelectRow scrolls to its selection, so this brings the last row into view; the next call
    // removes the highlight, and the dialog starts with no field loaded.
    run.SelectRow(CountListRows(run.list) - 1);
    run.SelectRow(-1);
    run.viewMenu = GetMenuResource(kViewMenuId);
    SetItemPopupMenu(kViewPopup, 0, int16_t(run.d->fieldListOrder + 1), run.viewMenu, 1, 0, 1);
    run.UpdateButtons();
    return true;
}

}  // namespace

// Each pass handles one hit and then refreshes the buttons, so their state matches the outcome of
// that hit. Changes are stored as they are made; Done only settles a pending one and stays in the
// dialog if that fails.
void RunDefineFieldsDialog(DocumentRecord* document) {
    DefineFieldsRun run;
    run.d = document;
    if (!Open(run)) return;
    bool done = false;
    while (!done) {
        int16_t hit = 0;
        ModalDialog(run.dialog, &hit);
        switch (hit) {
            case kCreate:
                run.Create();
                break;
            case kSave:
                run.Save();
                break;
            case kDelete:
                run.Delete();
                break;
            case kOptions:
                run.Options();
                break;
            case kDuplicate:
                run.Duplicate();
                break;
            case kList:
                run.ListClicked();
                break;
            case kViewPopup: {
                const int16_t value = GetPopupValue(kViewPopup);
                // Values 1 to 4 become orders 0 to 3; other values are ignored.
                if (value >= 1 && value <= kByCustom + 1)
                    run.ChangeViewOrder(uint8_t(value - 1), false);
                break;
            }
            case kDone:
                if (run.ConfirmPendingFieldChange()) {
                    // Passes the order already in force, so with closing true this only stores
                    // dragged rows of a custom order.
                    run.ChangeViewOrder(run.d->fieldListOrder, true);
                    done = true;
                }
                break;
            default:
                if (hit >= kTextButton && hit <= kLastTypeKey) {
                    // Items 18 to 25 stand for the buttons 8 below them, so 18 checks item 10 and
                    // 25 checks item 17.
                    run.checkedButton = hit <= kGlobalButton ? hit : int16_t(hit - 8);
                    SetRadioGroup(kTextButton, kGlobalButton, run.checkedButton);
                }
                break;
        }
        run.UpdateButtons();
    }
    if (run.viewMenu) {
        // The menu leaves the menu list before it is disposed of, so the list never holds a freed
        // menu.
        DeleteMenu(kViewMenuId);
        M_DisposeMenu(run.viewMenu);
    }
    DisposeListControl(&run.list);
    DisposeDialog(&run.dialog);
}

// A refused begin returns before anything opens; after a successful one, finish runs however the
// dialog ended. In preview the page state is reset before the content and scroll bars are
// refreshed.
void DefineFieldsCommand(DocumentRecord* document) {
    if (!BeginFieldDefinitionEdit(document)) return;
    RunDefineFieldsDialog(document);
    FinishFieldDefinitionEdit(document);
    if (document->windowMode == kModePreview) ResetWindowPageState(document);
    InvalidateContent(document);
    UpdateScrollBars(document, 0, 0);
}
