// The shell's calls: files dropped on windows (win/drop_files.h), and
// opening a link with the desktop's opener (xdg-open).
//
// Only links are opened, never programs or commands: the text must start
// with "ftp://", "http://", "https://", "file://", "mailto:" or "news://"
// (in any case). It goes to the opener as its one argument, through an
// argument vector (no shell reads it), converted from cp1252 to UTF-8. A
// file link (host empty or "localhost", %XX escapes decoded) names a Linux
// path, or a Windows one when it starts with a drive ("file:///C:/DATA/a.txt",
// also "C|"); the opener is given the file's resolved Linux path, and a file
// that runs a program when opened (any execute bit, or a desktop entry, which
// launches its program) is refused.
//
// Under plat::ResetForTest (the test sandbox) nothing is started: the
// argument the opener would have had is recorded (plat/control.h,
// TakeShellOpens).
//
// Thread: any thread.
#pragma once

#include "win/drop_files.h"
#include "win/types.h"

// Results at or below 32 are errors (the call's HINSTANCE is not a module).
#define SE_ERR_FNF 2       // a file link names nothing
#define SE_ERR_NOASSOC 31  // nothing here opens that text, or it was refused
#define SE_ERR_STARTED 42  // what a successful call returns

#define ERROR_NO_ASSOCIATION 1155L

extern "C" {

// Opens lpFile (cp1252) with the verb "open" (null means "open" too).
// lpParameters and lpDirectory must be null or empty for a link; hwnd and
// nShowCmd are accepted as given (the desktop's opener places its window).
// Returns SE_ERR_STARTED when the opener was started (or, under the test
// sandbox, recorded); otherwise SE_ERR_FNF (ERROR_FILE_NOT_FOUND: a null
// text, or a file link naming nothing) or SE_ERR_NOASSOC with the last error
// ERROR_NO_ASSOCIATION (another verb, a text that is no link, control
// characters or parameters with it, or no opener installed) or
// ERROR_ACCESS_DENIED (a file link naming a program).
WINBASEAPI HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile,
                                          LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd);
}
