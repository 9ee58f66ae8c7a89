// Common dialog helpers.
//
// Thread: any thread (the calls keep no state of their own).
#pragma once

#include "win/types.h"

extern "C" {

// The file's title: the name as Windows shows it, that is the part of the
// path after its last '\', '/' or ':' (extensions are always shown). Returns
// 0 when it was copied, the buffer size needed (terminator included) when
// cchSize is too small (nothing written), and -1 for no path, a path that
// ends in a separator, or a name holding '*', '?', '"', '<', '>' or '|'.
WINBASEAPI short WINAPI GetFileTitleA(LPCSTR lpszFile, LPSTR lpszTitle, WORD cchSize);

}  // extern "C"
