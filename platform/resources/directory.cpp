// Lookup in a module's resource directory.
#include "resources/directory.h"

#include <cstring>

#include "kernel/module_symbols.h"
#include "win/errors.h"

namespace plat {
namespace {

constexpr DWORD kHeaderSize = 16, kEntrySize = 16, kNameFlag = 0x80000000u;

DWORD Dword(const BYTE* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

struct Directory {
    const BYTE* base = nullptr;
    DWORD count = 0;
    DWORD size = 0;
};

bool OpenDirectory(HMODULE module, Directory& d) {
    using DirectoryProc = const BYTE* (*)();
    void* proc = ModuleSymbol(module, kResourceDirectorySymbol);
    const BYTE* base = proc ? reinterpret_cast<DirectoryProc>(proc)() : nullptr;
    if (!base || std::memcmp(base, "QXRS", 4) != 0 || Dword(base + 4) != 1) return false;
    d.base = base;
    d.count = Dword(base + 8);
    d.size = Dword(base + 12);
    return d.size >= kHeaderSize && (d.size - kHeaderSize) / kEntrySize >= d.count;
}

// Whether a stored type or name (number, or name reference) is the key.
bool Matches(const Directory& d, DWORD stored, const ResourceKey& key) {
    if (!(stored & kNameFlag)) return !key.isName && stored == key.id;
    if (!key.isName) return false;
    DWORD at = stored & ~kNameFlag;
    const char* name = reinterpret_cast<const char*>(d.base) + at;
    size_t room = at < d.size ? d.size - at : 0;
    size_t i = 0;
    for (; i < key.name.size(); ++i)
        if (i >= room || name[i] == '\0' || Upper(name[i]) != Upper(key.name[i])) return false;
    return i < room && name[i] == '\0';
}

}  // namespace

ResourceKey ResourceKeyOf(LPCSTR p) {
    ResourceKey k;
    if (IS_INTRESOURCE(p)) {
        k.id = LOWORD(p);
        return k;
    }
    std::string_view s(p);
    if (s.size() > 1 && s.size() <= 6 && s[0] == '#' &&
        s.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        DWORD n = 0;
        for (char c : s.substr(1)) n = n * 10 + static_cast<DWORD>(c - '0');
        if (n <= 0xFFFF) {
            k.id = static_cast<WORD>(n);
            return k;
        }
    }
    k.isName = true;
    k.name = s;
    return k;
}

const BYTE* FindResourceEntry(HMODULE module, const ResourceKey& type, const ResourceKey& name,
                              DWORD& error) {
    Directory d;
    if (!OpenDirectory(module, d)) {
        error = ERROR_RESOURCE_DATA_NOT_FOUND;
        return nullptr;
    }
    bool typeSeen = false;
    for (DWORD i = 0; i < d.count; ++i) {
        const BYTE* entry = d.base + kHeaderSize + i * kEntrySize;
        if (!Matches(d, Dword(entry), type)) continue;
        typeSeen = true;
        if (!Matches(d, Dword(entry + 4), name)) continue;
        DWORD offset = kHeaderSize + i * kEntrySize + Dword(entry + 8);
        if (offset > d.size || d.size - offset < Dword(entry + 12)) break;  // damaged
        return entry;
    }
    error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
}

const BYTE* ResourceEntryData(const BYTE* entry) {
    return entry + Dword(entry + 8);
}

DWORD ResourceEntrySize(const BYTE* entry) {
    return Dword(entry + 12);
}

}  // namespace plat
