// Case conversion of ANSI (cp1252) text as Windows does it.
//
// Thread: any thread (the calls keep no state of their own).
#pragma once

#include "win/types.h"

extern "C" {

// Upper-cases cchLength bytes of lpsz in place: ASCII and Latin-1 letters and
// the cp1252 pairs š/Š, œ/Œ, ž/Ž, ÿ/Ÿ (ß and µ have no capital and stay).
// Returns the number of bytes processed (0 for no text).
WINBASEAPI DWORD WINAPI CharUpperBuffA(LPSTR lpsz, DWORD cchLength);

}  // extern "C"
