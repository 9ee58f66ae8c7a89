// Conversion between the OEM code page (437) and the ANSI code page (1252),
// as the USER32 calls do it. A character the other set lacks becomes its
// letter without marks when that exists ('À' -> 'A'), a straight quote or a
// hyphen for curly quotes and dashes, '-', '|' or '+' for box-drawing lines,
// and '?' otherwise; so neither direction is lossless.
//
// Thread: any thread (the calls keep no state of their own).
#pragma once

#include "win/types.h"

extern "C" {

// Convert cchDstLength bytes from lpszSrc into lpszDst (the two may be the
// same buffer). FALSE with ERROR_INVALID_PARAMETER when either is NULL.
WINBASEAPI BOOL WINAPI OemToCharBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength);
WINBASEAPI BOOL WINAPI CharToOemBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength);

}  // extern "C"
