// The toolbox library's entry routine: process attach and detach.
#include "core/library_state.h"
#include "core/settings_internal.h"
#include "toolbox/intl_text.h"
#include "toolbox/popup_menus.h"
#include "toolbox/ports.h"
#include "toolbox/system_charset.h"
#include "win/modules.h"
#include "win/version.h"

namespace qxtools {
namespace {

LibraryState library;

// GetVersion: the top bit set means not NT, the low byte is the major version.
void SetSystemFlags(LibraryState& s) {
    DWORD version = GetVersion();
    bool notNT = (version & 0x80000000u) != 0;
    unsigned major = version & 0xFF;
    s.windowsNT = !notNT;
    s.windows95 = notNT && major > 3;
    s.win32s = notNT && major <= 3;
    s.version4OrLater = major > 3;
}

BOOL AttachLibrary(HINSTANCE self) {
    LibraryState& s = library;
    // Under Win32s one copy of this data serves every process that loads the
    // library: the first one has set it up already.
    if (s.win32s) {
        s.secondProcess = true;
        return TRUE;
    }
    s.programModule = GetModuleHandleA(nullptr);
    s.libraryInstance = self;
    if (DrawingSupportStart() != noErr) {
        s = LibraryState{};
        return FALSE;
    }
    if (InitPopupMenus(self) != 0) {
        DrawingSupportStop();
        s = LibraryState{};
        return FALSE;
    }
    SetSystemFlags(s);
    s.systemCodeSet = OIUWinCharSetToCodeSet(GetDefaultSystemCharSet());
    return TRUE;
}

void DetachLibrary() {
    LibraryState& s = library;
    if (s.secondProcess) return;  // the first process still uses all of it
    DrawingSupportStop();
    ExitPopupMenus(s.libraryInstance);
    ForgetSettingsLocations();
    s = LibraryState{};
}

BOOL WINAPI ToolboxEntry(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return AttachLibrary(self);
    if (reason == DLL_PROCESS_DETACH) DetachLibrary();
    return TRUE;
}

}  // namespace

LibraryState& Library() {
    return library;
}

}  // namespace qxtools

QX_MODULE_ENTRY(qxtools::ToolboxEntry)
