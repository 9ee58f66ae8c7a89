// FindFirstFileA / FindNextFileA / FindClose.
//
// The folder is listed once, when the search starts: the matching entries are
// kept on the find handle, sorted by name without regard to case, and handed
// out one by one. Names that cp1252 cannot spell are left out, as are names
// too long for cFileName: the program could not use them.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/errno_map.h"
#include "kernel/file_info.h"
#include "kernel/handles.h"
#include "kernel/paths.h"
#include "kernel/pending_stamps.h"
#include "kernel/wildcard.h"
#include "text/case_fold.h"
#include "text/cp1252.h"
#include "win/files.h"

namespace plat {
namespace {

// Runs a file search over a snapshot of one folder. FindFirst splits the path into folder and
// pattern, resolves the folder, lets List fill a FindObject with the matches, copies out the first
// and returns a handle. FindNextFileA hands out the rest in order, and FindClose releases the
// handle. Names and details are those read at the start, so later changes in the folder do not
// show. A search without matches fails and makes no handle.
class FindObject final : public KernelObject {
  public:
    bool ClosedByCloseHandle() const override { return false; }

    // Held by FindNextFileA while it reads and advances next, so that two threads sharing a handle
    // do not get the same entry.
    std::mutex mu;
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry to hand out next; equal to entries.size() once all are used up.
    size_t next = 0;
};

bool IsFindObject(const KernelObject& o) {
    return dynamic_cast<const FindObject*>(&o) != nullptr;
}

// "C:\A\*.TXT" -> folder "C:\A\", pattern "*.TXT"; "C:*.TXT" -> "C:", "*.TXT";
// "*.TXT" -> the current directory.
void SplitPattern(std::string_view path, std::string& folder, std::string& pattern) {
    size_t cut = path.find_last_of("\\/");
    // The colon counts only when there is no slash. The cut is then at index 1, and the folder
    // keeps the colon.
    if (cut == std::string_view::npos)
        cut = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
    if (cut == std::string_view::npos) {
        folder = ".";
        pattern = path;
    } else {
        folder = path.substr(0, cut + 1);
        pattern = path.substr(cut + 1);
    }
}

// Each character is tested as a name of its own, so rules about a whole name are not applied to
// the pattern. An empty pattern would pass; FindFirst rejects it beforehand.
bool IsValidPattern(std::string_view pattern) {
    for (char c : pattern)
        if (c != '*' && c != '?' && !IsValidName(std::string_view(&c, 1))) return false;
    return true;
}

WIN32_FIND_DATAA Describe(const std::string& name, const struct stat& st) {
    WIN32_FIND_DATAA d{};
    d.dwFileAttributes = AttributesFromStat(st);
    d.ftLastWriteTime = FileTimeFromTimespec(WriteTimeOf(st));
    // This stat structure has no creation time, so the write time is given instead.
    d.ftCreationTime = d.ftLastWriteTime;
    d.ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
    // A folder's size stays 0 from the initialisation above.
    if (!S_ISDIR(st.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        d.nFileSizeLow = static_cast<DWORD>(size);
        d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    // Copies the terminator too. The name must be shorter than MAX_PATH to fit, which List makes
    // sure of.
    std::memcpy(d.cFileName, name.c_str(), name.size() + 1);
    return d;
}

// Every entry of `dir` matching the pattern. "." and ".." are entries of
// every folder but a drive's root, as on Windows.
DWORD List(const std::string& dir, std::string_view pattern, bool driveRoot,
           std::vector<WIN32_FIND_DATAA>& out) {
    DIR* d = opendir(dir.c_str());
    // ENOENT here means the folder itself is missing, so it does not take the table's
    // ERROR_FILE_NOT_FOUND.
    if (!d)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        std::string_view raw = e->d_name;
        if (driveRoot && (raw == "." || raw == "..")) continue;
        std::string name = Utf8ToCp1252(raw);
        // A name that does not convert back to the same bytes would lead to no file, or to another
        // one.
        if (Cp1252ToUtf8(name) != raw || name.size() >= MAX_PATH) continue;
        if (MatchesWildcard(pattern, name)) names.push_back(std::move(name));
    }
    closedir(d);
    // Linux can hold "A.txt" and "a.txt" side by side. Names equal but for case are ordered by
    // their bytes, so the result does not depend on the order readdir gives.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return LessNoCase(a, b) || (!LessNoCase(b, a) && a < b);
    });
    for (const auto& name : names) {
        std::string host = dir + (dir.back() == '/' ? "" : "/") + Cp1252ToUtf8(name);
        struct stat st;
        // stat follows links and fails on a dangling one, which lstat then describes as the link
        // itself. An entry is skipped only when both fail.
        if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) continue;  // gone
        out.push_back(Describe(name, st));
    }
    return ERROR_SUCCESS;
}

HANDLE FindFirst(const char* path, WIN32_FIND_DATAA* data) {
    if (!path || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::string folder, pattern;
    SplitPattern(path, folder, pattern);
    // A path ending in a slash, such as "C:\A\", leaves no pattern.
    if (pattern.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    if (!IsValidPattern(pattern)) return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
    std::string host, spelling;
    if (DWORD err = ResolvePath(folder, host, spelling); err != ERROR_SUCCESS)
        return Fail(err, INVALID_HANDLE_VALUE);
    auto find = std::make_shared<FindObject>();
    // A resolved spelling of three characters is a drive's root, such as "C:\", where List leaves
    // out "." and "..".
    if (DWORD err = List(host, pattern, spelling.size() == 3, find->entries); err != ERROR_SUCCESS)
        return Fail(err, INVALID_HANDLE_VALUE);
    if (find->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    *data = find->entries[0];
    find->next = 1;
    return NewHandle(std::move(find));
}

}  // namespace
}  // namespace plat

extern "C" {

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    return plat::FindFirst(lpFileName, lpFindFileData);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    auto find = plat::FindHandleOf<plat::FindObject>(hFindFile);
    if (!find) return plat::Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!lpFindFileData) return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard lock(find->mu);
    // The index stays at the end, so further calls keep giving ERROR_NO_MORE_FILES.
    if (find->next >= find->entries.size()) return plat::Fail(ERROR_NO_MORE_FILES, FALSE);
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    DWORD err = plat::ReleaseHandle(hFindFile, plat::IsFindObject);
    return err == ERROR_SUCCESS ? TRUE : plat::Fail(err, FALSE);
}

}  // extern "C"
