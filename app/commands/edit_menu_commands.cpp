// The Edit menu and its Paste Special submenu.
#include "app/commands/edit_menu_commands.h"

#include <string>

#include "app/calc/document_formats.h"
#include "app/calc/value_conversions.h"
#include "app/commands/record_commands.h"
#include "app/commands/view_index.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/edit_commands.h"
#include "app/docwindow/field_selection.h"
#include "app/layout/layout_commands.h"
#include "app/layout/layout_editing.h"
#include "app/support/call_log.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "toolbox/mouse_keys.h"
#include "win/input.h"

namespace {

// Reads the keyboard at the moment of the call, so callers should ask before doing anything that
// takes time.
bool ShiftDown() {
    KeyMap keys{};
    GetKeys(keys);
    return keys[kKeyMapShift] != 0;
}

// Shift+Insert is an accelerator of Paste: Insert held means the Shift
// belongs to the accelerator, not to the command.
bool InsertDown() {
    // GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the
    // value negative.
    return GetKeyState(VK_INSERT) < 0;
}

// In Layout mode a command changes the layout only under its edit lock.
bool LayoutLockGranted(DocumentRecord* w) {
    // The lock is requested only in Layout mode; in the other modes the test ends at the first
    // half and grants the command.
    return w->windowMode != kModeLayout || LockLayoutForEditing(w);
}

using EditOperation = void (*)(DocumentRecord* window, bool flag);

// Ties a menu item to its operation. The flag is the Shift state worked out by EditMenuCommand,
// and rows without a use for it ignore it.
struct EditRow {
    int16_t item;
    EditOperation run;
};
// Copy All, Select Same and Paste Styled pass true themselves, so they do what Shift does with the
// plain Copy, Select All and Paste items.
constexpr EditRow kEditRows[] = {
    {kEditUndoItem, [](DocumentRecord* w, bool) { UndoLastEdit(w); }},
    {kEditCutItem, [](DocumentRecord* w, bool) { CutCommand(w); }},
    {kEditCopyItem, [](DocumentRecord* w, bool flag) { CopyCommand(w, flag); }},
    {kEditPasteItem, [](DocumentRecord* w, bool flag) { PasteCommand(w, flag); }},
    {kEditPasteAsItem, [](DocumentRecord* w, bool) { PasteAsCommand(w); }},
    {kEditClearItem, [](DocumentRecord* w, bool) { ClearCommand(w, kClearSelection); }},
    {kEditDuplicateItem,
     [](DocumentRecord* w, bool) { ArrangeLayoutObjects(w, kArrangeDuplicate, true); }},
    {kEditSelectAllItem, [](DocumentRecord* w, bool flag) { SelectAllCommand(w, flag); }},
    {kEditSelectSameItem, [](DocumentRecord* w, bool) { SelectAllCommand(w, true); }},
    {kEditCopyAllItem, [](DocumentRecord* w, bool) { CopyCommand(w, true); }},
    {kEditPasteStyledItem, [](DocumentRecord* w, bool) { PasteCommand(w, true); }},
};

void InsertDateOrTime(DocumentRecord* w, uint8_t kind) {
    uint8_t text[256] = {};
    CurrentDateTimeText(kind, FormatInUse(w), text);
    InsertCommandText(w, text);
}

}  // namespace

// Joins the name and numbers with blanks: CopyCommand with all set is logged as "CopyCommand 1".
void TraceCall(const char* name, std::initializer_list<int> arguments) {
    std::string line = name;
    for (const int a : arguments) line += " " + std::to_string(a);
    LogCall(line);
}

void EditMenuCommand(DocumentRecord* w, int16_t item) {
    if (!w) return;
    // Shift with Paste sets the flag unless Insert is down as well, so Shift+Insert pastes
    // plainly. The keys are read before the lock is requested, while they still belong to this
    // command.
    const bool flag = ShiftDown() && (item != kEditPasteItem || !InsertDown());
    if (!LayoutLockGranted(w)) return;
    for (const EditRow& row : kEditRows)
        if (row.item == item) row.run(w, flag);
}

// The all flag matters only in Browse mode with no active field in this document, where records
// are copied; otherwise the selection is copied and the flag goes no further.
void CopyCommand(DocumentRecord* w, bool all) {
    TraceCall("CopyCommand", {all});
    if (w->windowMode == kModeBrowse && !DocumentHoldsActiveField(w))
        CopyRecordsAsText(w, all);
    else
        CopySelection(w);
}

// The layout lock is requested before the item is looked at, so a refused lock stops each of these
// commands, dialogs included.
void PasteSpecialCommand(DocumentRecord* w, int16_t item) {
    if (!w || !LayoutLockGranted(w)) return;
    // Room for a Pascal string of full length: the length byte and 255 characters. It starts out
    // empty.
    uint8_t text[256] = {};
    switch (item) {
        case kPasteFromIndexItem:
            TraceCall("PasteFromIndexCommand");
            ViewIndexCommand();
            break;
        case kPasteFromLastItem:
        case kPasteFromLastNextItem:
            TraceCall("PasteFromLastRecord", {item == kPasteFromLastNextItem});
            InsertFromLastRecord(item == kPasteFromLastNextItem);
            break;
        case kPasteDateItem:
            InsertDateOrTime(w, kValueDate);
            break;
        case kPasteTimeItem:
            InsertDateOrTime(w, kValueTime);
            break;
        case kPasteUserNameItem:
            GetPrefsUserName(text);
            InsertCommandText(w, text);
            break;
        case kPasteMergeFieldItem:
            if (MergeFieldDialog(w, text)) InsertCommandText(w, text);
            break;
        default:
            // The symbol items must be consecutive and in the order of the string list, whose
            // index starts at 1: the date symbol item gives 1, the item after it 2.
            if (item >= kPasteDateSymbolItem && item <= kPasteRecordSymbolItem) {
                GetIndexedString(text, kPasteSymbolsList, int16_t(item - kPasteDateSymbolItem + 1));
                InsertCommandText(w, text);
            }
            break;
    }
}

void InsertCommandText(DocumentRecord* w, const uint8_t* text) {
    // The length byte sets the size, so the text needs no closing zero.
    const std::string value(reinterpret_cast<const char*>(text + 1), text[0]);
    LogCall("InsertCommandText " + value);
    // In Layout mode without a field being edited, a click is replayed at the last clicked point
    // before the text goes in. It has to come first, because the insertion below works on the
    // active field.
    if (ActiveField().editorKind != kEditorField && w->windowMode == kModeLayout)
        LayoutModeClick(w, LastLayoutClick(), false);
    SelectInActiveField(w, value, kUndoPaste);
}
