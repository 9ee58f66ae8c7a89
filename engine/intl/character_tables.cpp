// Loading the character table of an index language from the library's XLAG
// resources, following the redirects of languages without a table.
#include "engine/character_tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win/modules.h"
#include "win/resources.h"

namespace {

constexpr DWORD kFirstTableId = 1000;
constexpr DWORD kUnknownLanguage = 1000;  // its id, 2000, redirects to English
constexpr size_t kRedirectBytes = 2;      // a redirect's little-endian language word

// Where the counted lists of a table start.
constexpr size_t kListOffsets[] = {kCharLigatures, kCharWordInternal, kCharDigitJoiners,
                                   kCharContractions};

bool ListsFit(const BYTE* table) {
    return std::all_of(std::begin(kListOffsets), std::end(kListOffsets),
                       [table](size_t at) { return table[at] <= kCharListMax; });
}

// Follows the chain from one language. False when it comes back to an id it
// has already visited (a chain that would loop).
bool Walk(XlagFinder find, void* cookie, DWORD language, BYTE* table) {
    std::vector<DWORD> visited;
    for (;;) {
        const DWORD id = kFirstTableId + language;
        if (std::find(visited.begin(), visited.end(), id) != visited.end()) return false;
        visited.push_back(id);

        DWORD size = 0;
        const BYTE* data = id <= 0xFFFF ? find(cookie, static_cast<WORD>(id), &size) : nullptr;
        if (data && size >= kCharTableBytes && ListsFit(data)) {
            std::memcpy(table, data, kCharTableBytes);
            return true;
        }
        if (data && size >= kRedirectBytes && size < kCharTableBytes)
            language = data[0] | (static_cast<DWORD>(data[1]) << 8);
        else
            language = kUnknownLanguage;  // missing or malformed
    }
}

const BYTE* WINAPI FindInModule(void* cookie, WORD id, DWORD* size) {
    const auto module = static_cast<HMODULE>(cookie);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCE(id), "XLAG");
    if (!info) return nullptr;
    HGLOBAL loaded = LoadResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return nullptr;
    *size = SizeofResource(module, info);
    return static_cast<const BYTE*>(data);
}

}  // namespace

QX_EXPORT BOOL WINAPI ResolveCharacterTable(XlagFinder find, void* cookie, WORD language,
                                            BYTE* table) {
    // A chain that loops is cut short at the English table.
    return Walk(find, cookie, language, table) || Walk(find, cookie, 0, table);
}

QX_EXPORT BOOL WINAPI LoadCharacterTable(WORD language, BYTE* table) {
    HMODULE engine = GetModuleHandleA("QXENGINE.DLL");
    if (!engine) return FALSE;  // a null module would search the program's resources
    return ResolveCharacterTable(&FindInModule, engine, language, table);
}
