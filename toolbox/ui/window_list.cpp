// The window list of an MDI client: the front window, the walks along the
// children's sibling chain, finding a window under a point, and the record
// bound to a window.
#include "graphics/port_library.h"
#include "toolbox/port_coords.h"
#include "toolbox/window_records.h"
#include "ui/window_internal.h"
#include "win/mdi.h"
#include "win/windows.h"

namespace {

// A window the walks count: not owned, with a record.
WindowPtr Listed(HWND w) {
    if (!w || GetWindow(w, GW_OWNER)) return nullptr;
    return GetWindowPtr(w);
}

// From the client's active child along the next siblings until the start
// comes round again or the chain ends. allWindows 0: the first visible
// window that is not minimised; 1: the first window met, except that a
// minimised one ends the walk with null unless acceptMinimised is set.
WindowPtr WindowListWalk(HWND client, bool allWindows, bool acceptMinimised) {
    if (!client) return nullptr;
    HWND start = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    for (HWND w = start; w;) {
        if (WindowPtr record = Listed(w)) {
            const bool minimised = IsIconic(w) != FALSE;
            if (allWindows) {
                if (minimised && !acceptMinimised) return nullptr;
                return record;
            }
            if (!minimised && record->visible) return record;
        }
        w = GetWindow(w, GW_HWNDNEXT);
        if (w == start) break;
    }
    return nullptr;
}

}  // namespace

QXTOOLS_API WindowPtr ML_FrontWindow(HWND mdiClient) {
    return WindowListWalk(mdiClient, false, false);
}

QXTOOLS_API WindowPtr ML_FrontWindowFocus(HWND mdiClient, Boolean acceptMinimised) {
    return WindowListWalk(mdiClient, true, acceptMinimised != 0);
}

QXTOOLS_API WindowPtr ML_LMGetWindowList(HWND mdiClient) {
    return WindowListWalk(mdiClient, true, true);
}

QXTOOLS_API WindowPtr GetNextWindowPtr(WindowPtr window) {
    for (HWND w = GetWindow(toolbox_windows::Hwnd(window), GW_HWNDNEXT); w;
         w = GetWindow(w, GW_HWNDNEXT)) {
        if (WindowPtr record = Listed(w)) return record;
    }
    return nullptr;
}

QXTOOLS_API int16_t ML_FindWindow(HWND mdiClient, Point point, WindowPtr* window) {
    POINT at{PointH(point), PointV(point)};
    HWND found = WindowFromPoint(at);
    // A point over a document window's own child (a scroll bar) finds the
    // document window.
    while (found && found != mdiClient && GetParent(found) != mdiClient) found = GetParent(found);
    *window = found && found != mdiClient ? GetWindowPtr(found) : nullptr;
    return 0;
}

QXTOOLS_API WindowPtr GetWindowPtr(HWND window) {
    if (!window) return nullptr;
    HANDLE block = GetPropA(window, MAKEINTATOM(graphics::Ports().portAtom));
    return block ? *static_cast<WindowPtr*>(block) : nullptr;
}
