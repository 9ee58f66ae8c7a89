// Names for copies of files, fitted to the volume's longest name.
#include "app/files/unique_file_names.h"

#include <algorithm>
#include <string>

#include "app/files/documents.h"
#include "app/support/shell_strings.h"
#include "engine/file_layer.h"
#include "win/volumes.h"

namespace {

// The longest name of volumes that tell nothing, and the one that selects
// the 8.3 rules.
constexpr size_t kShortNames = 12;
constexpr size_t kShortBase = 8;
constexpr size_t kLongestName = 255;

// The volume's longest name, from the root (the first three characters) of
// the file's folder.
size_t LongestName(const FileSpec* spec) {
    const std::string root(FileSpecFolder(spec).substr(0, 3));
    DWORD longest = 0, flags = 0;
    if (root.size() < 3 ||
        !GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, &longest, &flags, nullptr, 0))
        return kShortNames;
    return longest & 0xFFFF;
}

// The suffix fitted into the name under a longest name of m (positions as
// the steps count them: from 1).
std::string Fit(std::string name, std::string suffix, size_t m) {
    const size_t length = name.size();
    const size_t lastDot = name.rfind('.');
    const size_t dot = lastDot == std::string::npos ? 0 : lastDot + 1;
    size_t limit = m;
    if (m == kShortNames) limit = dot > 0 ? kShortBase + (length - dot + 1) : kShortBase;
    if (length + suffix.size() > limit || m == kShortNames)
        suffix.erase(std::remove(suffix.begin(), suffix.end(), ' '), suffix.end());
    if (length + suffix.size() > limit) {
        const size_t excess = length + suffix.size() - limit;
        if (excess + 1 < suffix.size())
            suffix.resize(suffix.size() - excess);
        else
            suffix.resize(std::min<size_t>(suffix.size(), 2));
    }
    size_t at = dot >= 1 && dot + 3 >= length ? dot : length + 1;
    if (length + suffix.size() > limit) {
        // The name gives up the characters just before the insertion point.
        const size_t excess = std::min(length + suffix.size() - limit, at - 1);
        at -= excess;
        name.erase(at - 1, excess);
    }
    name.insert(at - 1, suffix);
    if (name.size() > kLongestName) name.resize(kLongestName);
    return name;
}

bool Exists(const FileSpec* folder, const std::string& name) {
    FileSpec spec = *folder;
    uint8_t p[256];
    PStrCopyZ(name.c_str(), p);
    SetFileSpecName(&spec, p);
    return OSExists(&spec) != 0;
}

}  // namespace

bool MakeUniqueFileName(const FileSpec* spec, uint8_t* name, int16_t listId, int16_t index) {
    const uint8_t* original = FileSpecName(spec);
    const std::string whole(reinterpret_cast<const char*>(original + 1), original[0]);
    const size_t longest = LongestName(spec);
    uint8_t suffix[256];
    GetIndexedString(suffix, listId, index);
    const std::string first =
        Fit(whole, std::string(reinterpret_cast<const char*>(suffix + 1), suffix[0]), longest);
    std::string candidate = first;
    bool found = true;
    for (int n = 2; Exists(spec, candidate); ++n) {
        if (n > kLastCopyNumber) {
            candidate = first;
            found = false;
            break;
        }
        candidate = Fit(first, " " + std::to_string(n), longest);
    }
    PStrCopyZ(candidate.c_str(), name);
    return found;
}
