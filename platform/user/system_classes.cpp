// The control classes and the dialog class every program finds.
#include <mutex>

#include "user/dialog_state.h"
#include "win/icons.h"
#include "win/system_colours.h"

namespace plat::user {

namespace {
struct SystemClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    int extra;
    LPCSTR cursor;
};
}  // namespace

void RegisterSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        const SystemClass classes[] = {
            {"Button", ButtonProc, CS_DBLCLKS, 0, IDC_ARROW},
            {"Static", StaticProc, 0, 0, IDC_ARROW},
            {"Edit", EditProc, CS_DBLCLKS, 0, IDC_IBEAM},
            {"#32770", DefDlgProcA, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, IDC_ARROW},
        };
        for (const SystemClass& c : classes) {
            WNDCLASSA wc{};
            wc.style = c.style | CS_GLOBALCLASS;
            wc.lpfnWndProc = c.proc;
            wc.cbWndExtra = c.extra;
            wc.hCursor = LoadCursorA(nullptr, c.cursor);
            wc.hbrBackground =
                c.proc == DefDlgProcA ? reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1) : nullptr;
            wc.lpszClassName = c.name;
            RegisterClassA(&wc);
        }
    });
}

}  // namespace plat::user
