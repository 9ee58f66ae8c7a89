// The search order for files named without a folder, and SearchPathA and
// OpenFile, which follow it.
#include "kernel/search_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/module_names.h"
#include "kernel/paths.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/start_up.h"

namespace plat {
namespace {

// Finds an existing regular file from a bare or partial name and reports its Windows path as
// spelled on disk. SearchPathA turns the name into a list of candidate paths, from the caller's
// own folder list or from SearchFolders, and the first one ExistingFile accepts wins, so folder
// order decides between files of the same name. OpenFile serves only the existence test and gets
// its answer from SearchPathA.
std::string FolderOf(UINT (*get)(LPSTR, UINT)) {
    char buf[MAX_PATH];
    UINT n = get(buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::vector<std::string> Split(std::string_view list, char separator) {
    std::vector<std::string> parts;
    while (!list.empty()) {
        // Empty parts are dropped, so "a;;b" gives "a" and "b", and callers may read a part's
        // first character.
        size_t end = list.find(separator);
        std::string_view part = list.substr(0, end);
        if (!part.empty()) parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return parts;
}

bool HasExtension(std::string_view name) {
    // Only the text after the last separator counts: "C:\v1.0\tool" has no extension, though its
    // folder has a dot.
    size_t slash = name.find_last_of("\\/:");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return file.find('.') != std::string_view::npos;
}

// The full Windows spelling of an existing file the path names, or "".
std::string ExistingFile(const std::string& path) {
    std::string host, spelling;
    struct stat st;
    if (ResolvePath(path, host, spelling) != ERROR_SUCCESS || stat(host.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return {};
    return spelling;
}

}  // namespace

std::vector<std::string> SearchFolders(bool withPath) {
    std::vector<std::string> folders{ToWindowsPath(ProgramFolderHost()), CurrentDirectory()};
    for (auto get : {GetSystemDirectoryA, GetWindowsDirectoryA})
        if (auto folder = FolderOf(get); !folder.empty()) folders.push_back(folder);
    // $PATH holds Linux folders, hence the colon; entries not starting with '/' are skipped.
    if (withPath)
        if (const char* path = std::getenv("PATH"))
            for (const std::string& dir : Split(path, ':'))
                if (dir[0] == '/') folders.push_back(ToWindowsPath(dir));
    return folders;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    return folder + "\\" + name;
}

}  // namespace plat

extern "C" {

DWORD WINAPI SearchPathA(LPCSTR lpPath, LPCSTR lpFileName, LPCSTR lpExtension, DWORD nBufferLength,
                         LPSTR lpBuffer, LPSTR* lpFilePart) {
    using namespace plat;
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = lpFileName;
    // The extension is appended as given, so it must bring its own dot: "tool" with ".exe" becomes
    // "tool.exe", while "tool.dll" stays.
    if (lpExtension && *lpExtension && !HasExtension(name)) name += lpExtension;
    std::vector<std::string> tries;
    if (HasFolder(name))
        tries.push_back(name);
    else
        for (const std::string& folder : lpPath ? Split(lpPath, ';') : SearchFolders(true))
            tries.push_back(InFolder(folder, name));
    std::string found;
    for (const std::string& path : tries)
        if (!(found = ExistingFile(path)).empty()) break;
    if (found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const auto length = static_cast<DWORD>(found.size());
    // A result too long for the buffer returns the size needed, terminator included. For a path of
    // 10 characters, a buffer of 10 returns 11 and writes nothing; a buffer of 11 is filled and
    // returns 10.
    if (!lpBuffer || nBufferLength <= length) return length + 1;
    std::memcpy(lpBuffer, found.c_str(), found.size() + 1);
    if (lpFilePart) *lpFilePart = lpBuffer + found.find_last_of('\\') + 1;
    return length;
}

HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle) {
    if (!lpReOpenBuff || uStyle != OF_EXIST) {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (lpReOpenBuff) lpReOpenBuff->nErrCode = ERROR_INVALID_PARAMETER;
        return HFILE_ERROR;
    }
    *lpReOpenBuff = OFSTRUCT{};
    lpReOpenBuff->cBytes = sizeof(OFSTRUCT);
    lpReOpenBuff->fFixedDisk = 1;
    char full[MAX_PATH];
    // No extension is passed, so the name is searched exactly as given.
    DWORD n = SearchPathA(nullptr, lpFileName, nullptr, sizeof full, full, nullptr);
    // A path that does not fit comes back as a size without an error being set, so this case
    // supplies its own code.
    if (n == 0 || n >= sizeof full) {
        const DWORD error = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
        lpReOpenBuff->nErrCode = static_cast<WORD>(error);
        SetLastError(error);
        return HFILE_ERROR;
    }
    // The structure holds at most OFS_MAXPATHNAME - 1 characters of the
    // path (it was zeroed, so the text stays terminated).
    std::memcpy(lpReOpenBuff->szPathName, full, std::min<size_t>(n, OFS_MAXPATHNAME - 1));
    return 1;
}

}  // extern "C"
