// The profile calls over ini files. Every ini file is guarded by one lock
// file, C:\WINDOWS\PROFILE.LCK, whatever folder it lies in; the text of each
// file used is kept and re-read only when the file changed (shared_file.h).
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/paths.h"
#include "plat/control.h"
#include "registry/profile_text.h"
#include "registry/settings_reset.h"
#include "registry/shared_file.h"
#include "win/errors.h"
#include "win/profile.h"

namespace plat {
namespace {

struct Cached {
    explicit Cached(std::string path) : file(std::move(path)) {}
    SharedFile file;
    ProfileText text;
};

std::mutex mu;
std::map<std::string, std::unique_ptr<Cached>> cache;  // by Linux path

DWORD HostPathOf(LPCSTR fileName, std::string& host) {
    std::string win = fileName ? fileName : "WIN.INI";
    if (win.find_first_of("\\/:") == std::string::npos) win = "C:\\WINDOWS\\" + win;
    return ToHostPath(win, host);
}

// Runs body(text, dirty) on the up-to-date text of the file under the locks
// and writes the file when the body set dirty. `exists` tells whether the
// file was there.
template <class Body>
DWORD Access(LPCSTR fileName, bool write, bool& exists, Body&& body) {
    exists = false;
    std::lock_guard guard(mu);
    FileLock lock(CRoot() + "/WINDOWS/PROFILE.LCK", write);
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    std::string host;
    if (DWORD e = HostPathOf(fileName, host); e != ERROR_SUCCESS) return e;
    auto& slot = cache[host];
    if (!slot) slot = std::make_unique<Cached>(host);
    bool changed = false;
    if (DWORD e = slot->file.Refresh(changed); e != ERROR_SUCCESS) {
        cache.erase(host);
        return e;
    }
    if (changed) slot->text = ProfileText(slot->file.text());
    exists = slot->file.exists();
    bool dirty = false;
    body(slot->text, dirty);
    if (dirty) {
        if (DWORD e = slot->file.Replace(slot->text.Bytes()); e != ERROR_SUCCESS) {
            cache.erase(host);  // the text is ahead of the file
            return e;
        }
    }
    return ERROR_SUCCESS;
}

DWORD CopyText(std::string_view text, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names each followed by a zero, then one more zero; cut to size - 2 bytes
// and two zeros when the buffer is too small.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::string all;
    for (const std::string& n : names) {
        all += n;
        all += '\0';
    }
    if (all.empty()) all += '\0';  // an empty list is two zeros
    if (all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        return names.empty() ? 0 : static_cast<DWORD>(all.size());
    }
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

std::string_view DefaultText(LPCSTR def) {
    std::string_view d = def ? def : "";
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    return d;
}

UINT ParseInt(std::string_view v) {
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    UINT n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10 + static_cast<UINT>(v[i] - '0');
    return negative ? 0u - n : n;
}

}  // namespace

void DropProfileState() {
    std::lock_guard guard(mu);
    cache.clear();
}

}  // namespace plat

using plat::ProfileText;

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    bool exists = false;
    DWORD result = 0;
    bool found = false;
    DWORD err = plat::Access(lpFileName, false, exists, [&](ProfileText& text, bool&) {
        if (!lpAppName) {
            result = plat::CopyList(text.SectionNames(), lpReturnedString, nSize);
            found = true;
        } else if (!lpKeyName) {
            auto keys = text.KeyNames(lpAppName);
            result =
                plat::CopyList(keys ? *keys : std::vector<std::string>{}, lpReturnedString, nSize);
            found = true;
        } else if (auto value = text.Value(lpAppName, lpKeyName)) {
            result = plat::CopyText(*value, lpReturnedString, nSize);
            found = true;
        }
    });
    if (err == ERROR_SUCCESS && !exists) err = ERROR_FILE_NOT_FOUND;
    if (err != ERROR_SUCCESS) SetLastError(err);
    if (found) return result;
    if (!lpAppName || !lpKeyName) return plat::CopyList({}, lpReturnedString, nSize);
    return plat::CopyText(plat::DefaultText(lpDefault), lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                  LPCSTR lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    bool exists = false;
    std::optional<std::string> value;
    DWORD err = plat::Access(lpFileName, false, exists, [&](ProfileText& text, bool&) {
        value = text.Value(lpAppName, lpKeyName);
    });
    if (err == ERROR_SUCCESS && !exists) err = ERROR_FILE_NOT_FOUND;
    if (err != ERROR_SUCCESS) SetLastError(err);
    if (!value || value->empty()) return static_cast<UINT>(nDefault);
    return plat::ParseInt(*value);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName) {
    if (!lpAppName) {
        if (!lpKeyName && !lpString) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool exists = false;
    DWORD err = plat::Access(lpFileName, true, exists, [&](ProfileText& text, bool& dirty) {
        if (!lpKeyName)
            dirty = text.RemoveSection(lpAppName);
        else if (!lpString)
            dirty = text.RemoveKey(lpAppName, lpKeyName);
        else
            dirty = text.Set(lpAppName, lpKeyName, lpString) || !exists;
    });
    if (err != ERROR_SUCCESS) {
        SetLastError(err);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                               LPSTR lpReturnedString, DWORD nSize) {
    return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                    "WIN.INI");
}

UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
    return GetPrivateProfileIntA(lpAppName, lpKeyName, nDefault, "WIN.INI");
}

BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
    return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "WIN.INI");
}

}  // extern "C"
