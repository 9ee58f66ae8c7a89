// Drives and volumes as file references see them: the drive roots, the
// universal (network) name of a path, the class of a file's drive and the
// short form of a path.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/file_references.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/network.h"
#include "win/version.h"
#include "win/volumes.h"

namespace {

// Buffers of the network calls.
constexpr DWORD kUniversalNameRoom = 524;
constexpr DWORD kEnumRoom = 1600;

bool IsWin32s() {
    const DWORD v = GetVersion();
    return (v & 0x80000000u) != 0 && (v & 0xFF) < 4;
}

bool IsWin95() {
    const DWORD v = GetVersion();
    return (v & 0x80000000u) != 0 && (v & 0xFF) >= 4;
}

// The connected disk whose local name starts with the path's drive letter:
// its remote name and the path after "X:". Empty when there is none.
std::string EnumeratedUniversalName(const std::string& path) {
    HANDLE e = nullptr;
    if (WNetOpenEnumA(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &e) != NO_ERROR) return {};
    std::vector<uint64_t> buffer(kEnumRoom / 8);  // 8-byte aligned for the records
    std::string result;
    for (;;) {
        DWORD count = 0xFFFFFFFF;
        auto size = DWORD(buffer.size() * 8);
        const DWORD r = WNetEnumResourceA(e, &count, buffer.data(), &size);
        if (r == DWORD(ERROR_MORE_DATA)) {
            buffer.resize(size / 8 + 1);
            continue;
        }
        if (r != NO_ERROR) break;
        const auto* records = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
        for (DWORD i = 0; i < count && result.empty(); ++i) {
            const char* local = records[i].lpLocalName;
            if (local && records[i].lpRemoteName &&
                std::toupper(uint8_t(local[0])) == std::toupper(uint8_t(path[0])))
                result = records[i].lpRemoteName + path.substr(2);
        }
        if (!result.empty()) break;
    }
    WNetCloseEnum(e);
    return result;
}

}  // namespace

uint32_t ListDriveRoots(uint32_t size, char* buffer) {
    std::memset(buffer, ' ', size);
    const DWORD drives = GetLogicalDrives();
    uint32_t at = 0;
    bool fits = true;
    for (int i = 0; i < 32; ++i) {
        if (!(drives & (DWORD(1) << i))) continue;
        const char root[4] = {char('A' + i), ':', '\\', 0};
        if (at + sizeof root < size)
            std::memcpy(buffer + at, root, sizeof root);
        else
            fits = false;
        at += sizeof root;
    }
    if (fits && at < size)
        buffer[at] = 0;
    else if (size > 0)
        buffer[0] = 0;
    return at + 1;
}

bool GetUNCPath(const FileSpec* spec, char* path) {
    path[0] = 0;
    if (IsWin32s()) return false;
    char full[MAX_PATH + 1];
    GetFileSpecPath(spec, full);
    const std::string text(full);
    if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        std::memcpy(path, full, text.size() + 1);
        return true;
    }
    std::vector<uint64_t> buffer(kUniversalNameRoom / 8);
    DWORD size = kUniversalNameRoom;
    const DWORD r = WNetGetUniversalNameA(full, UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    std::string name;
    if (r == NO_ERROR)
        name = reinterpret_cast<const UNIVERSAL_NAME_INFOA*>(buffer.data())->lpUniversalName;
    else if (r == DWORD(ERROR_BAD_DEVICE) && IsWin95() && text.size() >= 2 && text[1] == ':')
        name = EnumeratedUniversalName(text);
    if (name.empty() || name.size() > MAX_PATH) return false;
    std::memcpy(path, name.c_str(), name.size() + 1);
    return true;
}

bool ShortPathSpec(FileSpec* spec) {
    if (FileSpecKind(spec) != kFileSpecLocal) return false;
    char full[MAX_PATH + 1];
    GetFileSpecPath(spec, full);
    char shortPath[MAX_PATH + 1];
    const DWORD n = GetShortPathNameA(full, shortPath, sizeof shortPath);
    if (n == 0 || n >= sizeof shortPath) return false;
    uint8_t refKey[8];
    std::memcpy(refKey, spec->bytes + file_spec::kRefKey, sizeof refKey);
    MakeFileSpec(shortPath, spec);
    std::memcpy(spec->bytes + file_spec::kRefKey, refKey, sizeof refKey);
    return FileSpecKind(spec) == kFileSpecLocal;
}
