// Locale ids and code pages.
#include "win/nls.h"

#include <cstdlib>
#include <cstring>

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

}  // namespace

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
    return 1252;
}
UINT WINAPI GetOEMCP(void) {
    return 437;
}
}
