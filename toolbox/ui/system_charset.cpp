// The system's default character set, from the ANSI code page (the system
// font is made for it).
#include "toolbox/system_charset.h"

#include "win/gdi.h"
#include "win/nls.h"

QXTOOLS_API int32_t GetDefaultSystemCharSet(void) {
    CHARSETINFO info;
    auto codePage = reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(GetACP()));
    if (TranslateCharsetInfo(codePage, &info, TCI_SRCCODEPAGE))
        return static_cast<int32_t>(info.ciCharset);
    return ANSI_CHARSET;  // a code page without a double-byte set of its own
}
