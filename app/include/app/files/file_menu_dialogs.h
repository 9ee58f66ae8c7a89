// The file commands' dialogs not built yet, least forms: each is named in
// the call log and does nothing, so that the File menu's commands reach
// them with their arguments.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// A copy of the window's file at the given file location, of the kind (0 a copy,
// 1 compressed, 2 a clone); ask: show the save dialog.
void SaveCopyAs(DocumentRecord* document, FileSpec* spec, uint8_t kind, bool ask, bool fromMenu);
// The save-copy kind chosen last (0 until one is chosen).
uint8_t LastSaveCopyKind();
