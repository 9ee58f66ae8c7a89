// The display form of a file path: relative to a base folder, shortened to
// a width with "\..." in place of leading folders, ampersands doubled.
#include "toolbox/display_names.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "win/char_case.h"
#include "win/commdlg.h"

namespace {

constexpr std::string_view kEllipsis = "\\...";

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::string ua(a), ub(b);
    CharUpperBuffA(ua.data(), static_cast<DWORD>(ua.size()));
    CharUpperBuffA(ub.data(), static_cast<DWORD>(ub.size()));
    return ua == ub;
}

std::vector<std::string> Folders(std::string_view text) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && !IsSeparator(text[j])) ++j;
        if (j > i) parts.emplace_back(text.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The folder part split into the root kept in front (the drive with its
// backslash and the first folder, the server and share of a network path,
// else the first folder) and the folders after it.
void SplitRoot(std::string_view dir, std::string& root, std::vector<std::string>& after) {
    size_t skip = 0;
    size_t keep = 1;  // folders that belong to the root
    root.clear();
    if (dir.size() >= 2 && IsSeparator(dir[0]) && IsSeparator(dir[1])) {
        root = "\\\\";
        skip = 2;
        keep = 2;
    } else if (dir.size() >= 2 && dir[1] == ':') {
        root = std::string(dir.substr(0, 2)) + "\\";
        skip = 2;
    }
    std::vector<std::string> folders = Folders(dir.substr(skip));
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i < keep)
            root += (i ? "\\" : "") + folders[i];
        else
            after.push_back(folders[i]);
    }
}

// The path shortened to max characters: root, "\...", the last folders that
// fit and the title; the title alone when no folder fits.
std::string Shorten(std::string_view dir, const std::string& title, size_t max) {
    std::string root;
    std::vector<std::string> after;
    SplitRoot(dir, root, after);
    for (size_t drop = 1; drop <= after.size(); ++drop) {
        std::string rest;
        for (size_t i = drop; i < after.size(); ++i) rest += "\\" + after[i];
        rest += "\\" + title;
        if (root.size() + rest.size() + kEllipsis.size() <= max)
            return root + std::string(kEllipsis) + rest;
    }
    return title;
}

}  // namespace

QXTOOLS_API char* DoubleUpAmpersands(char* text) {
    char doubled[256];
    size_t n = 0;
    for (const char* s = text; *s && n < 254; ++s) {
        doubled[n++] = *s;
        if (*s == '&') doubled[n++] = '&';
    }
    doubled[n] = '\0';
    std::memcpy(text, doubled, n + 1);
    return text;
}

QXTOOLS_API char* GetDisplayName(char* path, int16_t maxLength, const char* baseDir,
                                 int16_t baseLength, Boolean keepName) {
    const std::string original = path;
    const size_t cut = original.find_last_of("\\/:");
    const size_t dirLength = cut == std::string::npos ? 0 : cut + 1;
    const std::string_view dir = std::string_view(original).substr(0, dirLength);

    char titleText[MAX_PATH];
    std::string title = GetFileTitleA(original.c_str(), titleText, sizeof titleText) == 0
                            ? titleText
                            : original.substr(dirLength);

    std::string shown;
    const bool inBase = baseLength >= 0 && dirLength == static_cast<size_t>(baseLength) &&
                        (dirLength == 0 || (baseDir && SameNoCase(dir, {baseDir, dirLength})));
    if (inBase) {
        shown = title;
    } else {
        shown = std::string(dir) + title;
        const size_t max = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
        if (shown.size() > max) {
            if (title.size() <= max)
                shown = Shorten(dir, title, max);
            else if (keepName)
                shown = title;
        }
    }
    // Never longer than the original: the title is at most the name part.
    std::memcpy(path, shown.c_str(), shown.size() + 1);
    return DoubleUpAmpersands(path);
}
