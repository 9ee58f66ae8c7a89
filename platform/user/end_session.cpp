// The end of the session: the query to every top-level window, then the
// outcome.
#include <vector>

#include "plat/session.h"
#include "user/window_table.h"
#include "win/other_processes.h"

namespace plat {

bool EndSession() {
    using namespace user;
    std::vector<HWND> frontToBack;
    {
        Lock lock(TheTable().mu);
        for (const Window* w : Desktop()->children)
            if (!w->dead) frontToBack.push_back(w->handle);
    }
    std::vector<HWND> asked;
    bool agreed = true;
    for (HWND h : frontToBack) {
        if (!IsWindow(h)) continue;  // a window before it destroyed it
        asked.push_back(h);
        if (!Send(h, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF))) {
            agreed = false;
            break;
        }
    }
    for (HWND h : asked)
        Send(h, WM_ENDSESSION, agreed ? TRUE : FALSE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
    return agreed;
}

}  // namespace plat
