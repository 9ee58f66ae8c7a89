// New file names made from an existing file's name.
#include "app/files/volume_names.h"

#include <algorithm>
#include <string>

#include "app/files/documents.h"
#include "app/support/shell_strings.h"
#include "win/files.h"
#include "win/volumes.h"

namespace {

// A volume whose longest name is shorter than this takes 8 + 3 names only.
constexpr DWORD kLongNames = 13;
constexpr size_t kShortBase = 8, kShortExtension = 4;  // the extension with its dot
constexpr size_t kLongestName = 255;

// The longest name the file's volume takes, asked of its drive root. A folder without a drive
// letter passes null, which asks about the current directory's volume; when the call fails, 255 is
// assumed.
size_t LongestName(const FileSpec* spec) {
    const std::string_view folder = FileSpecFolder(spec);
    std::string root =
        folder.size() >= 2 && folder[1] == ':' ? std::string(folder.substr(0, 2)) : std::string();
    // GetVolumeInformationA wants the root with its trailing backslash, as in C:\.
    if (!root.empty()) root += '\\';
    DWORD longest = 0, flags = 0;
    if (!GetVolumeInformationA(root.empty() ? nullptr : root.c_str(), nullptr, 0, nullptr, &longest,
                               &flags, nullptr, 0))
        return kLongestName;
    // Every short-name volume gives exactly 12, the value GetVolumeName tests for to choose the 8
    // + 3 limits.
    return longest < kLongNames ? kShortBase + kShortExtension
                                : std::min<size_t>(longest, kLongestName);
}

// A folder with this name counts as taken too, since it also has attributes.
bool FileExists(const FileSpec* folder, const std::string& name) {
    FileSpec spec = *folder;
    uint8_t p[256];
    PStrCopyZ(name.c_str(), p);
    SetFileSpecName(&spec, p);
    char path[300];
    GetFileSpecPath(&spec, path);
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Builds base, inserted text, number and extension in that order. Only the base with its inserted
// text is shortened to fit, so the number that makes the name differ survives.
void GetVolumeName(const FileSpec* spec, uint8_t* name, int16_t listId, int16_t index) {
    const uint8_t* original = FileSpecName(spec);
    const std::string whole(reinterpret_cast<const char*>(original + 1), original[0]);
    const size_t dot = whole.rfind('.');
    const size_t longest = LongestName(spec);
    const bool shortNames = longest == kShortBase + kShortExtension;
    std::string extension = dot == std::string::npos ? std::string() : whole.substr(dot);
    // The dot is counted, so .html becomes .htm.
    if (shortNames) extension = extension.substr(0, kShortExtension);
    uint8_t insert[256];
    GetIndexedString(insert, listId, index);
    const std::string base = whole.substr(0, dot == std::string::npos ? whole.size() : dot) +
                             std::string(reinterpret_cast<const char*>(insert + 1), insert[0]);
    // The inner min keeps the unsigned subtraction from wrapping when the extension is longer than
    // the limit. With a limit of 255, .txt leaves 251.
    const size_t baseRoom = shortNames ? kShortBase : longest - std::min(longest, extension.size());
    std::string candidate;
    // " 2", " 3", ... until the name is free (a folder never holds them all).
    for (int n = 1; n < 100000; ++n) {
        const std::string number = n == 1 ? std::string() : " " + std::to_string(n);
        const size_t room = baseRoom - std::min(baseRoom, number.size());
        // On a short-name volume, the base "Customers copy" gives "Customer" first, then "Custom
        // 2", as the number takes two of the eight characters.
        candidate = base.substr(0, std::min(base.size(), room)) + number + extension;
        if (!FileExists(spec, candidate)) break;
    }
    PStrCopyZ(candidate.substr(0, kLongestName).c_str(), name);
}
