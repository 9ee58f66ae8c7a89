// Resources into handles and strings: string resources, string lists,
// pattern lists, pictures, icons and cursors, and typed resources.
#include "toolbox/resource_loaders.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/library_state.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/pascal_string.h"
#include "toolbox/settings.h"
#include "win/icons.h"
#include "win/resources.h"

namespace {

constexpr int32_t kDefaultId = 0x7FFF;  // what id 0 stands for
constexpr size_t kPatternSize = 8;

struct Bytes {
    const unsigned char* data = nullptr;
    uint32_t size = 0;
};

Bytes FindBytes(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return {};
    const void* data = LockResource(LoadResource(module, found));
    if (!data) return {};
    return {static_cast<const unsigned char*>(data), SizeofResource(module, found)};
}

LPCSTR IdName(int32_t id) {
    return MAKEINTRESOURCE(id == 0 ? kDefaultId : id);
}

// A new handle holding a copy of the bytes; nil when memory is short.
Handle CopyToHandle(const void* data, uint32_t size, OSErr* error) {
    Handle h = nullptr;
    const auto err = static_cast<OSErr>(MemNewHandle(&h, size, 0));
    if (error) *error = err;
    if (err != noErr) return nullptr;
    if (size) std::memcpy(*h, data, size);
    return h;
}

// A resource type given by name or number, kept as the cache's key.
struct TypeKey {
    bool isNumber = false;
    WORD number = 0;
    std::string text;

    static TypeKey Of(const char* type) {
        TypeKey k;
        k.isNumber = IS_INTRESOURCE(type);
        if (k.isNumber)
            k.number = LOWORD(type);
        else
            k.text = type;
        return k;
    }
    LPCSTR Name() const { return isNumber ? MAKEINTRESOURCE(number) : text.c_str(); }
    bool operator==(const TypeKey&) const = default;
};

// The last list read stays loaded: a copy of its bytes, so that it stays
// valid whatever becomes of the module.
struct LoadedList {
    bool loaded = false;
    HINSTANCE instance = nullptr;
    int32_t id = 0;
    TypeKey type;
    std::vector<unsigned char> bytes;

    bool Holds(HINSTANCE i, int32_t listId, const TypeKey& t) const {
        return loaded && instance == i && id == listId && type == t;
    }
    void Load(HINSTANCE i, int32_t listId, const TypeKey& t, LPCSTR name) {
        const Bytes found = FindBytes(i, name, t.Name());
        loaded = found.data != nullptr;
        instance = i;
        id = listId;
        type = t;
        bytes.assign(found.data, found.data + found.size);
    }
    // The 16-bit little-endian count at the start (0 when too short).
    int32_t Count() const { return bytes.size() < 2 ? 0 : bytes[0] | bytes[1] << 8; }
};

LoadedList stringList;
LoadedList patternList;

}  // namespace

QXTOOLS_API Handle ML_GetString(HINSTANCE instance, int32_t id) {
    char text[256];
    const int n = LoadStringA(instance, static_cast<UINT>(static_cast<WORD>(id)), text, 256);
    if (n <= 0) return nullptr;
    Str255 s;
    SetPString(s, {text, static_cast<size_t>(n)});
    MapText(s + 1, n, kMapWinToMac, 0);
    return CopyToHandle(s, s[0] + 1u, nullptr);
}

QXTOOLS_API Handle ML_NewString(int32_t, ConstStr255Param s) {
    if (!s) return nullptr;
    return CopyToHandle(s, s[0] + 1u, nullptr);
}

QXTOOLS_API OSErr ML_GetIndString(HINSTANCE instance, StringPtr out, int32_t listId, int32_t item,
                                  const char* typeName) {
    out[0] = 0;
    if (listId == 0) listId = kDefaultId;
    const TypeKey type = TypeKey::Of(typeName);
    if (!stringList.Holds(instance, listId, type))
        stringList.Load(instance, listId, type, IdName(listId));
    if (!stringList.loaded || item < 1 || item > stringList.Count()) return resNotFound;
    // Walk the items; one the resource does not hold whole counts as missing.
    const std::vector<unsigned char>& b = stringList.bytes;
    size_t at = 2;
    for (int32_t i = 1; i < item && at < b.size(); ++i) at += 1u + b[at];
    if (at >= b.size() || at + 1u + b[at] > b.size()) return resNotFound;
    std::memcpy(out, &b[at], 1u + b[at]);
    MapText(out + 1, out[0], kMapWinToMac, 0);
    return noErr;
}

QXTOOLS_API void ML_GetIndPattern(HINSTANCE instance, unsigned char* pattern, int32_t listId,
                                  int32_t item) {
    // List 0 is the toolbox library's own (none before its attach has run).
    if (listId == 0) {
        instance = qxtools::Library().libraryInstance;
        if (!instance) return;
    }
    const TypeKey type = TypeKey::Of(RT_RCDATA);
    if (!patternList.Holds(instance, listId, type)) {
        const std::string name = "PAT#" + std::to_string(listId);
        patternList.Load(instance, listId, type, name.c_str());
    }
    if (!patternList.loaded || item < 1 || item > patternList.Count()) return;
    const size_t at = 2 + (static_cast<size_t>(item) - 1) * kPatternSize;
    if (at + kPatternSize > patternList.bytes.size()) return;
    std::memcpy(pattern, &patternList.bytes[at], kPatternSize);
}

QXTOOLS_API HICON ML_GetIcon(HINSTANCE instance, int32_t id) {
    static const LPCSTR kSystem[] = {IDI_HAND, IDI_ASTERISK, IDI_QUESTION};
    if (id >= 0 && id < 3) return LoadIconA(nullptr, kSystem[id]);
    return LoadIconA(instance, MAKEINTRESOURCE(id));
}

QXTOOLS_API HCURSOR ML_GetCursor(HINSTANCE instance, int32_t id) {
    static const LPCSTR kSystem[] = {IDC_IBEAM, IDC_CROSS, IDC_CROSS, IDC_WAIT};
    if (id >= 1 && id <= 4) return LoadCursorA(nullptr, kSystem[id - 1]);
    return LoadCursorA(instance, MAKEINTRESOURCE(id));
}

QXTOOLS_API Handle ML_GetPicture(HINSTANCE instance, int32_t id) {
    const Bytes found = FindBytes(instance, IdName(id), "PICT");
    if (!found.data) return nullptr;
    return CopyToHandle(found.data, found.size, nullptr);
}

QXTOOLS_API Handle ML_GetResource(uint32_t type, int32_t id, HINSTANCE module, OSErr* error) {
    // The type's four bytes in memory order (lowest first) spell its name.
    const char name[5] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8 & 0xFF),
                          static_cast<char>(type >> 16 & 0xFF), static_cast<char>(type >> 24),
                          '\0'};
    Bytes found = FindBytes(module, IdName(id), name);
    // A null instance would name the program: look there only when the
    // resource library is known.
    HINSTANCE library = GetQXToolsResourceInstance();
    if (!found.data && library) found = FindBytes(library, IdName(id), name);
    if (!found.data) {
        if (error) *error = resNotFound;
        return nullptr;
    }
    return CopyToHandle(found.data, found.size, error);
}

QXTOOLS_API OSErr ML_ReleaseResource(Handle handle, OSErr* error) {
    const auto err = static_cast<OSErr>(MemDisposeHandle(handle));
    if (error) *error = err;
    return err;
}
