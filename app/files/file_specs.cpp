// File specifications and the open-file list's searches.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "app/files/documents.h"
#include "app/files/net_module.h"
#include "toolbox/intl_text.h"
#include "toolbox/strings.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/modules.h"
#include "win/volumes.h"

namespace {

// Host files keep their name only; anything else is a local path.
bool IsHostFile(const FileSpec* s) {
    return FileSpecKind(s) == kFileSpecHost;
}

// Case is ignored, but accents count.
bool SameName(const uint8_t* a, const uint8_t* b) {
    return EqualString(a, b, false, true);
}

// Two host files are one only on the same host; a FileSpec that knows
// no address (its second byte 0) is matched by its name alone.
bool SameHost(const FileSpec* a, const FileSpec* b) {
    const uint8_t* x = a->bytes + file_spec::kAddress;
    const uint8_t* y = b->bytes + file_spec::kAddress;
    return x[1] == 0 || y[1] == 0 || SameNetworkAddress(x, y);
}

bool SameFolderText(std::string_view a, std::string_view b) {
    // Both ends are given, so texts of different length are unequal. The cast keeps characters
    // above 127 from reaching tolower as negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
    });
}

}  // namespace

void MakeFileSpec(const char* path, FileSpec* spec) {
    std::memset(spec->bytes + file_spec::kRefKey, 0, kFileSpecSize - file_spec::kRefKey);
    const std::string_view text(path);
    if (text.empty()) {
        spec->bytes[0] = 0;
        return;
    }
    // Splits after the last backslash: "C:\Data\Stock" gives the folder "C:\Data\" and the name
    // "Stock". Without a backslash the whole text is the name and the folder is empty.
    const size_t slash = text.find_last_of('\\');
    const size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t nameLength = std::min<size_t>(text.size() - nameAt, 255);
    spec->bytes[0] = uint8_t(nameLength);
    std::memcpy(spec->bytes + 1, text.data() + nameAt, nameLength);
    // The name is held in the Mac character set, while the folder stays in the Windows one.
    // GetFileSpecPath relies on this and maps back the name alone.
    MapText(spec->bytes + 1, int32_t(nameLength), kMapWinToMac, 0);
    SetFileSpecKind(spec, kFileSpecLocal);
    if (!SetFileSpecFolder(spec, text.substr(0, nameAt))) SetFileSpecFolder(spec, "");
}

int16_t GetFileSpecPath(const FileSpec* spec, char* path) {
    path[0] = 0;
    const uint8_t* name = FileSpecName(spec);
    if (name[0] == 0) return 0;
    std::string text =
        FileSpecKind(spec) == kFileSpecLocal ? std::string(FileSpecFolder(spec)) : "";
    const size_t nameAt = text.size();
    text.append(reinterpret_cast<const char*>(name + 1), name[0]);
    MapText(reinterpret_cast<unsigned char*>(text.data() + nameAt), name[0], kMapMacToWin, 0);
    // `path` must have room for 261 bytes: 260 characters and the closing zero.
    text.resize(std::min<size_t>(text.size(), 260));
    std::memcpy(path, text.c_str(), text.size() + 1);
    return int16_t(text.size());
}

void CopyFileSpec(const FileSpec* source, FileSpec* destination) {
    const uint8_t kind = FileSpecKind(source);
    SetFileSpecKind(destination, kind);
    // What is copied depends on the kind: a host file's bytes from kZone to the end, a local
    // file's folder, and for other kinds nothing beyond the kind itself.
    if (kind == kFileSpecHost) {
        std::memcpy(destination->bytes + file_spec::kZone, source->bytes + file_spec::kZone,
                    kFileSpecSize - file_spec::kZone);
    } else if (kind == kFileSpecLocal) {
        SetFileSpecFolder(destination, FileSpecFolder(source));
    }
}

bool SameFileSpec(const FileSpec* a, const FileSpec* b) {
    // A FileSpec of no kind equals nothing, not even itself.
    if (FileSpecKind(a) == kFileSpecNone || FileSpecKind(b) == kFileSpecNone) return false;
    if (!SameName(FileSpecName(a), FileSpecName(b))) return false;
    if (IsHostFile(a) || IsHostFile(b)) return IsHostFile(a) && IsHostFile(b) && SameHost(a, b);
    return SameFolderText(FileSpecFolder(a), FileSpecFolder(b));
}

void GetProgramFolderSpec(FileSpec* spec) {
    char path[261] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    MakeFileSpec(n ? path : "", spec);
    if (n == 0) SetFileSpecKind(spec, kFileSpecNone);
    // Emptying the name leaves the folder part of the program's path.
    spec->bytes[0] = 0;
}

void GetCurrentDirSpec(FileSpec* spec) {
    std::memset(spec->bytes, 0, kFileSpecSize);
    SetFileSpecKind(spec, kFileSpecLocal);
    char folder[261] = {};
    const DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    // GetCurrentDirectoryA returns the size it needs when the buffer is too small. The limit also
    // leaves room for the backslash: 259 characters become 260 at most. On failure the folder
    // stays empty.
    if (n == 0 || n >= sizeof folder - 1) return;
    std::string text(folder, n);
    // A root such as "C:\" already ends in a backslash. MakeFileSpec's folders end in one too, so
    // the two forms compare equal in SameFileSpec.
    if (text.back() != '\\') text += '\\';
    SetFileSpecFolder(spec, text);
}

// Without `byName`, the rules of SameFileSpec apply and `anyHost` has no effect. With both flags
// the name alone decides, whatever the kinds. With `byName` alone, both must be host files at the
// same address, and an unknown address is not let through as it is in SameHost.
DocumentRecord* FindOpenFileBySpec(const FileSpec* spec, bool byName, bool anyHost) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        bool match = false;
        if (!byName)
            match = SameFileSpec(&d->spec, spec);
        else if (anyHost)
            match = SameName(FileSpecName(&d->spec), FileSpecName(spec));
        else
            match = IsHostFile(&d->spec) && IsHostFile(spec) &&
                    SameNetworkAddress(d->spec.bytes + file_spec::kAddress,
                                       spec->bytes + file_spec::kAddress) &&
                    SameName(FileSpecName(&d->spec), FileSpecName(spec));
        if (match) return d;
    }
    return nullptr;
}

bool LookupOpenFile(FileSpec spec, DocumentRecord** record) {
    *record = FindOpenFileBySpec(&spec, false, false);
    return *record != nullptr;
}

DocumentRecord* FindHostedFileByName(const uint8_t* name) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        if (FileSpecKind(&d->spec) != kFileSpecLocal) continue;
        uint8_t cut[32];
        const uint8_t* own = FileSpecName(&d->spec);
        // Open files' names are compared by their first 31 characters. A file with a 40-character
        // name is found by those 31, while a longer `name` finds nothing.
        cut[0] = std::min<uint8_t>(own[0], 31);
        std::memcpy(cut + 1, own + 1, cut[0]);
        if (SameName(cut, name)) return d;
    }
    return nullptr;
}

void GetFileDisplayName(const FileSpec* spec, uint8_t* name) {
    const uint8_t* own = FileSpecName(spec);
    // The FileSpec's own name goes in first and remains the answer when there is no path or
    // Windows gives no title for it.
    std::memcpy(name, own, 1u + own[0]);
    char path[261];
    GetFileSpecPath(spec, path);
    char title[256];
    if (path[0] == 0 || GetFileTitleA(path, title, 255) != 0) return;
    const size_t n = std::strlen(title);
    name[0] = uint8_t(n);
    std::memcpy(name + 1, title, n);
    MapText(name + 1, int32_t(n), kMapWinToMac, 0);
}

bool IsOpenInCurrentFolder(const uint8_t* item) {
    FileSpec spec{};
    GetCurrentDirSpec(&spec);
    SetFileSpecName(&spec, item);
    return FindOpenFileBySpec(&spec, false, false) != nullptr;
}

int16_t GetVolumeKind(const FileSpec* spec) {
    // The first three characters are a drive's root, such as "C:\". For a network path they are
    // two backslashes and a letter, which is no drive, so the default case recognises the
    // backslashes and answers 3 as for a remote drive.
    const std::string root(FileSpecFolder(spec).substr(0, 3));
    switch (GetDriveTypeA(root.c_str())) {
        case DRIVE_REMOVABLE:
        case DRIVE_CDROM:
            return 1;
        case DRIVE_FIXED:
        case DRIVE_RAMDISK:
            return 2;
        case DRIVE_REMOTE:
            return 3;
        default:
            return root.size() >= 2 && root[0] == '\\' && root[1] == '\\' ? 3 : 0;
    }
}
