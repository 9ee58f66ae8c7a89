// The binding to the outside PostScript font manager: QXATM32.DLL under
// Windows 95, QXCOMM32.DLL under Win32s, nothing on Windows NT. Bound once
// per process; the library stays loaded.
#include "ui/font_manager.h"

#include <string>

#include "core/library_state.h"
#include "toolbox/font_table.h"
#include "win/modules.h"
#include "win/start_up.h"

namespace {

using AvailableProc = int(WINAPI*)(const char*, int, int, int, int);
using PlainProc = int(WINAPI*)();

// Loads the font manager's library for the running Windows and forwards four calls to it through
// function pointers kept in one shared record. BindFontManager fills the record and
// UnbindFontManager empties it; until it is bound, or where an entry point is missing, the
// exported functions answer 0. A caller therefore cannot tell an absent manager from one that
// answers 0.
struct FontManager {
    HMODULE library = nullptr;
    AvailableProc fontAvailable = nullptr;
    PlainProc properlyLoaded = nullptr;
    PlainProc forceExactWidth = nullptr;
    PlainProc clearAllForce = nullptr;
};

FontManager gManager;

// "SYSTEM\" below the program's folder, as the file system spells it; just
// "SYSTEM\" when the program file cannot be found.
std::string SystemFolderOfProgram() {
    char path[MAX_PATH];
    // A result equal to the buffer's size means the path was cut, so it counts as not found.
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder;
    if (n > 0 && n < sizeof path) {
        const std::string program(path, n);
        size_t cut = program.find_last_of('\\');
        // The backslash stays: "C:\APP\X.EXE" gives "C:\APP\", and the result is "C:\APP\SYSTEM\".
        if (cut != program.npos) folder = program.substr(0, cut + 1);
    }
    return folder + "SYSTEM\\";
}

bool Exists(const char* name) {
    OFSTRUCT of;
    return OpenFile(name, &of, OF_EXIST) != HFILE_ERROR;
}

HMODULE LoadManager(const char* file) {
    const std::string inSystem = std::string("SYSTEM\\") + file;
    HMODULE h = nullptr;
    if (Exists(inSystem.c_str())) h = LoadLibraryA((SystemFolderOfProgram() + file).c_str());
    // The bare name is tried when the SYSTEM copy is absent and also when it is there but fails to
    // load.
    if (!h && Exists(file)) h = LoadLibraryA(file);
    return h;
}

template <typename Proc>
Proc Bind(const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(gManager.library, name)));
}

}  // namespace

namespace fonts {

void BindFontManager() {
    // Only a successful load is remembered; after a failure the next call tries again.
    if (gManager.library) return;
    const qxtools::LibraryState& s = qxtools::Library();
    if (s.windows95)
        gManager.library = LoadManager("QXATM32.DLL");
    else if (s.win32s)
        gManager.library = LoadManager("QXCOMM32.DLL");
    if (!gManager.library) return;
    // The suffix is the stdcall count of argument bytes: five arguments of 4 bytes make @20, so
    // AvailableProc must keep five.
    gManager.fontAvailable = Bind<AvailableProc>("_QX32_ATMFontAvailable@20");
    gManager.properlyLoaded = Bind<PlainProc>("_QX32_ATMProperlyLoaded@0");
    gManager.forceExactWidth = Bind<PlainProc>("_QX32_ATMForceExactWidth@0");
    gManager.clearAllForce = Bind<PlainProc>("_QX32_ATMClearAllForce@0");
}

void UnbindFontManager() {
    if (gManager.library) FreeLibrary(gManager.library);
    // The pointers lead into the freed library, so they are cleared together with its handle.
    gManager = FontManager{};
}

}  // namespace fonts

QXTOOLS_API int32_t ATMFontAvailable(const char* face) {
    return gManager.fontAvailable ? gManager.fontAvailable(face, 400, 0, 0, 0) : 0;
}

QXTOOLS_API int32_t ATMProperlyLoaded(void) {
    return gManager.properlyLoaded ? gManager.properlyLoaded() : 0;
}

QXTOOLS_API int32_t ATMForceExactWidth(void) {
    return gManager.forceExactWidth ? gManager.forceExactWidth() : 0;
}

QXTOOLS_API int32_t ATMClearAllForce(void) {
    return gManager.clearAllForce ? gManager.clearAllForce() : 0;
}
