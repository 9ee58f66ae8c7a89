// Local atoms: the calls of win/atoms.h on a second table of the process,
// which never sees the global table's strings (nor they its); the same
// rules, limits and errors otherwise.
//
// Thread: any thread.
#pragma once

#include "win/atoms.h"

extern "C" {

WINBASEAPI ATOM WINAPI AddAtomA(LPCSTR lpString);
WINBASEAPI ATOM WINAPI FindAtomA(LPCSTR lpString);
WINBASEAPI UINT WINAPI GetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize);
WINBASEAPI ATOM WINAPI DeleteAtom(ATOM nAtom);

}  // extern "C"
