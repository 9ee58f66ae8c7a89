// The files named on the command line.
//
// A path starts at a drive letter (the character before a ':') or at a "\\"
// pair; it runs to the character before the next start (the separator),
// without trailing blanks and a closing double quote. The print switch is
// the word "/p" or "/P" before the paths.
#include "toolbox/app_files.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/intl_text.h"
#include "toolbox/pascal_string.h"
#include "win/files.h"
#include "win/handles.h"

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

bool Separator(char c) {
    return c == '\\' || c == '/';
}

// Where the paths begin: behind the print switch when there is one.
size_t PathsBegin(std::string_view line, bool* print) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const bool word =
            (i == 0 || Blank(line[i - 1])) && (i + 2 == line.size() || Blank(line[i + 2]));
        if (line[i] == '/' && (line[i + 1] == 'p' || line[i + 1] == 'P') && word) {
            *print = true;
            return i + 2;
        }
    }
    *print = false;
    return 0;
}

std::vector<size_t> PathStarts(std::string_view line, size_t from) {
    std::vector<size_t> starts;
    for (size_t i = from; i < line.size(); ++i) {
        if (line[i] == ':') {
            starts.push_back(i > from ? i - 1 : from);
        } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
            starts.push_back(i);
            ++i;
        }
    }
    return starts;
}

std::string_view NthPath(std::string_view line, int n) {
    bool print = false;
    const std::vector<size_t> starts = PathStarts(line, PathsBegin(line, &print));
    if (n < 1 || static_cast<size_t>(n) > starts.size()) return {};
    const size_t begin = starts[n - 1];
    size_t end = static_cast<size_t>(n) < starts.size() ? starts[n] - 1 : line.size();
    if (end < begin) end = begin;
    std::string_view path = line.substr(begin, end - begin);
    while (!path.empty() && Blank(path.back())) path.remove_suffix(1);
    if (!path.empty() && path.back() == '"') path.remove_suffix(1);
    while (!path.empty() && Blank(path.back())) path.remove_suffix(1);
    return path;
}

std::vector<std::string_view> Components(std::string_view rest) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && Separator(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !Separator(rest[j])) ++j;
        if (j > i) parts.push_back(rest.substr(i, j - i));
        i = j;
    }
    return parts;
}

// The stored name of built + component; empty when there is no such file.
std::string StoredName(const std::string& built, std::string_view component) {
    // A name cannot hold wildcards: they would make the lookup a search.
    if (component.find_first_of("*?") != std::string_view::npos) return {};
    // "." and ".." name folders found already; they stay as typed.
    if (component == "." || component == "..") return std::string(component);
    const std::string path = built + std::string(component);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    // A found name that is empty or begins with '.' stays as typed.
    if (found.cFileName[0] == '\0' || found.cFileName[0] == '.') return std::string(component);
    return found.cFileName;
}

// The path with every component replaced by its stored name; empty when a
// component is missing or the result would not fit in MAX_PATH.
std::string Rebuild(std::string_view path) {
    std::string built;
    std::string_view rest;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        // The server and share are taken as typed.
        std::vector<std::string_view> parts = Components(path.substr(2));
        if (parts.size() < 2) return {};
        built = "\\\\" + std::string(parts[0]) + "\\" + std::string(parts[1]) + "\\";
        const size_t shareEnd = parts[1].data() + parts[1].size() - path.data();
        rest = path.substr(shareEnd);
    } else if (path.size() >= 2 && path[1] == ':') {
        built = std::string(path.substr(0, 2)) + "\\";
        rest = path.substr(2);
    } else {
        return {};
    }
    const std::vector<std::string_view> parts = Components(rest);
    if (parts.empty()) return {};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (built.size() + parts[i].size() >= MAX_PATH) return {};
        const std::string name = StoredName(built, parts[i]);
        if (name.empty()) return {};
        built += name;
        if (built.size() >= MAX_PATH) return {};
        if (i + 1 < parts.size()) built += '\\';
    }
    return built;
}

}  // namespace

QXTOOLS_API void ML_CountAppFiles(int16_t* message, int16_t* count, const char* commandLine) {
    const std::string_view line = commandLine ? commandLine : "";
    bool print = false;
    const size_t from = PathsBegin(line, &print);
    size_t n = PathStarts(line, from).size();
    if (n && !line.empty() && line.back() == '\\') --n;
    *message = print ? 1 : 0;
    *count = static_cast<int16_t>(n > 0x7FFF ? 0x7FFF : n);
}

QXTOOLS_API void ML_GetAppFiles(int16_t index, AppFileRecord* file, const char* commandLine) {
    std::memset(file, 0, sizeof *file);
    const std::string_view line = commandLine ? commandLine : "";
    const std::string path = Rebuild(NthPath(line, index));
    const size_t cut = path.rfind('\\');
    if (path.empty() || cut == std::string::npos) return;
    const size_t nameLength = path.size() - cut - 1;
    if (nameLength > 255) return;
    std::memcpy(file->directory, path.data(), cut + 1);
    SetPString(file->fName, std::string_view(path).substr(cut + 1));
    MapText(file->fName + 1, static_cast<int32_t>(nameLength), kMapWinToMac, 0);
    file->valid = 1;
}
