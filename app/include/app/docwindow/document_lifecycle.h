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

// The window of a record the open has filled: an MDI child in the record's
// window storage of the document table, invisible, titled with the file's
// display name, its reference value the document's number in the table;
// the window count raised, the record's window fields cleared (update lock
// 1 until the open shows the window, the whole content invalid, the file
// lock not held). Open kinds 1 and 2 make it quietly (no activation); kinds
// 0 and 4 add the file to the recent files. No window while the program
// has no MDI client (headless runs), though it is counted. False, with
// nothing counted, when the window cannot be made.
bool CreateDocumentWindow(const FileSpec* spec, DocumentRecord* document, uint8_t mode);
// True while the document's window is being made in kind 1 or 2: its
// procedure then leaves activation alone.
bool CreatingQuietly(const DocumentRecord* document);
// The window taken down: the start-up Mode menu back when the record's was
// installed, its menus disposed, its deferred update replayed and dropped,
// the window hidden and destroyed, its storage free, the count lowered,
// the current document forgotten when it was this one.
void DisposeDocumentWindow(DocumentRecord* document);
void DestroyDocumentWindow(DocumentRecord* document);
// The window state ({2}{6}, else the defaults; its stored bytes) and the stored preferences
// ({2}{24}: option word, opening and closing script keys, default password).
void ReadDocumentOptions(DocumentRecord* document, DocumentOptions* options);
// The mode left before a close (false when the field's commit is
// refused), and entered again when the close failed.
bool LeaveWindowMode(DocumentRecord* document);
void RestoreWindowMode(DocumentRecord* document);

// The document window layer's answers to the files layer.
DocumentServices& DocumentWindowServices();
