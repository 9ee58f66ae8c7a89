// Global atoms: 16-bit numbers for strings, one table for the process.
// Integer atoms ("#123" or MAKEINTATOM(123), 1 to MAXINTATOM - 1) stand for
// themselves and are never stored; string atoms (MAXINTATOM and up) are
// counted references to a text of 1 to 255 characters, found whatever its
// case and kept in the spelling first added. Failures set the thread's last
// error (win/errors.h).
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

#define MAXINTATOM 0xC000

extern "C" {

// The atom, its reference count raised; 0 with ERROR_INVALID_PARAMETER for an
// integer outside 1..0xBFFF or a text longer than 255, ERROR_INVALID_NAME for
// an empty text, ERROR_NOT_ENOUGH_MEMORY when the table is full.
WINBASEAPI ATOM WINAPI GlobalAddAtomA(LPCSTR lpString);

// The atom without counting a reference; 0 with ERROR_FILE_NOT_FOUND when the
// text has none (errors otherwise as GlobalAddAtomA).
WINBASEAPI ATOM WINAPI GlobalFindAtomA(LPCSTR lpString);

// Copies the atom's text ("#123" for an integer atom) and returns its length.
// A text that does not fit is cut to nSize - 1 characters (the cut length is
// returned, with ERROR_INSUFFICIENT_BUFFER). 0 with ERROR_INVALID_HANDLE for
// an atom not in the table, ERROR_INVALID_PARAMETER for no buffer.
WINBASEAPI UINT WINAPI GlobalGetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize);

// Drops one reference; the last one removes the string. Returns 0, or the
// atom itself with ERROR_INVALID_HANDLE when it names no string in the table.
// Integer atoms need no deleting (0 is returned).
WINBASEAPI ATOM WINAPI GlobalDeleteAtom(ATOM nAtom);

}  // extern "C"
