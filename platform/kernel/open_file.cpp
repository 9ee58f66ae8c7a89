// OpenFile, in the one form still asked of it: OF_EXIST, the test whether a
// file can be found along the documented search order.
#include "win/open_file.h"

#include <cstring>
#include <string>

#include "win/errors.h"
#include "win/files.h"
#include "win/modules.h"

namespace {

// A name with a drive or a folder is tried as it stands; a bare name is
// searched for.
bool HasFolder(const char* name) {
    return std::strpbrk(name, "\\/:") != nullptr;
}

std::string Folder(UINT (*get)(LPSTR, UINT)) {
    char buf[MAX_PATH];
    UINT n = get(buf, sizeof buf);
    return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string ProgramFolder() {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return {};
    std::string path(buf, n);
    size_t cut = path.find_last_of('\\');
    return cut == path.npos ? std::string() : path.substr(0, cut);
}

std::string CurrentFolder() {
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

bool IsFile(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The first existing file among the candidates: the name itself when it has a
// folder, else the program's folder, the current folder, the system folder
// and the Windows folder (the layer has no PATH to search after them).
std::string Locate(const char* name) {
    if (HasFolder(name)) return IsFile(name) ? std::string(name) : std::string();
    const std::string folders[] = {ProgramFolder(), CurrentFolder(), Folder(GetSystemDirectoryA),
                                   Folder(GetWindowsDirectoryA)};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::string path = folder.back() == '\\' ? folder + name : folder + "\\" + name;
        if (IsFile(path)) return path;
    }
    return {};
}

}  // namespace

extern "C" HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle) {
    if (!lpFileName || !lpReOpenBuff) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    std::memset(lpReOpenBuff, 0, sizeof *lpReOpenBuff);
    lpReOpenBuff->cBytes = sizeof *lpReOpenBuff;
    lpReOpenBuff->fFixedDisk = 1;
    if (uStyle != OF_EXIST) {
        lpReOpenBuff->nErrCode = ERROR_NOT_SUPPORTED;
        SetLastError(ERROR_NOT_SUPPORTED);
        return HFILE_ERROR;
    }
    std::string found = Locate(lpFileName);
    if (found.empty() || found.size() >= sizeof lpReOpenBuff->szPathName) {
        lpReOpenBuff->nErrCode = ERROR_FILE_NOT_FOUND;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return HFILE_ERROR;
    }
    std::memcpy(lpReOpenBuff->szPathName, found.c_str(), found.size() + 1);
    return 1;  // the file was opened and closed again: only "not an error" counts
}
