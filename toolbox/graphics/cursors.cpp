// Cursors: the given cursor where it applies at the mouse, and hiding while
// the user types, kept balanced by a library-wide counter.
#include "toolbox/ports.h"

namespace {

// 1 while ML_ObscureCursor has the cursor hidden, else 0.
int16_t gObscured = 0;

bool MouseIn(HWND window, POINT mouse) {
    RECT r{};
    if (!window || !GetWindowRect(window, &r)) return false;
    return r.left <= mouse.x && mouse.x < r.right && r.top <= mouse.y && mouse.y < r.bottom;
}

bool MousePresent() {
    return GetSystemMetrics(SM_MOUSEPRESENT) != 0;
}

// The arrow where the window still exists and holds the mouse.
int16_t ArrowInside(HWND window, POINT mouse) {
    if (!IsWindow(window) || !MouseIn(window, mouse)) return 0;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 1;
}

}  // namespace

QXTOOLS_API int16_t M_SetCursor(HCURSOR cursor, HWND window, HWND content) {
    ML_FixCursor();
    HWND active = GetActiveWindow();
    if (!active) return 0;
    HWND top = active;
    while (HWND parent = GetParent(top)) top = parent;
    POINT mouse{0, 0};
    GetCursorPos(&mouse);
    if (window == top && !IsIconic(window)) {
        if (MouseIn(content, mouse) || (window != active && MouseIn(active, mouse))) {
            SetCursor(cursor);
            return 1;
        }
        return ArrowInside(window, mouse);
    }
    // Another window, or a minimised one: the active window keeps its
    // cursor while the mouse is over it.
    if (MouseIn(active, mouse)) return 0;
    return ArrowInside(window, mouse);
}

QXTOOLS_API int16_t ML_ObscureCursor(HWND window) {
    if (gObscured != 0) return 0;
    POINT mouse{0, 0};
    GetCursorPos(&mouse);
    if (!MouseIn(window, mouse)) return 0;
    gObscured = 1;
    if (MousePresent()) ShowCursor(FALSE);
    return 1;
}

QXTOOLS_API int16_t ML_FixCursor(void) {
    if (gObscured == 0) return 0;
    --gObscured;
    if (MousePresent()) ShowCursor(TRUE);
    return 1;
}
