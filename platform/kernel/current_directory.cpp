// The process's current directory, kept as a Windows path.
#include <sys/stat.h>

#include <mutex>
#include <optional>

#include "kernel/paths.h"
#include "win/errors.h"

namespace plat {
namespace {
// Keeps one process-wide directory under a mutex; readers get a copy of it, or the program folder
// as a Windows path while none is set, which is also the state a reset returns to.
std::mutex mu;
std::optional<std::string> current;  // unset: the program folder
}  // namespace

std::string CurrentDirectory() {
    {
        std::lock_guard lock(mu);
        if (current) return *current;
    }
    return ToWindowsPath(ProgramFolderHost());
}

DWORD ChangeCurrentDirectory(std::string_view winPath) {
    std::string host, spelling;
    DWORD err = ResolvePath(winPath, host, spelling);
    if (err != ERROR_SUCCESS) return err;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
    if (!S_ISDIR(st.st_mode)) return ERROR_DIRECTORY;
    // Reached only once the path has resolved to an existing folder, so a failed change leaves the
    // old directory in force.
    std::lock_guard lock(mu);
    current = spelling;
    return ERROR_SUCCESS;
}

void ResetCurrentDirectory() {
    std::lock_guard lock(mu);
    current.reset();
}

}  // namespace plat
