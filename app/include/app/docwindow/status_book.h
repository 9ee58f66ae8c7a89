// The status area's book (records, find requests, preview pages or
// layouts), its number box edited in place, its keys, and the Continue,
// Find and Cancel buttons' actions.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/files/document_record.h"

// Where the book stands: Browse and Find the current record or request and
// their count; Preview the page and the pages (one more than counted while
// not all are); Layout the current layout's place and the layout count.
struct BookPosition {
    int32_t position = 0;
    int32_t total = 0;
};
BookPosition GetBookPosition(DocumentRecord* document);
// Goes to a position; the book is drawn again when it moved.
void GoToBookPosition(DocumentRecord* document, int32_t from, int32_t to, int32_t total);
// Preview with pages still uncounted: a position beyond the pages counted
// (the slider let go or the track pressed there) becomes, with the total,
// the last page, so that every page is counted.
void BeyondCountedPages(const DocumentRecord* document, int32_t* to, int32_t* total);
// One step back or forward; nothing beyond either end (a running step
// that asked to leave at the end is told).
void StepBook(DocumentRecord* document, bool forward);

// The number box being edited: its window, text and selection.
struct NumberEntry {
    DocumentRecord* document = nullptr;
    std::string text;
    size_t selectionStart = 0, selectionEnd = 0;
};
const NumberEntry& CurrentNumberEntry();
bool NumberEntryActive(const DocumentRecord* document);
// Starts the number box on the book's position (all selected); false when
// the field being edited refused its commit.
bool BeginNumberEntry(DocumentRecord* document);
// Ends it without going anywhere.
void CancelNumberEntry();
// Return: the typed number, clamped to 1 ... total, gone to.
void CommitNumberEntry(DocumentRecord* document);

// The status area's keys (character in the low byte, key code in the
// high byte; F2 and F3 as their virtual keys with the function-key
// modifier): F2 the layouts pop-up, F3 zoom in (with Shift out), in Find
// Ctrl+O the Omit box and Ctrl+M the symbols pop-up, Escape starts or
// cancels the number box, digits and editing keys go to it, Return and
// Enter take it (without it: Continue or Find).
void StatusAreaKey(DocumentRecord* document, int32_t key, uint16_t modifiers);

// Find or Continue (paused); Cancel (paused and cancellable). animate
// flashes the button. The Find button's action is the command layer's,
// installed at start-up.
void ContinueButton(DocumentRecord* document, bool animate);
void CancelButton(DocumentRecord* document, bool animate);
using StatusFindAction = void (*)(DocumentRecord* document);
void SetStatusFindAction(StatusFindAction action);

// Tests: no number entry.
void ResetNumberEntryForTest();
