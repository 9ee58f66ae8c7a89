// The document window's part of opening and closing a file, in its least
// form until the document window's own code lands: an MDI child of the
// frame titled with the file's display name, the document options read
// from the file's stored preferences and window settings, the window's
// placement captured at close, and the idle step that closes a file whose
// close is pending.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/docwindow/document_state.h"
#include "app/files/document_services.h"
#include "app/files/documents.h"

// The window: an MDI child made through the window glue, titled with the
// file's display name, its record's reference value the document's number
// in the table (hidden until the open shows it, and in modes 1 and 2 made
// without activation); files opened in modes 0 and 4 join the recent
// files. No window while the program has no MDI client (headless runs).
// False when the window cannot be made.
bool CreateDocumentWindow(const FileSpec* spec, DocumentRecord* document, uint8_t mode);
// True while the document's window is being made in mode 1 or 2: its
// procedure then leaves activation alone.
bool CreatingQuietly(const DocumentRecord* document);
// The window destroyed and its record freed.
void DestroyDocumentWindow(DocumentRecord* document);
// Window settings ({2}{6}, else the defaults) and the stored preferences
// ({2}{24}: option word, opening and closing script keys, default password).
void ReadDocumentOptions(DocumentRecord* document, DocumentOptions* options);
// The window's current rectangle, iconic and zoomed state over the stored
// settings (the stored or default settings for a headless document).
void CaptureWindowPlacement(DocumentRecord* document, WindowState* settings);
// The document state brought up to date at close (nothing kept yet).
void UpdateDocumentState(DocumentRecord* document);
// Leaves the active field with a commit; false when refused.
bool LeaveWindowMode(DocumentRecord* document);
void RestoreWindowMode(DocumentRecord* document);
// Closes the file when its close was requested (0x02), or its closing
// script has ended (0x04 with no script running or paused).
void DocumentIdle(DocumentRecord* document);

// The document window layer's answers to the files layer.
DocumentServices& DocumentWindowServices();
