// FileSpec: the 526-byte record naming a file that the main program and the
// engine library pass between them (and the file dialogs return). Its bytes
// are the record: both sides read and write it through the offsets below.
//
//   0-255    name: length-prefixed, Macintosh character set
//   256-263  refKey: a short reference name, length-prefixed, at most 7 characters
//   264-265  kind, a 16-bit word: 0 none, 1 local path, 3 file on a host,
//            4 new file; written whole, read by its low byte (264) only
//   kind 1:  266-525 folder: zero-terminated Windows path ending in a
//            backslash, or empty for the current directory
//   kind 3:  266-298 zone: length-prefixed, at most 32 characters
//            299-334 the host's network address (36 bytes; its second
//            byte is 0 when no address is known)
//            335-521 hostName: length-prefixed, at most 186 characters
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

constexpr size_t kFileSpecSize = 526;

struct FileSpec {
    uint8_t bytes[kFileSpecSize];
};
static_assert(sizeof(FileSpec) == kFileSpecSize);

enum : uint8_t {
    kFileSpecNone = 0,
    kFileSpecLocal = 1,
    kFileSpecHost = 3,
    kFileSpecNew = 4,
};

namespace file_spec {

constexpr size_t kName = 0;
constexpr size_t kRefKey = 256;
constexpr size_t kRefKeyMax = 7;
constexpr size_t kKind = 264;
constexpr size_t kFolder = 266;
constexpr size_t kFolderRoom = kFileSpecSize - kFolder;  // 260: at most 259 characters
constexpr size_t kZone = 266;
constexpr size_t kZoneMax = 32;
constexpr size_t kAddress = 299;
constexpr size_t kAddressSize = 36;
constexpr size_t kHostName = kAddress + kAddressSize;  // 335
constexpr size_t kHostNameMax = 186;

}  // namespace file_spec

// The name, length-prefixed (Macintosh set).
inline const uint8_t* FileSpecName(const FileSpec* s) {
    return s->bytes + file_spec::kName;
}
inline void SetFileSpecName(FileSpec* s, const uint8_t* pascalName) {
    std::memcpy(s->bytes + file_spec::kName, pascalName, 1u + pascalName[0]);
}

inline uint8_t FileSpecKind(const FileSpec* s) {
    return s->bytes[file_spec::kKind];
}
inline void SetFileSpecKind(FileSpec* s, uint8_t kind) {
    s->bytes[file_spec::kKind] = kind;
    s->bytes[file_spec::kKind + 1] = 0;
}

// The folder of a local file: zero-terminated; the text never runs past the
// record, whatever the bytes hold.
inline std::string_view FileSpecFolder(const FileSpec* s) {
    const char* p = reinterpret_cast<const char*>(s->bytes + file_spec::kFolder);
    return std::string_view(p, strnlen(p, file_spec::kFolderRoom - 1));
}
// False (and the record unchanged) when the folder has 260 characters or more.
inline bool SetFileSpecFolder(FileSpec* s, std::string_view folder) {
    if (folder.size() >= file_spec::kFolderRoom) return false;
    uint8_t* p = s->bytes + file_spec::kFolder;
    std::memcpy(p, folder.data(), folder.size());
    p[folder.size()] = 0;
    return true;
}
