// Closing database files and quitting: a file's closing script runs first,
// a hosted file waits for its guests, an own writable file stores its
// clean-close marker and window settings, then everything the open
// acquired is released and the scratch database deleted. Quitting closes
// the document windows in turn and stops at the first that stays.
//
// Thread: the program's main thread only.
#pragma once

#include "app/files/documents.h"
#include "win/types.h"

// The document record of a window (none for no window or another window).
DocumentRecord* GetWindowReference(HWND window);
// Closes the file of a document window; true when the window is gone.
bool CloseDocument(HWND window, bool quitting);
// The same for a document record (with or without a window).
bool CloseDocumentFile(DocumentRecord* record, bool quitting = false);
// Closes the record's file (File > Close is enabled for every open file
// until the menus keep their states); its window leaves its mode first (a refused field: close
// request cleared, nothing closed).
void CloseWindowFile(DocumentRecord* record);
// File > Close, the close box, script steps, the document idle step.
void CloseFileOfWindow(HWND window);
// File > Exit, the frame's close, the pending quit.
void QuitApplication();

// A quit waits for a closing script: the idle step quits again while it
// is set and no script is paused.
bool PendingQuit();
void ClearPendingQuit();
// The idle step's part: QuitApplication again when a quit is pending and
// no script is paused.
void RunPendingQuit();
// Set once the frame is destroyed by a quit; start-up clears it.
bool Quitting();
void ClearQuitting();
