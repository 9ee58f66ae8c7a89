// GetFileTitleA: the name part of a path.
#include <cstring>
#include <string_view>

#include "win/commdlg.h"

extern "C" short WINAPI GetFileTitleA(LPCSTR lpszFile, LPSTR lpszTitle, WORD cchSize) {
    if (!lpszFile) return -1;
    std::string_view path(lpszFile);
    const size_t cut = path.find_last_of("\\/:");
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (name.empty() || name.find_first_of("*?\"<>|") != std::string_view::npos) return -1;
    if (name.size() + 1 > cchSize || !lpszTitle) return static_cast<short>(name.size() + 1);
    std::memcpy(lpszTitle, name.data(), name.size());
    lpszTitle[name.size()] = '\0';
    return 0;
}
