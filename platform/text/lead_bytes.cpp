// Lead bytes of double-byte characters in the ANSI code page. The layer's
// ANSI code page is cp1252 (GetACP), a single-byte set: no byte leads.
#include "win/nls.h"

extern "C" BOOL WINAPI IsDBCSLeadByte(BYTE) {
    return FALSE;
}
