// Short (8.3) names: GetShortPathNameA. A long name's short form is made
// from its text and numbered among the folder's long names of the same
// short stem, in name order, so it is the same on every call while the
// folder's names stay.
#include "kernel/short_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel/errno_map.h"
#include "kernel/paths.h"
#include "text/case_fold.h"
#include "text/cp1252.h"
#include "win/files.h"

namespace plat {
namespace {

// Characters a short name may hold besides letters and digits.
constexpr std::string_view kShortExtras = "!#$%&'()-@^_`{}~";

bool ShortChar(unsigned char c) {
    return std::isalnum(c) || c >= 0x80 || kShortExtras.find(char(c)) != std::string_view::npos;
}

// Whether a name already is a short name: a stem of 1 to 8 and an optional
// extension of 1 to 3 allowed characters.
bool IsShortName(std::string_view name) {
    if (name == "." || name == "..") return true;
    const size_t dot = name.find('.');
    const std::string_view stem = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    return std::all_of(stem.begin(), stem.end(), [](char c) { return ShortChar(uint8_t(c)); }) &&
           std::all_of(ext.begin(), ext.end(), [](char c) { return ShortChar(uint8_t(c)); });
}

// The upper-case short characters of text, blanks and dots dropped, others
// made '_'; at most `limit`.
std::string ShortPart(std::string_view text, size_t limit) {
    std::string out;
    for (char c : text) {
        if (out.size() == limit) break;
        const auto u = uint8_t(c);
        if (c == ' ' || c == '.') continue;
        out += ShortChar(u) ? char(u < 0x80 ? std::toupper(u) : u) : '_';
    }
    return out;
}

// Stem (6 characters) and extension (3) of a long name's short form.
struct Stem {
    std::string base;
    std::string ext;
    bool operator==(const Stem&) const = default;
};

Stem StemOf(std::string_view name) {
    std::string_view body = name;
    while (!body.empty() && body.front() == '.') body.remove_prefix(1);
    const size_t dot = body.rfind('.');
    Stem s;
    s.base = ShortPart(body.substr(0, dot), 6);
    if (dot != std::string_view::npos) s.ext = ShortPart(body.substr(dot + 1), 3);
    if (s.base.empty()) s.base = "_";
    return s;
}

std::string Numbered(const Stem& s, unsigned n) {
    const std::string tail = "~" + std::to_string(n);
    std::string out = s.base.substr(0, std::min(s.base.size(), 8 - tail.size())) + tail;
    if (!s.ext.empty()) out += "." + s.ext;
    return out;
}

// The short form of `name` (cp1252), an entry of the Linux folder `dir`.
std::string ShortNameIn(const std::string& dir, const std::string& name) {
    if (IsShortName(name)) return name;
    std::vector<std::string> longNames;
    std::set<std::string> taken;  // short names in upper case
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string entry = Utf8ToCp1252(e->d_name);
            if (entry == "." || entry == "..") continue;
            if (IsShortName(entry)) {
                std::string upper = entry;
                for (char& c : upper) c = char(std::toupper(uint8_t(c)));
                taken.insert(upper);
            } else
                longNames.push_back(entry);
        }
        closedir(d);
    }
    const Stem stem = StemOf(name);
    std::sort(longNames.begin(), longNames.end());
    unsigned n = 0;
    for (const std::string& other : longNames) {
        if (!(StemOf(other) == stem)) continue;
        do ++n;
        while (taken.count(Numbered(stem, n)));
        if (other == name) break;
    }
    return Numbered(stem, std::max(n, 1u));
}

}  // namespace

bool FindByShortName(const std::string& dir, std::string_view name, std::string& stored) {
    if (name.find('~') == std::string_view::npos) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::vector<std::string> entries;
    while (const dirent* e = readdir(d)) entries.emplace_back(e->d_name);
    closedir(d);
    for (const std::string& entry : entries) {
        const std::string text = Utf8ToCp1252(entry);
        if (IsShortName(text) || !EqualNoCase(ShortNameIn(dir, text), name)) continue;
        stored = entry;
        return true;
    }
    return false;
}

}  // namespace plat

extern "C" DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath,
                                          DWORD cchBuffer) {
    std::string host, spelling;
    if (!lpszLongPath) return plat::Fail(ERROR_INVALID_PARAMETER, DWORD(0));
    if (const DWORD err = plat::ResolvePath(lpszLongPath, host, spelling))
        return plat::Fail(err, DWORD(0));
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return plat::Fail(ERROR_FILE_NOT_FOUND, DWORD(0));
    // Walk the names after "X:\" with the Linux folder each lies in.
    std::string hostDir;
    if (plat::ToHostPath(spelling.substr(0, 3), hostDir) != ERROR_SUCCESS)
        return plat::Fail(ERROR_PATH_NOT_FOUND, DWORD(0));
    std::string out = spelling.substr(0, 3);
    size_t at = 3;
    while (at < spelling.size()) {
        size_t end = spelling.find('\\', at);
        if (end == std::string::npos) end = spelling.size();
        const std::string name = spelling.substr(at, end - at);
        if (!name.empty()) {
            out += plat::ShortNameIn(hostDir, name);
            if (end < spelling.size()) out += '\\';
            hostDir += (hostDir.back() == '/' ? "" : "/") + plat::Cp1252ToUtf8(name);
        }
        at = end + 1;
    }
    const std::string_view given(lpszLongPath);
    if (!given.empty() && (given.back() == '\\' || given.back() == '/') && out.back() != '\\')
        out += '\\';
    if (!lpszShortPath || cchBuffer <= out.size()) return DWORD(out.size() + 1);
    std::memcpy(lpszShortPath, out.c_str(), out.size() + 1);
    return DWORD(out.size());
}
