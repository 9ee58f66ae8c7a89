// The location forms of file references: Macintosh-style full and relative
// paths, their conversion back to Windows paths, and the database
// extension's toggle.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "app/records/file_references.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/resources.h"
#include "win/volumes.h"

namespace {

// The database extension, with its full stop (resource string 2081).
constexpr UINT kDatabaseExtensionString = 2081;
// Volumes whose names differ only in case are different volumes.
constexpr DWORD kCaseSensitiveSearch = 0x00000001;

std::string ToMac(std::string text) {
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapWinToMac, 0);
    return text;
}

std::string ToWin(std::string text) {
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapMacToWin, 0);
    return text;
}

std::string NameText(const uint8_t* pascal) {
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

bool SetPascal(uint8_t* out, const std::string& text) {
    if (text.size() > 255) return false;
    out[0] = uint8_t(text.size());
    std::memcpy(out + 1, text.data(), text.size());
    return true;
}

std::string UpperAscii(std::string text) {
    for (char& c : text) c = char(std::toupper(uint8_t(c)));
    return text;
}

// The full path of a local spec in the Macintosh set and upper case, its
// separators colons from the fourth character on.
std::string ComparablePath(const FileSpec* spec) {
    std::string path = ToMac(std::string(FileSpecFolder(spec))) + NameText(FileSpecName(spec));
    OIUChangeCase(reinterpret_cast<unsigned char*>(path.data()), int32_t(path.size()), 0, 0,
                  kCaseUpper);
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == '\\') path[i] = ':';
    return path;
}

bool IsDrivePath(std::string_view path) {
    return path.size() >= 3 && std::isalpha(uint8_t(path[0])) && path[1] == ':' && path[2] == '\\';
}

// Looks for the path after the volume label on every drive of that label.
// 0 found (path receives it), -43 a drive of that label lacks it, -120 no
// drive has the label.
int16_t FindOnVolume(const std::string& label, const std::string& rest, std::string* path) {
    char roots[32 * 4 + 1];
    const uint32_t need = ListDriveRoots(sizeof roots, roots);
    if (need > sizeof roots) return refs::kNoVolume;
    int16_t result = refs::kNoVolume;
    for (const char* root = roots; *root; root += std::strlen(root) + 1) {
        const char letter = char(std::toupper(uint8_t(root[0])));
        if (letter == 'A' || letter == 'B') continue;
        char volume[MAX_PATH] = {};
        DWORD flags = 0;
        if (!GetVolumeInformationA(root, volume, sizeof volume, nullptr, nullptr, &flags, nullptr,
                                   0))
            continue;
        const bool same = (flags & kCaseSensitiveSearch) ? label == volume
                                                         : UpperAscii(label) == UpperAscii(volume);
        if (!same) continue;
        const std::string candidate = root + rest;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(candidate.c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            *path = candidate;
            return 0;
        }
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            *path = candidate;
            result = refs::kNotFound;
        }
    }
    return result;
}

}  // namespace

bool BuildMacPath(const FileSpec* spec, uint8_t* path) {
    path[0] = 0;
    if (FileSpecKind(spec) != kFileSpecLocal) return false;
    const std::string folder(FileSpecFolder(spec));
    if (!IsDrivePath(folder)) return false;
    char label[MAX_PATH] = {};
    if (!GetVolumeInformationA(folder.substr(0, 3).c_str(), label, sizeof label, nullptr, nullptr,
                               nullptr, nullptr, 0) ||
        label[0] == 0)
        return false;
    std::string text = std::string(label) + folder.substr(2);
    std::replace(text.begin(), text.end(), '\\', ':');
    return SetPascal(path, ToMac(text) + NameText(FileSpecName(spec)));
}

bool MakeRelativePath(const FileSpec* target, const FileSpec* referring, uint8_t* path) {
    path[0] = 0;
    const std::string to = ComparablePath(target);
    const std::string from = ComparablePath(referring);
    if (!IsDrivePath(to) || !IsDrivePath(from) || to[0] != from[0]) return false;
    size_t equal = 3;
    while (equal < to.size() && equal < from.size() && to[equal] == from[equal]) ++equal;
    const size_t common = to.rfind(':', equal - 1);
    if (common == std::string::npos || common < 3) return false;
    const auto climbs = size_t(std::count(from.begin() + std::ptrdiff_t(common), from.end(), ':'));
    std::string result = std::string(climbs, ':') + to.substr(common + 1);
    if (std::count(result.begin(), result.end(), ':') == 1) result.erase(0, 1);
    return SetPascal(path, result);
}

int16_t ConvertMacPath(FileSpec* spec) {
    const std::string name = NameText(FileSpecName(spec));
    const std::string base(FileSpecFolder(spec));
    const bool hasBase = IsDrivePath(base);
    const bool startsWithColon = !name.empty() && name[0] == ':';
    bool relative = false;
    if (hasBase) {
        if (!startsWithColon) return 0;
        relative = true;
    } else if (startsWithColon) {
        relative = true;
    } else if (name.find(':') == std::string::npos) {
        return 0;
    }
    std::string folder;
    if (relative) {
        folder = base;
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    }
    const std::string text = ToWin(name);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':') {
            folder += text[i];
        } else if (i > 0 && text[i - 1] == ':') {
            // Climb one folder: cut back to the separator before the last one.
            const size_t last = folder.empty() ? std::string::npos : folder.size() - 1;
            const size_t previous = last == 0 || last == std::string::npos
                                        ? std::string::npos
                                        : folder.rfind('\\', last - 1);
            if (previous == std::string::npos || (IsDrivePath(folder) && previous < 3))
                return refs::kNoVolume;
            folder.resize(previous + 1);
        } else {
            folder += '\\';
        }
        if (folder.size() >= refs::kMaxPath) {
            // Too long to be a usable form: nothing is left to open.
            SetFileSpecKind(spec, kFileSpecNone);
            return refs::kNotFound;
        }
    }
    int16_t result = 0;
    if (!relative) {
        const size_t cut = folder.find('\\');
        if (cut == std::string::npos) return refs::kNoVolume;
        std::string found;
        result = FindOnVolume(folder.substr(0, cut), folder.substr(cut + 1), &found);
        if (result == refs::kNoVolume) return result;
        folder = found;
    }
    const size_t slash = folder.rfind('\\');
    const std::string fileName = ToMac(folder.substr(slash + 1));
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    if (fileName.size() > 255 || !SetFileSpecFolder(spec, folder)) {
        SetFileSpecKind(spec, kFileSpecNone);
        return refs::kNotFound;
    }
    SetPascal(spec->bytes, fileName);
    SetFileSpecKind(spec, kFileSpecLocal);
    return result;
}

bool ToggleExtension(uint8_t* name) {
    char extension[16] = {};
    if (LoadStringA(GetQXToolsResourceInstance(), kDatabaseExtensionString, extension,
                    sizeof extension) <= 0)
        std::strcpy(extension, ".QZ3");
    std::string text = NameText(name);
    const size_t dot = text.rfind('.');
    const size_t extLength = dot == std::string::npos ? 0 : text.size() - dot - 1;
    if (dot != std::string::npos && extLength >= 1 && extLength <= 3) {
        if (UpperAscii(text.substr(dot)) != UpperAscii(extension)) return false;
        text.resize(dot);
    } else {
        if (dot != std::string::npos && extLength == 0) text.pop_back();
        text += extension;
    }
    return SetPascal(name, text);
}
