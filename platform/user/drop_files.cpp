// Whether a window accepts files dropped from the shell: its extended style.
#include "win/drop_files.h"

#include "win/user.h"

extern "C" {

void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    const LONG style = GetWindowLongA(hWnd, GWL_EXSTYLE);
    const LONG accepting =
        fAccept ? style | LONG(WS_EX_ACCEPTFILES) : style & ~LONG(WS_EX_ACCEPTFILES);
    if (accepting != style) SetWindowLongA(hWnd, GWL_EXSTYLE, accepting);
}

}  // extern "C"
