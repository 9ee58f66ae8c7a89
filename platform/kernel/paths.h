// The Windows file namespace over Linux folders (internal to the platform layer).
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace plat {

// Windows path (cp1252; absolute, drive-relative or relative to the current
// directory; '\' or '/') to a Linux path (UTF-8). Each existing component is
// found whatever its case and takes the spelling stored on disk; the last
// component need not exist. Returns ERROR_SUCCESS, ERROR_PATH_NOT_FOUND (a
// folder on the way is missing), ERROR_INVALID_NAME or ERROR_INVALID_DRIVE.
DWORD ToHostPath(std::string_view winPath, std::string& hostPath);

// The same, also giving back the Windows spelling as found on disk (the full
// Windows path with each existing component's stored spelling).
DWORD ResolvePath(std::string_view winPath, std::string& hostPath, std::string& winSpelling);

// Linux path (UTF-8, absolute) to the Windows path that maps to it: the
// longest mapped drive folder that contains it, else Z:.
std::string ToWindowsPath(std::string_view hostPath);

// The folder of the running executable, as a Linux path.
std::string ProgramFolderHost();

}  // namespace plat
