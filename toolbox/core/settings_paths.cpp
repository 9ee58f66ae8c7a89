// Path texts of the settings store, stepped character by character so that
// the trailing byte of a double-byte character is never taken for a '\'.
#include "core/settings_internal.h"
#include "toolbox/settings.h"
#include "win/nls.h"

namespace qxtools {
namespace {

// The character after p (a lead byte takes its trailing byte along, unless
// the text ends there).
const char* NextChar(const char* p) {
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) return p + 2;
    return p + 1;
}

// The last backslash that is a character of its own, or nullptr.
const char* LastBackslash(const char* path) {
    const char* found = nullptr;
    for (const char* p = path; *p; p = NextChar(p))
        if (*p == '\\') found = p;
    return found;
}

}  // namespace

bool EndsInBackslash(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p; p = NextChar(p)) last = p;
    return last && *last == '\\';
}

std::string JoinPath(const char* folder, const char* name) {
    std::string path = folder;
    if (!EndsInBackslash(folder)) path += '\\';
    return path + name;
}

}  // namespace qxtools

QXTOOLS_API void StripFileName(char* path) {
    if (!path) return;
    const char* cut = qxtools::LastBackslash(path);
    path[cut ? cut - path : 0] = '\0';
}
