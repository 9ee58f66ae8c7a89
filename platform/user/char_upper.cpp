// CharUpperBuffA over the platform's cp1252 case folding.
#include "text/case_fold.h"
#include "win/char_case.h"

extern "C" DWORD WINAPI CharUpperBuffA(LPSTR lpsz, DWORD cchLength) {
    if (!lpsz) return 0;
    for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = plat::FoldCase(lpsz[i]);
    return cchLength;
}
