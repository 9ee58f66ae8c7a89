// Locale ids and code pages.
#include "win/nls.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "plat/code_page.h"

namespace {

constexpr LCID kDefaultLcid = 0x0409;  // English (United States)

LCID Lcid() {
    const char* e = std::getenv("QX_LCID");
    if (!e || !*e) return kDefaultLcid;
    if (e[0] == '0' && (e[1] == 'x' || e[1] == 'X')) e += 2;
    char* end = nullptr;
    unsigned long v = std::strtoul(e, &end, 16);
    if (!*e || *end || v == 0 || v > 0xFFFFFFFFul || std::strchr(e, '-')) return kDefaultLcid;
    return static_cast<LCID>(v);
}

constexpr UINT kWesternCodePage = 1252;

std::atomic<UINT>& AnsiCodePage() {
    static std::atomic<UINT> codePage{kWesternCodePage};
    return codePage;
}

}  // namespace

void plat::SetAnsiCodePage(UINT codePage) {
    switch (codePage) {
        case kWesternCodePage:
        case 932:
        case 936:
        case 949:
        case 950:
            AnsiCodePage() = codePage;
            break;
        default:
            break;
    }
}

extern "C" {
LCID WINAPI GetUserDefaultLCID(void) {
    return Lcid();
}
LCID WINAPI GetSystemDefaultLCID(void) {
    return Lcid();
}
LANGID WINAPI GetUserDefaultLangID(void) {
    return LANGIDFROMLCID(Lcid());
}
LANGID WINAPI GetSystemDefaultLangID(void) {
    return LANGIDFROMLCID(Lcid());
}
UINT WINAPI GetACP(void) {
    return AnsiCodePage();
}
UINT WINAPI GetOEMCP(void) {
    return 437;
}
}
