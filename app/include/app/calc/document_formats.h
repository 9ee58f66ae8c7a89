// A document's number, date and time formats: the copy of its file's
// format record, the names record stored beside it, and the choice between
// the file's formats and the system's when the two differ.
//
// A document keeps its own copy in DocumentRecord::format (a file's values
// are always read and checked with it) and uses either that copy or the
// system record (useOwnFormats). Two bits of formatFlags say whether the
// two differ and whether the user chose the system's; the Format menu's
// "Use System Formats" item, added once per run, toggles the second.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/calc/locale_formats.h"

struct DocumentRecord;

// The record the document's conversions use now: its own copy or the
// system's.
const IntlFormatRec& FormatInUse(const DocumentRecord* document);

// The file has no stored record and cannot be written: it keeps a copy of
// the system's and goes on.
constexpr int16_t kNoFormatRecord = 804;

// At open: the document's copy read from the file (or the system's stored
// into it), an older file's index languages made uniform, the names record
// made sure of, and the record in use chosen (asking, for open modes 0 and
// 4, when the formats differ). 0 or kNoFormatRecord.
int16_t LoadDocumentFormats(DocumentRecord* document, uint8_t openMode);
// The file's names record; a file without one (or with one of another
// size) gets the system's, stored when the file can be written.
void LoadFormatNames(DocumentRecord* document, FormatNames* names);
// The document's copy equals the system record in the list, thousands and
// decimal separators, the date order, the time separator and the AM, PM
// and 24-hour texts (the date separator does not count).
bool FormatsMatchSystem(const DocumentRecord* document);
// Chooses the record in use; when the formats differ, the menu item is
// added (once per run) and the user may be asked.
void SetupDocumentFormats(DocumentRecord* document, bool ask);
// Dialog 1123, when the document still needs the question and ask (or
// force) says so; never while alerts are suppressed.
void AskUseSystemFormats(DocumentRecord* document, bool ask);
// After the system's settings change: the system record built again and
// every open document's record in use chosen again, without asking.
void RefreshLocaleFormats();

// Tests: the menu item counts as not added yet.
void ResetDocumentFormatsForTest();
