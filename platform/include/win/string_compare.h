// Comparison of zero-terminated cp1252 strings as the user's locale sorts
// them: letters by their base letter first, then accents, then case (small
// before capital, lstrcmpA only); digits and other characters by their own
// weights. A NULL string sorts before any other. Results: negative, 0 or
// positive.
//
// Thread: any thread (the calls keep no state of their own).
#pragma once

#include "win/types.h"

extern "C" {

WINBASEAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

}  // extern "C"
