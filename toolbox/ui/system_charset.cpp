// The system's default character set, from the ANSI code page, and which
// character sets are double-byte.
#include "toolbox/system_charset.h"

#include "core/library_state.h"
#include "win/gdi_text.h"
#include "win/nls.h"

namespace {

constexpr int32_t kHangeulCharSet = 129;

struct CodePageCharSet {
    UINT codePage;
    int32_t charSet;
};

// Both functions below search this table, one by code page and the other by character set, so a
// row added here changes both answers together.
constexpr CodePageCharSet kDoubleByte[] = {
    {932, SHIFTJIS_CHARSET},
    {936, GB2312_CHARSET},
    {949, kHangeulCharSet},
    {950, CHINESEBIG5_CHARSET},
};

}  // namespace

// Win32s answers ANSI_CHARSET without asking for the code page. Elsewhere 932 finds its row and
// gives SHIFTJIS_CHARSET, while a page with no row, such as 1252, ends at ANSI_CHARSET.
QXTOOLS_API int32_t GetDefaultSystemCharSet(void) {
    if (qxtools::Library().win32s) return ANSI_CHARSET;
    const UINT codePage = GetACP();
    for (const CodePageCharSet& row : kDoubleByte)
        if (row.codePage == codePage) return row.charSet;
    return ANSI_CHARSET;
}

QXTOOLS_API Boolean isDBCSCharSet(int32_t charSet) {
    for (const CodePageCharSet& row : kDoubleByte)
        if (row.charSet == charSet) return true;
    return false;
}
