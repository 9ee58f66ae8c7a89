// The resource library's only code: the window class of the program's list
// control, registered with the library's instance so that dialog templates
// of any module in the process can name "QX3List".
#include "win/icons.h"
#include "win/modules.h"
#include "win/system_colours.h"
#include "win/user.h"

namespace {

// The instance the loader gives the library, kept for the registration.
HINSTANCE g_self = nullptr;

BOOL WINAPI ResourceLibraryEntry(HINSTANCE self, DWORD, LPVOID) {
    g_self = self;
    return TRUE;
}

}  // namespace

QX_MODULE_ENTRY(ResourceLibraryEntry)

// The class atom; 0 when the class is refused (it exists already).
QX_EXPORT WORD WINAPI RegisterListClass(WNDPROC procedure) {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = g_self;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "QX3List";
    return RegisterClassA(&wc);
}
