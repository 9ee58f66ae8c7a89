// Character sets, code pages and code page bits that belong together.
#include "win/errors.h"
#include "win/gdi.h"

namespace {

const CHARSETINFO kCharsets[] = {
    {ANSI_CHARSET, 1252, {{0, 0, 0, 0}, {FS_LATIN1, 0}}},
    {SHIFTJIS_CHARSET, 932, {{0, 0, 0, 0}, {FS_JISJAPAN, 0}}},
    {GB2312_CHARSET, 936, {{0, 0, 0, 0}, {FS_CHINESESIMP, 0}}},
    {HANGUL_CHARSET, 949, {{0, 0, 0, 0}, {FS_WANSUNG, 0}}},
    {CHINESEBIG5_CHARSET, 950, {{0, 0, 0, 0}, {FS_CHINESETRAD, 0}}},
};

}  // namespace

extern "C" BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags) {
    // The source travels in the pointer itself, as the callers pass it.
    UINT source = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpSrc));
    if (lpCs && (dwFlags == TCI_SRCCODEPAGE || dwFlags == TCI_SRCCHARSET)) {
        for (const CHARSETINFO& row : kCharsets) {
            if ((dwFlags == TCI_SRCCODEPAGE ? row.ciACP : row.ciCharset) == source) {
                *lpCs = row;
                return TRUE;
            }
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
