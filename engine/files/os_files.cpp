// Files by name: create, delete, rename, existence and size.
#include <cstring>
#include <string>

#include "engine/file_layer.h"
#include "files/journal_file.h"
#include "files/os_paths.h"
#include "files/os_services.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/string_compare.h"

namespace engine {
namespace {

// The name a file passes through while it is renamed.
const uint8_t kRenameTemp[] = {8, '-', '_', 'X', '-', '_', 'Q', '3', '-'};

bool Move(const std::string& from, const std::string& to) {
    return MoveFileA(from.c_str(), to.c_str()) != FALSE;
}

}  // namespace
}  // namespace engine

QX_EXPORT int16_t WINAPI OSCreate(const FileSpec* spec, int16_t kind) {
    const std::string path = engine::FullPath(spec);
    const DWORD attributes =
        (kind == 2 || kind == 4) ? FILE_ATTRIBUTE_TEMPORARY : FILE_ATTRIBUTE_NORMAL;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(h);
    return 0;
}

// A journal left beside the file goes with it: played back over a file put
// under the name later, it would overwrite that file's blocks.
QX_EXPORT int16_t WINAPI OSDelete(const FileSpec* spec) {
    using namespace engine;
    const std::string path = FullPath(spec);
    if (!DeleteFileA(path.c_str())) {
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return -54;
    }
    if (JournalNameFits(spec) && FileExists(JournalPath(spec)) && DeleteJournal(spec) != 0)
        return -54;
    return 0;
}

QX_EXPORT uint8_t WINAPI OSExists(const FileSpec* spec) {
    return engine::FileExists(engine::FullPath(spec)) ? 1 : 0;
}

QX_EXPORT int16_t WINAPI OSGetFileSize(const FileSpec* spec, uint32_t* size) {
    const std::string path = engine::FullPath(spec);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 14;
    FindClose(find);
    if (found.nFileSizeHigh != 0) return 220;
    *size = found.nFileSizeLow;
    return 0;
}

// Through a temporary name, so that the new name's short form and times are
// not inherited from the old one: move to the temporary name, hold the old
// name with an empty placeholder, move to the new name, remove the
// placeholder; a failed move goes back to the old name. A rename that only
// changes case takes no placeholder, which would stand on the new name.
// A rollback journal never stays behind or meets the file under its new
// name: see JournalsBeforeRename.
QX_EXPORT int16_t WINAPI OSRename(const FileSpec* spec, const uint8_t* newName) {
    using namespace engine;
    const std::string oldPath = FullPath(spec);
    const std::string newPath = FullPathWithName(spec, newName);
    if (const int16_t refused = JournalsBeforeRename(spec, newPath)) return refused;
    FileSpec temp;
    std::memcpy(&temp, spec, sizeof temp);
    SetFileSpecName(&temp, kRenameTemp);
    const std::string tempPath = FullPath(&temp);

    if (!Move(oldPath, tempPath)) return Move(oldPath, newPath) ? 0 : 14;
    bool placeholder = false;
    if (lstrcmpiA(oldPath.c_str(), newPath.c_str()) != 0) {
        // Exclusively: a file this code did not make is never emptied.
        HANDLE h = CreateFileA(oldPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            placeholder = true;
        }
    }
    const int16_t result = Move(tempPath, newPath) ? 0 : 14;
    if (placeholder && FileExists(oldPath)) DeleteFileA(oldPath.c_str());
    if (result != 0) Move(tempPath, oldPath);
    // The rename, and the journals it deleted, survive a power cut.
    FlushFolderOf(newPath);
    return result;
}
