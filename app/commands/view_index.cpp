// Insert from Index: dialog 277 over a record set of the active field's index.
#include "app/commands/view_index.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_selection.h"
#include "app/files/file_fonts.h"
#include "app/records/find_criteria.h"
#include "app/support/errors.h"
#include "app/support/progress.h"
#include "app/support/shell_strings.h"
#include "engine/field_defs.h"
#include "engine/intl.h"
#include "toolbox/mouse_keys.h"
#include "toolbox/os_utilities.h"
#include "toolbox/text_editor.h"

namespace {

// The list's own font when the field's is not wanted; the field's size is
// kept to what a list row holds.
constexpr int16_t kListFontNumber = 0, kListFontSize = 10;
constexpr int16_t kLargestFieldFontSize = 16;
constexpr uint8_t kListBars = shell::kListVerticalBar;
// Undo kind of a paste from the index.
constexpr int16_t kUndoPasteIndex = 7;
// Errors of the fill: the count was stopped, the rows could not be made.
constexpr int16_t kFillStopped = 1, kFillNoMemory = 2;
// Validation bits under which a pasted word takes no blank after it: the
// value must be a member of a value list, or an existing value.
constexpr uint16_t kNoBlankAfterWord = 0x0002 | 0x0020;

uint8_t SetMode(bool whole) {
    return whole ? kRecordSetWholeValues : kRecordSetWords;
}

bool EditingAsText() {
    return ActiveField().objectKind == kObjectText;
}

// Paste is offered for a selected row when the field takes text.
void UpdatePasteButton(const ViewIndexState& s) {
    int32_t row = -1;
    const bool on =
        EditingAsText() && !(ActiveField().editorState & 1) && GetListSelection(s.list, &row);
    SetItemEnabled(kViewIndexPaste, on);
    SetDefaultAndCancel(on ? kViewIndexPaste : kViewIndexCancel, kViewIndexCancel);
}

// Words <-> whole values: the list is emptied and filled again from the
// set in its new mode. False when the fill failed.
bool ToggleWords(ViewIndexState& s) {
    s.whole = !s.whole;
    SetCheckBox(kViewIndexWords, !s.whole);
    SelectListRow(s.list, -1, 0);
    DeleteListRows(s.list, 0, -1);
    SetItemEnabled(kViewIndexPaste, false);
    SetDefaultAndCancel(kViewIndexCancel, kViewIndexCancel);
    SetRecordSetMode(SetMode(s.whole), s.set);
    return FillIndexList(s.list, s.set, s.field);
}

void RunDialog(ViewIndexState& s) {
    const bool indexed = (s.field.summary.indexFlags & kFieldIndexed) != 0;
    if (!indexed || s.fieldType < kFieldText || s.fieldType > kFieldTime ||
        BuildRecordSet(&s.field, SetMode(s.whole), &s.set) != 0) {
        SysBeep(1);
        return;
    }
    if (!SetUpIndexList(&s)) return;
    SetItemEnabled(kViewIndexPaste, false);
    for (;;) {
        int16_t hit = 0;
        ModalDialog(s.dialog, &hit);
        switch (hit) {
            case kViewIndexPaste:
                PasteIndexEntry(s);
                return;
            case kViewIndexCancel:
                ReportError(1);
                return;
            case kViewIndexList:
                UpdatePasteButton(s);
                break;
            case kViewIndexWords:
                if (!ToggleWords(s)) return;
                break;
            default:
                break;
        }
    }
}

}  // namespace

void ViewIndexCommand() {
    ActiveFieldState& a = ActiveField();
    if (a.objectKind == kObjectNone || !a.field.resolved) return;
    const bool asText = EditingAsText();
    if (asText) QTEDeactivate(0, a.editor);
    ViewIndexState s;
    s.field = a.field;
    s.fieldType = a.fieldType;
    DocumentRecord* d = s.field.resolved;
    const bool text = s.fieldType == kFieldText;
    s.dialog = OpenDialog(kViewIndexDialog, 0);
    if (s.dialog) {
        if (text) {
            s.whole = !d->indexShowsWords;
            SetCheckBox(kViewIndexWords, !s.whole);
        } else {
            HideDialogItem(kViewIndexWords);
        }
        RunDialog(s);
        if (text) d->indexShowsWords = !s.whole;
        DisposeListControl(&s.list);
        DisposeRecordSet(&s.set);
        DisposeDialog(&s.dialog);
    }
    if (asText) QTEActivate(a.editor);
}

bool SetUpIndexList(ViewIndexState* s) {
    const ActiveFieldState& a = ActiveField();
    uint8_t codes[256];
    GetIndexedString(codes, kFieldFontLanguagesList, kFieldFontLanguagesEntry);
    bool fieldFont = std::memchr(codes + 1, s->field.summary.indexLanguage, codes[0]) != nullptr;
    KeyMap keys;
    GetKeys(keys);
    if (keys[kKeyMapShift]) fieldFont = !fieldFont;
    int16_t font = kListFontNumber, size = kListFontSize;
    if (fieldFont && a.document) {
        font = LoadFileFontTable(a.document, a.textFont);
        size = std::min(a.textSize, kLargestFieldFontSize);
    }
    ListHandle list =
        NewListControl(s->dialog, nullptr, kViewIndexList, font, size, 0, kListBars, false);
    if (!list) return false;
    list->style = shell::kListRecordRows;
    if (!FillIndexList(list, s->set, s->field)) {
        DisposeListControl(&list);
        return false;
    }
    InstallUserItem(kViewIndexList, list);
    s->list = list;
    return true;
}

bool FillIndexList(ListHandle list, RecordSet* set, const FieldRefRecord& field) {
    int16_t error = 0;
    ProgressRef progress;
    BeginBusy(&progress, 1);
    RecordSetCheck(set);
    int32_t count = 0;
    uint8_t word[kReturnedKeyRoom] = {};
    while (RecordSetNextWord(set, word))
        if (!UpdateProgress(progress, ++count)) {
            error = kFillStopped;
            break;
        }
    EndProgress(&progress);
    if (error == 0 &&
        !(AddListRows(list, -1, count) &&
          AttachRecordSetToList(list, field.resolved, set, nullptr, field.summary.type)))
        error = kFillNoMemory;
    ReportError(error);
    return error == 0;
}

void PasteIndexEntry(const ViewIndexState& s) {
    uint8_t entry[256];
    int16_t length = 0;
    if (!GetListSelectionData(s.list, entry, &length) || length == 0) return;
    // The entry's first byte goes: the length-prefixed index text remains.
    uint8_t key[256];
    std::memcpy(key, entry + 1, size_t(std::min<int>(entry[1], length - 1)) + 1);
    DocumentRecord* d = s.field.resolved;
    uint8_t text[256];
    if (s.fieldType == kFieldText) {
        std::memcpy(text, key, key[0] + 1u);
        SlotTextIndexToStr(d->workingFile, s.field.fieldKey.data(), text);
        if (EditingAsText() && !s.whole && !(s.field.summary.options2 & kNoBlankAfterWord) &&
            text[0] < 255)
            text[++text[0]] = ' ';
    } else {
        Intl_IndexToStr(s.fieldType, key, &d->format, text);
    }
    SelectInActiveField(ActiveField().document, std::string(text + 1, text + 1 + text[0]),
                        kUndoPasteIndex);
}
