// Windows paths <-> Linux paths.
//
// A Windows path is first made absolute by its text alone (drive, current
// directory, "." and ".."), then walked component by component from the
// drive's Linux folder: a name stored on disk in another case is found by
// listing the folder, and the walk continues with the stored spelling. Names
// are cp1252 on the Windows side and UTF-8 on disk.
#include "kernel/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <vector>

#include "kernel/drives.h"
#include "kernel/network_shares.h"
#include "kernel/short_names.h"
#include "text/case_fold.h"
#include "text/cp1252.h"
#include "win/errors.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveSpec(std::string_view p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// An absolute Windows path taken apart: drive letter (upper case) and names.
struct WinPath {
    char drive = 'C';
    std::vector<std::string> names;
    bool trailingSep = false;
};

// Windows ignores trailing dots and blanks of a name ("DATA." is "DATA").
std::string_view TrimName(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}

void AppendNames(std::string_view rest, WinPath& out) {
    size_t i = 0;
    while (i < rest.size()) {
        size_t j = i;
        while (j < rest.size() && !IsSep(rest[j])) ++j;
        std::string_view name = rest.substr(i, j - i);
        if (name == "..") {
            if (!out.names.empty()) out.names.pop_back();  // ".." at the root stays there
        } else if (name != ".") {
            name = TrimName(name);
            if (!name.empty()) out.names.emplace_back(name);
        }
        i = j + 1;
    }
    out.trailingSep = !rest.empty() && IsSep(rest.back());
}

DWORD Parse(std::string_view in, WinPath& out);

// The current directory, taken apart. It is always absolute, so parsing it
// does not recurse further.
WinPath CurrentParts() {
    WinPath cur;
    if (Parse(CurrentDirectory(), cur) != ERROR_SUCCESS) cur = WinPath{};
    cur.trailingSep = false;
    return cur;
}

DWORD Parse(std::string_view in, WinPath& out) {
    out = WinPath{};
    if (in.empty()) return ERROR_PATH_NOT_FOUND;
    std::string_view rest = in;
    size_t shareRoot = 0;
    if (in.size() >= 2 && IsSep(in[0]) && IsSep(in[1])) {
        // A connected share's root stands for its drive.
        const std::optional<char> letter = ShareDrive(in, &shareRoot);
        if (!letter) return ERROR_BAD_NETPATH;
        out.drive = *letter;
        rest = in.substr(shareRoot);
    } else if (IsDriveSpec(in)) {
        out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(in[0])));
        rest = in.substr(2);
        if (rest.empty() || !IsSep(rest[0])) {
            // "D:name": relative to the current directory when it is on D:,
            // else to D:'s root (one current directory, not one per drive).
            WinPath cur = CurrentParts();
            if (cur.drive == out.drive) out.names = std::move(cur.names);
        }
    } else {
        WinPath cur = CurrentParts();
        out.drive = cur.drive;
        if (!IsSep(rest[0])) out.names = std::move(cur.names);
    }
    AppendNames(rest, out);
    return ERROR_SUCCESS;
}

std::string Format(const WinPath& p) {
    std::string s{p.drive, ':', '\\'};
    for (size_t i = 0; i < p.names.size(); ++i) {
        if (i) s += '\\';
        s += p.names[i];
    }
    if (p.trailingSep && !p.names.empty()) s += '\\';
    return s;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// The name stored in `dir` that a cp1252 name stands for, whatever its case
// (UTF-8, in `stored`). The exact spelling wins when it exists.
bool FindStored(const std::string& dir, std::string_view name, std::string& stored) {
    std::string utf8 = Cp1252ToUtf8(name);
    struct stat st;
    if (lstat(JoinHost(dir, utf8).c_str(), &st) == 0) {
        stored = std::move(utf8);
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = readdir(d)) {
        std::string_view entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (EqualNoCase(Utf8ToCp1252(entry), name)) {
            stored = entry;
            found = true;
            break;
        }
    }
    closedir(d);
    // A long name may also be named by its short form.
    return found || FindByShortName(dir, name, stored);
}

bool IsFolder(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Normalised(std::string_view hostPath) {
    std::string s = fs::absolute(fs::path(hostPath)).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Length of `folder` when it contains `path` (equal or a parent), else 0.
size_t ContainedIn(const std::string& path, const std::string& folder) {
    if (folder == "/") return 1;
    if (path.compare(0, folder.size(), folder) != 0) return 0;
    if (path.size() != folder.size() && path[folder.size()] != '/') return 0;
    return folder.size();
}

}  // namespace

bool IsValidName(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            return false;
    return true;
}

DWORD FullWindowsPath(std::string_view winPath, std::string& full) {
    WinPath p;
    DWORD err = Parse(winPath, p);
    if (err != ERROR_SUCCESS) return err;
    full = Format(p);
    return ERROR_SUCCESS;
}

DWORD ResolvePath(std::string_view winPath, std::string& hostPath, std::string& winSpelling) {
    WinPath p;
    DWORD err = Parse(winPath, p);
    if (err != ERROR_SUCCESS) return err;
    for (const auto& name : p.names)
        if (!IsValidName(name)) return ERROR_INVALID_NAME;
    auto folder = DriveFolder(p.drive);
    if (!folder) return ERROR_INVALID_DRIVE;

    std::string host = Normalised(*folder);
    std::string spelling{p.drive, ':', '\\'};
    for (size_t i = 0; i < p.names.size(); ++i) {
        const bool last = i + 1 == p.names.size();
        std::string stored;
        if (!FindStored(host, p.names[i], stored)) {
            if (!last) return ERROR_PATH_NOT_FOUND;
            host = JoinHost(host, Cp1252ToUtf8(p.names[i]));
            spelling += p.names[i];
            break;
        }
        host = JoinHost(host, stored);
        spelling += Utf8ToCp1252(stored);
        if (!last) {
            if (!IsFolder(host)) return ERROR_PATH_NOT_FOUND;
            spelling += '\\';
        }
    }
    hostPath = std::move(host);
    winSpelling = std::move(spelling);
    return ERROR_SUCCESS;
}

DWORD ToHostPath(std::string_view winPath, std::string& hostPath) {
    std::string spelling;
    return ResolvePath(winPath, hostPath, spelling);
}

std::string ToWindowsPath(std::string_view hostPath) {
    const std::string path = Normalised(hostPath);
    char bestLetter = 'Z';
    size_t best = 0;
    for (const auto& [letter, folder] : MappedDrives()) {
        // The folder as given and with its links resolved: either spelling
        // of a path inside it counts.
        std::error_code ec;
        std::string canonical = fs::weakly_canonical(folder, ec).string();
        for (const std::string& f :
             {Normalised(folder), ec ? std::string() : Normalised(canonical)}) {
            if (f.empty()) continue;
            size_t len = ContainedIn(path, f);
            if (len > best) {
                best = len;
                bestLetter = letter;
            }
        }
    }
    std::string out{bestLetter, ':', '\\'};
    std::string_view rest = path;
    rest.remove_prefix(best);
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    std::string win = Utf8ToCp1252(rest);
    for (char& c : win)
        if (c == '/') c = '\\';
    return out + win;
}

std::string ProgramFolderHost() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "/";
    return exe.parent_path().string();
}

}  // namespace plat
