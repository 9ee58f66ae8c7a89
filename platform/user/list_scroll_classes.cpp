// The classes of the scroll bar, list box and combo box controls, there for
// every program from the layer's start (as the system's own classes are).
#include "user/list_box.h"
#include "user/scroll_bars.h"
#include "win/user.h"

namespace plat::user {
namespace {

struct ControlClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    int extra;
};

const bool registered = [] {
    const ControlClass classes[] = {
        {"ScrollBar", ScrollBarProc, CS_DBLCLKS, 0},
        {"ListBox", ListBoxProc, CS_DBLCLKS, kListBoxExtra},
    };
    for (const ControlClass& c : classes) {
        WNDCLASSA wc{};
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.extra;
        wc.lpszClassName = c.name;
        RegisterClassA(&wc);
    }
    return true;
}();

}  // namespace
}  // namespace plat::user
