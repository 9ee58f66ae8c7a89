// Page set-up and printing, least forms: each is named in the call log;
// the dialogs answer as cancelled and no print job starts, so that the
// File menu's commands take their cancel paths.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The page set-up dialog; true when confirmed.
bool PageSetupCommand(DocumentRecord* document);
// The page geometry computed again after a set-up.
void UpdatePageGeometry(DocumentRecord* document, bool reserved);
// Print modes: 0 directly, 1 the Print dialog, 3 quickly.
enum : uint8_t { kPrintDirect = 0, kPrintWithDialog = 1, kPrintQuick = 3 };
// The print job of the mode; false when cancelled or refused.
bool BeginPrintJob(DocumentRecord* document, uint8_t mode);
void PrintDocument(DocumentRecord* document, bool records);
void EndPrintJob();
