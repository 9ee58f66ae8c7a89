// Scratch files in the temporary folder, deleted when closed.
#include "files/os_spill_file.h"

#include "win/files.h"
#include "win/handles.h"

namespace engine {

HANDLE CreateSpillFile() {
    char folder[MAX_PATH], name[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH) return INVALID_HANDLE_VALUE;
    // A name of its own: GetTempFileNameA creates the file, so no other
    // caller can take it before it is opened here.
    if (GetTempFileNameA(folder, "ixr", 0, name) == 0) return INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) DeleteFileA(name);
    return h;
}

}  // namespace engine
