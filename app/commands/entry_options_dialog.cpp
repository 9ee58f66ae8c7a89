// The Entry Options dialog on the dialog manager and its tab panels.
#include "app/commands/entry_options_dialog.h"

#include "app/calc/global_options_dialog.h"
#include "app/calc/storage_options_dialogs.h"
#include "app/commands/lookup_dialog.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "app/support/tab_panels.h"
#include "commands/entry_options_panels.h"

namespace {

// Runs the modal dialog that edits a field definition's entry options, with two tab panels whose
// procedures receive the hits the main loop does not handle itself. RunEntryOptionsDialog sets up
// the items, passes one Run record to both panels and reads the repetitions back on OK. The
// functions in entry_options are helpers for pop-up menus, exclusive boxes and formula handles.
// The last tab and the unique-or-existing flag are file-level state that outlasts a run; the flag
// is set again at each opening, the tab is kept until it is reset.
constexpr int16_t kDialogId = 5000, kPanelsId = 5000;
constexpr int32_t kLongestFormula = 32767;

enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kTabs = 4,
    kStorage = 5,
    kRepeatBox = 6,
    kRepeatNumber = 9,
};

// Changes only after SelectTabPanel succeeds, so a refused switch is not remembered.
int16_t g_lastTab = kAutoEnterTab;
// Follows the boxes during the dialog, ahead of the definition, so that the storage options get
// the current choice.
bool g_uniqueOrExisting = false;

// The repetitions the dialog shows now: the number when repeating, else 1.
void NoteRepetitions() {
    int32_t n = 1;
    if (GetCheckBox(kRepeatBox) && !GetItemWholeNumber(kRepeatNumber, &n)) n = 1;
    SetEntryRepetitions(n);
}

}  // namespace

namespace entry_options {

// Takes entries from 1 up to the first empty string, so an empty entry would cut the menu short.
// The result is null if the menu cannot be made; otherwise it is released through
// DisposeStringListMenu.
MenuHandle StringListMenu(int16_t menuId, int16_t listId) {
    static const uint8_t kTitle[] = {1, 'x'}, kPlaceholder[] = {1, 'x'};
    MenuHandle menu = NewMenu(menuId, kTitle);
    if (!menu) return nullptr;
    uint8_t name[256];
    for (int16_t entry = 1;; ++entry) {
        GetIndexedString(name, listId, entry);
        if (name[0] == 0) break;
        // A placeholder first: no character of the name is item syntax.
        M_AppendMenu(menu, kPlaceholder);
        // The item just appended is the last one, so the count is its number.
        SetItem(menu, CountMItems(menu), name);
    }
    return menu;
}

void DisposeStringListMenu(int16_t menuId, MenuHandle* menu) {
    if (!*menu) return;
    // The menu leaves the menu list by its id before its memory is released.
    DeleteMenu(menuId);
    M_DisposeMenu(*menu);
    *menu = nullptr;
}

// The click has turned the box over; the others of its group go off.
void ToggleInGroup(int16_t item, int16_t first, int16_t last) {
    // A box just switched off changes nothing else, so the whole group may be off.
    if (!GetCheckBox(item)) return;
    for (int16_t other = first; other <= last; ++other)
        if (other != item) SetCheckBox(other, false);
}

void SetUniqueOrExisting(bool on) {
    g_uniqueOrExisting = on;
}

// Handles that already hold a text are left alone, which keeps a formula edited earlier in the
// dialog. The result is true when there is a text at the end, whether it was held before or loaded
// now.
bool LoadFormulaPair(FieldEditRecord* r, uint8_t textKind, uint8_t codeKind, Handle* text,
                     Handle* code) {
    const bool had = *text != nullptr;
    if (!had && r->field && r->field[0] != 0) {
        GetFieldFormulaText(r->document, r->field, textKind, text, false, false, kLongestFormula);
        // The code is fetched only beside a loaded text, and never over a code handle already
        // held.
        if (*text && !*code) GetFieldBigRecord(r->document, r->field, codeKind, code);
    }
    return had || *text != nullptr;
}

void FreeFormulaPair(Handle* text, Handle* code) {
    // Clearing the handles makes a second call harmless and lets LoadFormulaPair load again.
    for (Handle* h : {text, code}) {
        if (*h) DisposeHandle(*h);
        *h = nullptr;
    }
}

}  // namespace entry_options

int16_t LastEntryOptionsTab() {
    return g_lastTab;
}

bool UniqueOrExistingChecked() {
    return g_uniqueOrExisting;
}

void ResetEntryOptionsState() {
    g_lastTab = kAutoEnterTab;
    g_uniqueOrExisting = false;
    SetEntryRepetitions(1);
}

bool RunEntryOptionsDialog(FieldEditRecord* record) {
    using namespace field_options;
    entry_options::Run run;
    run.record = record;
    FieldDefSummary& def = record->definition;
    ParamText(record->name, nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kDialogId, 0);
    if (!dialog) return false;
    g_uniqueOrExisting = (def.options2 & (kValidateUnique | kValidateExisting)) != 0;
    TabPanelsHandle panels = nullptr;
    // The common clean-up at the end is not reached from here, so the dialog is disposed of on the
    // spot.
    if (!CreateTabPanels(kTabs, &panels, kPanelsId, g_lastTab)) {
        DisposeDialog(&dialog);
        return false;
    }
    SetRepetitionItems(def, kRepeatBox, kRepeatNumber);
    // Reads the items back, so they must have been filled by the line above.
    NoteRepetitions();
    SetTabPanelProc(kTabs, panels, kAutoEnterTab, &run, AutoEnterPanelProc);
    SetTabPanelProc(kTabs, panels, kValidationTab, &run, ValidationPanelProc);
    SetItemEnabled(kRepeatNumber, GetCheckBox(kRepeatBox));
    SetItemEnabled(kStorage, def.type != kFieldContainer);

    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) {
        ModalDialog(dialog, &hit);
        switch (hit) {
            case kTabs: {
                const int16_t tab = GetCurrentTab(kTabs);
                // The tab control already shows the clicked tab while panels->current still names
                // the old panel.
                if (tab != panels->current && SelectTabPanel(kTabs, panels, tab, &run))
                    g_lastTab = tab;
                break;
            }
            case kRepeatBox: {
                const bool on = GetCheckBox(kRepeatBox);  // turned over by the click
                SetItemEnabled(kRepeatNumber, on);
                if (on) SelectEditText(dialog, kRepeatNumber, 0, 32767);
                break;
            }
            case kStorage:
                RunStorageOptionsDialog(record, g_uniqueOrExisting);
                break;
            default: {
                const TabPanel& current = panels->tabs[size_t(panels->current)];
                // Noted before the panel's procedure runs, so that it works with the repetitions
                // now shown.
                if (panels->current == kAutoEnterTab) NoteRepetitions();
                // OK and Cancel arrive here too: the panel showing gets them before the loop ends.
                if (current.procedure) current.procedure(dialog, hit, kPanelItem, &run);
                break;
            }
        }
    }
    // Must come before the dialog is disposed of, as it reads its items. Cancel leaves the
    // repetitions in the definition alone.
    if (hit == kOk) GetRepetitionItems(&def, kRepeatBox, kRepeatNumber);
    ReleaseTabPanels(&panels);
    DisposeDialog(&dialog);
    return hit == kOk;
}
