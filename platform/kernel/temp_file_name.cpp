// GetTempFileNameA.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/clock.h"
#include "kernel/errno_map.h"
#include "win/files.h"

namespace plat {
namespace {

// "<path>\<up to 3 prefix chars><4 upper-case hex digits>.TMP"
std::string TempName(std::string_view path, const char* prefix, unsigned number) {
    std::string name(path);
    if (name.empty() || (name.back() != '\\' && name.back() != '/')) name += '\\';
    if (prefix) name.append(prefix, strnlen(prefix, 3));
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", number & 0xFFFFu);
    return name + digits + ".TMP";
}

UINT MakeTempName(const char* path, const char* prefix, UINT unique, char* out) {
    if (!path || !out) return Fail(ERROR_INVALID_PARAMETER, 0u);
    unique &= 0xFFFFu;  // only 16 bits make the name
    auto deliver = [&](const std::string& name, UINT number) -> UINT {
        if (name.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE, 0u);
        name.copy(out, name.size());
        out[name.size()] = '\0';
        return number;
    };
    if (unique != 0) return deliver(TempName(path, prefix, unique), unique);

    // A free number: start from the tick count and create the first name
    // that does not exist yet, trying every 16-bit number but 0 once.
    if (TempName(path, prefix, 0).size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE, 0u);
    unsigned number = ReadClock().ticks & 0xFFFFu;
    for (unsigned tries = 0; tries < 0xFFFFu; ++tries) {
        number = (number & 0xFFFFu) ? number & 0xFFFFu : 1;
        std::string name = TempName(path, prefix, number);
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return deliver(name, number);
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return 0;  // its error stands
        ++number;
    }
    return Fail(ERROR_FILE_EXISTS, 0u);
}

}  // namespace
}  // namespace plat

extern "C" UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                        LPSTR lpTempFileName) {
    return plat::MakeTempName(lpPathName, lpPrefixString, uUnique, lpTempFileName);
}
