// The Windows file namespace over Linux folders (internal to the platform layer).
#pragma once

#include <string>
#include <string_view>

#include "win/errors.h"
#include "win/types.h"

namespace plat {

// Windows path (cp1252; absolute, drive-relative or relative to the current
// directory; '\' or '/') to a Linux path (UTF-8). Each existing component is
// found whatever its case and takes the spelling stored on disk; the last
// component need not exist. Returns ERROR_SUCCESS, ERROR_PATH_NOT_FOUND (a
// folder on the way is missing, or the path is empty), ERROR_INVALID_NAME,
// ERROR_INVALID_DRIVE or ERROR_BAD_NETPATH (a "\\server\share" path).
DWORD ToHostPath(std::string_view winPath, std::string& hostPath);

// The same, also giving back the Windows spelling as found on disk (the full
// Windows path with each existing component's stored spelling).
DWORD ResolvePath(std::string_view winPath, std::string& hostPath, std::string& winSpelling);

// Linux path (UTF-8, absolute) to the Windows path that maps to it: the
// longest mapped drive folder that contains it, else Z:.
std::string ToWindowsPath(std::string_view hostPath);

// The folder of the running executable, as a Linux path.
std::string ProgramFolderHost();

// The absolute Windows path a name stands for, by its text alone: the current
// directory and "." and ".." applied, separators made '\', trailing dots and
// blanks of each name dropped, the drive letter upper case; nothing is looked
// up on disk. A path ending in a separator keeps one. Errors as ToHostPath.
DWORD FullWindowsPath(std::string_view winPath, std::string& full);

// Whether a cp1252 file name (one component) is allowed: no control
// characters and none of <>:"|?*.
bool IsValidName(std::string_view name);

// The process's current directory as a Windows path ("C:\" or "C:\A\B").
// It starts as the program folder.
std::string CurrentDirectory();

// Makes an existing folder the current directory, spelled as stored.
// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_DIRECTORY (not a folder) or an
// error of ToHostPath.
DWORD ChangeCurrentDirectory(std::string_view winPath);

// Back to the program folder (a fresh process).
void ResetCurrentDirectory();

// ToHostPath for a name passed to a Win32 call: a null name is
// ERROR_INVALID_PARAMETER.
inline DWORD HostOf(const char* winPath, std::string& hostPath) {
    return winPath ? ToHostPath(winPath, hostPath) : ERROR_INVALID_PARAMETER;
}

}  // namespace plat
