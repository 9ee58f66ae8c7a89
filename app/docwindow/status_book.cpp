// The book, the number box and the status area's keys.
#include "app/docwindow/status_book.h"

#include <algorithm>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/document_events.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/status_area_commands.h"
#include "app/docwindow/status_metrics.h"
#include "app/docwindow/status_popups.h"
#include "app/docwindow/view_arithmetic.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_modes.h"
#include "app/records/related_sets.h"
#include "app/scripts/script_state.h"
#include "app/support/window_events.h"
#include "toolbox/os_utilities.h"

namespace {

// Turns the status area's keys and buttons into moves through records, pages or layouts, depending
// on the window's mode. A number entry borrows the shared field editor: BeginNumberEntry binds it
// to the box, EditKey feeds it, and CommitNumberEntry parses the text and passes it to
// GoToBookPosition. g_entry mirrors the editor's text and selection after each key and names the
// one window whose box is open. The editor is shared with the fields, so an edited field must be
// committed before the box can take it.
NumberEntry g_entry;
StatusFindAction g_findAction = nullptr;

constexpr uint8_t kEscapeCode = 0x35, kReturn = 0x0D, kEnter = 3, kBackspace = 8, kDelete = 0x7F;
constexpr int32_t kVirtualF2 = 0x71, kVirtualF3 = 0x72;

// The box is the shared field editor bound to the record-number box.
QTEHandle BoxEditor() {
    const FieldEditState& s = EditState();
    return s.editKind == kEditRecordBox ? s.editor : nullptr;
}

// g_entry is emptied last because the steps before it need its document. The key target is reset
// only if the status area still has it.
void EndEntry() {
    if (g_entry.document && ActiveField().keyTarget == kKeyTargetStatusArea)
        ActiveField().keyTarget = 0;
    if (g_entry.document) InvalidateStatusArea(g_entry.document);
    if (BoxEditor()) EndEditState();
    g_entry = NumberEntry{};
}

// What the box's editor holds, for the box's drawing and its checks.
void ReadBoxEditor() {
    QTEHandle e = BoxEditor();
    if (!e) return;
    const Handle h = QTEGetTextHandle(e);
    const int32_t n = QTEGetTextLen(e);
    g_entry.text = h && *h && n > 0 ? std::string(reinterpret_cast<const char*>(*h), size_t(n))
                                    : std::string();
    int32_t start = 0, end = 0;
    QTEGetSelRange(&start, &end, e);
    g_entry.selectionStart = size_t(start);
    g_entry.selectionEnd = size_t(end);
}

// An editing key given to the box's editor: digits replace the selection,
// Backspace and Delete remove it (or the character before or after the
// caret), the arrows move the caret.
void EditKey(uint8_t c) {
    QTEHandle e = BoxEditor();
    if (!e) return;
    EditorPortScope port;
    const bool drew = QTEGetEditDraw(e) & 0xFF;
    // Drawing is off while the editor takes the key, then put back to what it was.
    QTESetEditDraw(0, e);
    QTEKey(int16_t(c), 0, 0, e);
    QTESetEditDraw(drew, e);
    ReadBoxEditor();
}

}  // namespace

BookPosition GetBookPosition(DocumentRecord* d) {
    switch (d->windowMode) {
        case kModeBrowse:
        case kModeFind:
            if (!d->currentInstance) return {};
            return {RelationRecordPosition(d->currentInstance),
                    CountRelatedRecords(d->currentInstance)};
        case kModePreview: {
            // Until the pages are counted, one more than the known number is offered so that a
            // step forward can go past them: 4 known pages give a total of 5.
            const bool counted = d->pageStateFlags & kPageStateCounted;
            return {d->currentPage, d->previewPages + (counted ? 0 : 1)};
        }
        case kModeLayout:
            return {d->currentLayoutPosition, std::max(d->layoutCount, int32_t(0))};
        default:
            return {};
    }
}

void GoToBookPosition(DocumentRecord* d, int32_t from, int32_t to, int32_t total) {
    if (to == from || to < 1 || to > total) return;
    switch (d->windowMode) {
        case kModeBrowse:
        case kModeFind: {
            uint8_t keep = 0;
            (void)GoToRecord(d, to, nullptr, &keep, 1);
            break;
        }
        case kModePreview: {
            int32_t page = to;
            GoToPreviewPage(d, &page);
            break;
        }
        case kModeLayout:
            SwitchToLayoutAt(d, int16_t(to));
            break;
        default:
            return;
    }
    // The position is read again because the move may have been refused; the area is redrawn only
    // if it really changed.
    if (GetBookPosition(d).position != from) InvalidateStatusArea(d);
}

void StepBook(DocumentRecord* d, bool forward) {
    const BookPosition at = GetBookPosition(d);
    const int32_t to = forward ? at.position + 1 : at.position - 1;
    if (to >= 1 && to <= at.total) {
        GoToBookPosition(d, at.position, to, at.total);
        return;
    }
    // Past either end: a record step that asked to leave the loop there.
    if (CurrentScript().running) CurrentScript().loopEnding = 1;
}

const NumberEntry& CurrentNumberEntry() {
    return g_entry;
}

bool NumberEntryActive(const DocumentRecord* d) {
    return g_entry.document && g_entry.document == d;
}

bool BeginNumberEntry(DocumentRecord* d) {
    // Can refuse: while the field's commit fails, the field keeps the editor and no entry starts.
    if (!CommitEditedField(d)) return false;
    if (g_entry.document) EndEntry();
    g_entry.document = d;
    const std::string position = std::to_string(GetBookPosition(d).position);
    QTEHandle e = SharedFieldEditor();
    SetEditState(d, e, kEditRecordBox, kSmallBoxFlags);
    if (e) {
        EditorPortScope port;
        const bool drew = QTEGetEditDraw(e) & 0xFF;
        QTESetEditDraw(0, e);
        QTEInsert(position.data(), int32_t(position.size()), nullptr, 1, e);
        // Everything is selected so that the first digit replaces the old number: at record 12,
        // typing 7 leaves "7", not "127".
        QTESetSelect(0, kQTEMaxText, e);
        QTESetEditDraw(drew, e);
    }
    ReadBoxEditor();
    ActiveField().keyTarget = kKeyTargetStatusArea;
    InvalidateStatusArea(d);
    return true;
}

void CancelNumberEntry() {
    EndEntry();
}

void CommitNumberEntry(DocumentRecord* d) {
    if (!NumberEntryActive(d)) return;
    // Copied before EndEntry, which empties g_entry.
    const std::string text = g_entry.text.substr(0, 255);
    EndEntry();
    BookPosition at = GetBookPosition(d);
    // Preview counts pages up to a number beyond the ones known.
    if (d->windowMode == kModePreview && !(d->pageStateFlags & kPageStateCounted))
        at.total = kMaxPreviewPage;
    const int32_t to = NumberBoxPosition(text, at.total);
    if (at.total >= 1) GoToBookPosition(d, at.position, to, at.total);
}

// Raises both values to kMaxPreviewPage when the target lies past the known pages of an uncounted
// preview. With 6 known pages, 7 is raised and 6 is left alone.
void BeyondCountedPages(const DocumentRecord* d, int32_t* to, int32_t* total) {
    if (d->windowMode != kModePreview || (d->pageStateFlags & kPageStateCounted) ||
        *to <= d->previewPages)
        return;
    *to = *total = kMaxPreviewPage;
}

void StatusAreaKey(DocumentRecord* d, int32_t key, uint16_t modifiers) {
    RecordHandledEvent("StatusAreaKey", d, key, modifiers);
    if (!d) return;
    const bool function = modifiers & kFunctionKeyModifier;
    // Function keys are handled before the key is split, since their codes 0x71 and 0x72 would
    // otherwise read as the letters q and r.
    if (function && key == kVirtualF3) {
        (void)SetZoomLevel(d, (modifiers & kShiftModifier) ? -2 : -1);
        return;
    }
    if (function && key == kVirtualF2) {
        if (StatusAreaShown(d) && !CurrentScript().running) LayoutPopUpClick(d);
        return;
    }
    // The character is in the low byte and the key code in the next: 0x351B is character 0x1B with
    // code 0x35, the Escape key.
    const uint8_t c = uint8_t(key & 0xFF), code = uint8_t((key >> 8) & 0xFF);
    if (d->windowMode == kModeFind && (modifiers & kCommandModifier) && StatusAreaShown(d) &&
        !CurrentScript().running && (c == 'O' || c == 'M' || c == 'o' || c == 'm')) {
        if (c == 'O' || c == 'o')
            OmitBoxClick(d);
        else
            SymbolsPopUp(d);
        return;
    }
    const bool editing =
        (c >= '0' && c <= '9') || (c >= 0x1B && c <= 0x1F) || c == kBackspace || c == kDelete;
    if (editing) {
        // Escape toggles the box: it cancels an open entry and starts one where none is open.
        // Other editing keys are ignored without an entry.
        if (code == kEscapeCode || c == 0x1B) {
            if (NumberEntryActive(d))
                CancelNumberEntry();
            else
                (void)BeginNumberEntry(d);
            return;
        }
        if (!NumberEntryActive(d)) return;
        // Only digits are tested for room; the arrows and the deleting keys go straight to the
        // editor.
        if (c >= '0' && c <= '9' &&
            !NumberBoxTakesDigit(g_entry.text, g_entry.selectionStart, g_entry.selectionEnd)) {
            SysBeep(1);
            return;
        }
        EditKey(c);
        return;
    }
    if (c == kReturn || c == kEnter) {
        if (NumberEntryActive(d))
            CommitNumberEntry(d);
        else
            ContinueButton(d, true);
    }
    // Any other character never reaches the box.
}

void ContinueButton(DocumentRecord* d, bool animate) {
    // Read once, so that the button flashed and the action taken agree even if the commit below
    // changes the script's state.
    const bool paused = CurrentScript().paused;
    if (!paused && d->windowMode != kModeFind) return;
    if (animate) FlashStatusButton(d, paused ? StatusButton::kContinue : StatusButton::kFind);
    if (!CommitEditedField(d)) return;
    if (paused)
        ResumeScript();
    else if (g_findAction)
        g_findAction(d);
}

void CancelButton(DocumentRecord* d, bool animate) {
    if (!CurrentScript().paused || !CurrentScript().allowAbort) return;
    if (animate) FlashStatusButton(d, StatusButton::kCancel);
    HaltScript();
    (void)SetWindowMode(d, kModeBrowse);
}

void SetStatusFindAction(StatusFindAction action) {
    g_findAction = action;
}

// Unlike EndEntry, this neither redraws the status area nor touches the key target.
void ResetNumberEntryForTest() {
    if (BoxEditor()) ClearEditState(true);
    g_entry = NumberEntry{};
}
