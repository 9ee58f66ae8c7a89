// Reads a value straight from the registry, to see where a setting landed.
#pragma once

#include <string>

#include "win/errors.h"
#include "win/registry.h"

namespace qxtest {

constexpr char kMakerKey[] = "Software\\Orlesk Corp.";
constexpr char kProductKey[] = "Software\\Orlesk Corp.\\Quindoral Pro";

struct StoredValue {
    bool found = false;
    DWORD type = REG_NONE;
    std::string data;  // the bytes as stored
};

inline StoredValue ReadRegistryValue(const std::string& keyPath, const char* name) {
    StoredValue v;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return v;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.data.assign(size, '\0');
        v.found = RegQueryValueExA(key, name, nullptr, &v.type,
                                   reinterpret_cast<LPBYTE>(v.data.data()), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return v;
}

// A REG_SZ value's bytes: the text and its terminator.
inline std::string Sz(const std::string& text) {
    return text + '\0';
}

}  // namespace qxtest
