// The Reg* calls over the registry file, C:\WINDOWS\REGISTRY.TXT, guarded by
// the lock file C:\WINDOWS\REGISTRY.LCK (shared_file.h). Each call holds the
// process's lock and the file lock for its whole run, brings the tree up to
// date with the file, and writes the file back when it changed something.
// An open key is its path from a top-level key, so a key deleted meanwhile
// (by this or another process) reports ERROR_KEY_DELETED.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/resets.h"
#include "plat/control.h"
#include "plat/registry_text.h"
#include "registry/registry_tree.h"
#include "registry/settings_reset.h"
#include "registry/shared_file.h"
#include "win/errors.h"
#include "win/registry.h"

namespace plat::reg {
namespace {

struct OpenKey {
    Root root;
    std::vector<std::string> path;  // key names as spelled in the tree
};

std::mutex mu;
std::map<uintptr_t, OpenKey> handles;
uintptr_t nextHandle = 0x100;
std::unique_ptr<SharedFile> file;
Tree tree;
bool treeGood = false;

// Caller holds mu.
bool Resolve(HKEY h, OpenKey& out) {
    if (h == HKEY_CLASSES_ROOT)
        out = {Root::ClassesRoot, {}};
    else if (h == HKEY_CURRENT_USER)
        out = {Root::CurrentUser, {}};
    else if (auto it = handles.find(reinterpret_cast<uintptr_t>(h)); it != handles.end())
        out = it->second;
    else
        return false;
    return true;
}

HKEY NewHandle(OpenKey key) {
    uintptr_t h = nextHandle;
    nextHandle += 4;
    handles.emplace(h, std::move(key));
    return reinterpret_cast<HKEY>(h);
}

Key* Walk(Key* key, const std::vector<std::string>& path, size_t count) {
    for (size_t i = 0; key && i < count; ++i) key = key->Find(path[i]);
    return key;
}

// A sub-key path: '\'-separated names; a trailing '\' is allowed.
LONG SplitSubKey(LPCSTR subKey, bool creating, std::vector<std::string>& parts) {
    parts.clear();
    if (!subKey || !*subKey) return ERROR_SUCCESS;
    std::string_view s = subKey;
    if (s.front() == '\\') return ERROR_BAD_PATHNAME;
    if (s.back() == '\\') s.remove_suffix(1);
    size_t at = 0;
    for (;;) {
        size_t end = s.find('\\', at);
        std::string_view name = s.substr(at, end == s.npos ? s.npos : end - at);
        if (name.empty()) return ERROR_BAD_PATHNAME;
        if (creating)
            for (char c : name)
                if (static_cast<unsigned char>(c) < 0x20) return ERROR_INVALID_PARAMETER;
        parts.emplace_back(name);
        if (end == s.npos) return ERROR_SUCCESS;
        at = end + 1;
    }
}

// Runs body(key, where, dirty) on the up-to-date key that h names, under the
// locks; writes the file when the body set dirty.
template <class Body>
LONG Access(HKEY h, bool write, Body&& body) {
    std::lock_guard guard(mu);
    OpenKey where;
    if (!Resolve(h, where)) return ERROR_INVALID_HANDLE;
    std::string dir = CRoot() + "/WINDOWS/";
    FileLock lock(dir + "REGISTRY.LCK", write);
    if (lock.error() != ERROR_SUCCESS) return static_cast<LONG>(lock.error());
    if (!file || file->path() != dir + "REGISTRY.TXT") {
        file = std::make_unique<SharedFile>(dir + "REGISTRY.TXT");
    }
    bool changed = false;
    if (DWORD e = file->Refresh(changed); e != ERROR_SUCCESS) return static_cast<LONG>(e);
    if (changed) {
        tree = Tree{};
        treeGood = ParseTree(file->text(), tree);
    }
    if (!treeGood) return ERROR_BADDB;
    Key* key = Walk(&tree.root(where.root), where.path, where.path.size());
    if (!key) return ERROR_KEY_DELETED;
    bool dirty = false;
    // Bodies return Win32 codes, which fit a LONG (ERROR_SUCCESS is spelled 0L).
    LONG r = static_cast<LONG>(body(*key, where, dirty));
    if (dirty) {
        if (DWORD e = file->Replace(FormatTree(tree)); e != ERROR_SUCCESS) {
            treeGood = false;  // the tree is ahead of the file: read it again
            file->Forget();
            return static_cast<LONG>(e);
        }
    }
    return r;
}

// The Windows rule for returning data into (lpData, lpcbData): a null lpData
// asks the size; a buffer too small gets ERROR_MORE_DATA and the size needed.
LONG CopyData(const std::string& data, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpcbData) return ERROR_SUCCESS;
    DWORD need = static_cast<DWORD>(data.size());
    if (lpData) {
        if (*lpcbData < need) {
            *lpcbData = need;
            return ERROR_MORE_DATA;
        }
        std::memcpy(lpData, data.data(), need);
    }
    *lpcbData = need;
    return ERROR_SUCCESS;
}

// Copies a name and its terminator when *lpcch (in characters, terminator
// included) allows; *lpcch then holds the length without it.
LONG CopyName(const std::string& name, LPSTR out, LPDWORD lpcch) {
    if (name.size() + 1 > *lpcch) return ERROR_MORE_DATA;
    std::memcpy(out, name.c_str(), name.size() + 1);
    *lpcch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace plat::reg

namespace plat {
void DropRegistryState() {
    std::lock_guard guard(reg::mu);
    reg::handles.clear();
    reg::file.reset();
    reg::tree = reg::Tree{};
    reg::treeGood = false;
}

// The stored text of a value: its data up to the first zero.
std::string_view StoredText(const reg::Value& v) {
    return std::string_view(v.data.data(), strnlen(v.data.data(), v.data.size()));
}

LONG RegAppendText(HKEY key, LPCSTR valueName, LPCSTR text, DWORD maxSize, DWORD* storedSize) {
    if (!text) return ERROR_INVALID_PARAMETER;
    const std::string name = valueName ? valueName : "";
    return reg::Access(key, true, [&](reg::Key& k, const reg::OpenKey&, bool& dirty) -> LONG {
        std::string joined;
        if (const reg::Value* v = k.FindValue(name)) joined = StoredText(*v);
        if (!joined.empty()) joined += ' ';
        joined += text;
        joined += '\0';
        if (joined.size() > maxSize) return ERROR_NOT_ENOUGH_MEMORY;
        if (storedSize) *storedSize = static_cast<DWORD>(joined.size());
        k.SetValue(name, REG_SZ, std::move(joined));
        dirty = true;
        return ERROR_SUCCESS;
    });
}

LONG RegTakeText(HKEY key, LPCSTR valueName, DWORD maxLength, std::string& taken) {
    taken.clear();
    const std::string name = valueName ? valueName : "";
    return reg::Access(key, true, [&](reg::Key& k, const reg::OpenKey&, bool& dirty) -> LONG {
        const reg::Value* v = k.FindValue(name);
        if (!v) return ERROR_FILE_NOT_FOUND;
        std::string_view stored = StoredText(*v);
        if (stored.empty() || maxLength == 0) return ERROR_SUCCESS;
        taken = stored.substr(0, maxLength);
        std::string_view rest = stored.substr(taken.size());
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        std::string kept(rest);
        kept += '\0';
        k.SetValue(name, REG_SZ, std::move(kept));
        dirty = true;
        return ERROR_SUCCESS;
    });
}

// A fresh machine reads the settings files again.
const ResetRegistration kSettingsReset{ResetStage::Settings, [] {
                                           DropRegistryState();
                                           DropProfileState();
                                       }};
}  // namespace plat

using namespace plat::reg;

extern "C" {

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM,
                            LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    std::vector<std::string> parts;
    if (LONG e = SplitSubKey(lpSubKey, true, parts); e != ERROR_SUCCESS) return e;
    HKEY made = nullptr;
    bool created = false;
    LONG r = Access(hKey, true, [&](Key& base, const OpenKey& where, bool& dirty) {
        OpenKey out = where;
        Key* key = &base;
        for (const std::string& name : parts) {
            Key* next = key->Find(name);
            if (!next) {
                next = &key->Add(name);
                created = true;
            }
            out.path.push_back(next->name);
            key = next;
        }
        dirty = created;
        made = NewHandle(std::move(out));
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) {
        if (made) RegCloseKey(made);
        return r;
    }
    *phkResult = made;
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    std::vector<std::string> parts;
    if (LONG e = SplitSubKey(lpSubKey, false, parts); e != ERROR_SUCCESS) return e;
    return Access(hKey, false, [&](Key& base, const OpenKey& where, bool&) -> LONG {
        OpenKey out = where;
        Key* key = &base;
        for (const std::string& name : parts) {
            key = key->Find(name);
            if (!key) return ERROR_FILE_NOT_FOUND;
            out.path.push_back(key->name);
        }
        *phkResult = NewHandle(std::move(out));
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    if (hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    std::lock_guard guard(mu);
    return handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    return Access(hKey, false, [&](Key& key, const OpenKey&, bool&) -> LONG {
        Value* v = key.FindValue(lpValueName ? lpValueName : "");
        if (!v) return ERROR_FILE_NOT_FOUND;
        if (lpType) *lpType = v->type;
        return CopyData(v->data, lpData, lpcbData);
    });
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    return Access(hKey, true, [&](Key& key, const OpenKey&, bool& dirty) {
        key.SetValue(lpValueName ? lpValueName : "", dwType, std::move(data));
        dirty = true;
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                          LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return Access(hKey, false, [&](Key& key, const OpenKey&, bool&) -> LONG {
        if (dwIndex >= key.values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& v = key.values[dwIndex];
        if (LONG e = CopyName(v.name, lpValueName, lpcchValueName); e != ERROR_SUCCESS) return e;
        if (lpType) *lpType = v.type;
        return CopyData(v.data, lpData, lpcbData);
    });
}

LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD,
                          LPSTR lpClass, LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    return Access(hKey, false, [&](Key& key, const OpenKey&, bool&) -> LONG {
        if (dwIndex >= key.keys.size()) return ERROR_NO_MORE_ITEMS;
        if (LONG e = CopyName(key.keys[dwIndex]->name, lpName, lpcchName); e != ERROR_SUCCESS)
            return e;
        if (lpClass && lpcchClass && *lpcchClass > 0) {  // keys carry no class
            lpClass[0] = '\0';
            *lpcchClass = 0;
        }
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return Access(hKey, true, [&](Key& key, const OpenKey&, bool& dirty) -> LONG {
        dirty = key.RemoveValue(lpValueName ? lpValueName : "");
        return dirty ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    std::vector<std::string> parts;
    if (LONG e = SplitSubKey(lpSubKey, false, parts); e != ERROR_SUCCESS) return e;
    return Access(hKey, true, [&](Key& base, const OpenKey& where, bool& dirty) -> LONG {
        // The key to delete and its parent: a named sub-key, or hKey itself.
        Key* parent;
        std::string name;
        if (!parts.empty()) {
            parent = Walk(&base, parts, parts.size() - 1);
            name = parts.back();
        } else if (!where.path.empty()) {
            parent = Walk(&tree.root(where.root), where.path, where.path.size() - 1);
            name = where.path.back();
        } else {
            return ERROR_ACCESS_DENIED;  // a top-level key
        }
        Key* victim = parent ? parent->Find(name) : nullptr;
        if (!victim) return ERROR_FILE_NOT_FOUND;
        if (!victim->keys.empty()) return ERROR_ACCESS_DENIED;
        parent->Remove(name);
        dirty = true;
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (!lpSubKey || !*lpSubKey) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, phkResult, nullptr);
}

LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (!lpSubKey || !*lpSubKey) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExA(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

// A key without a default value reads as the empty text, as these older
// calls always did.
LONG WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    HKEY key = hKey;
    if (lpSubKey && *lpSubKey) {
        if (LONG e = RegOpenKeyExA(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key); e != ERROR_SUCCESS)
            return e;
    }
    DWORD type = REG_SZ;
    DWORD size = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
    LONG r = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(lpData),
                              lpcbData ? &size : nullptr);
    if (r == ERROR_FILE_NOT_FOUND) {
        type = REG_SZ;
        r = CopyData(std::string(1, '\0'), reinterpret_cast<LPBYTE>(lpData),
                     lpcbData ? &size : nullptr);
    }
    if (key != hKey) RegCloseKey(key);
    if ((r == ERROR_SUCCESS || r == ERROR_MORE_DATA) && type != REG_SZ) return ERROR_INVALID_DATA;
    if (lpcbData && (r == ERROR_SUCCESS || r == ERROR_MORE_DATA))
        *lpcbData = static_cast<LONG>(size);
    return r;
}

LONG WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD) {
    if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
    HKEY key = hKey;
    if (lpSubKey && *lpSubKey) {
        if (LONG e = RegCreateKeyA(hKey, lpSubKey, &key); e != ERROR_SUCCESS) return e;
    }
    LONG r = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpData),
                            static_cast<DWORD>(std::strlen(lpData) + 1));
    if (key != hKey) RegCloseKey(key);
    return r;
}

}  // extern "C"
