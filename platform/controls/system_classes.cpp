// The classes every program finds: the controls', the dialog class and the
// MDI client, as the window manager registers them.
#include "controls/dialog_state.h"
#include "controls/list_box.h"
#include "controls/mdi_client.h"
#include "plat/window_services.h"
#include "win/icons.h"
#include "win/system_colours.h"

namespace plat {

std::span<const SystemClass> SystemClasses() {
    using namespace controls;
    static const SystemClass kClasses[] = {
        {"Button", ButtonProc, CS_DBLCLKS, 0, IDC_ARROW, 0},
        {"Static", StaticProc, 0, 0, IDC_ARROW, 0},
        {"Edit", EditProc, CS_DBLCLKS, 0, IDC_IBEAM, 0},
        {"ScrollBar", ScrollBarProc, CS_DBLCLKS, 0, IDC_ARROW, 0},
        {"ListBox", ListBoxProc, CS_DBLCLKS, 0, IDC_ARROW, 0},
        {"ComboBox", ComboBoxProc, CS_DBLCLKS, 0, IDC_ARROW, 0},
        {"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0, IDC_ARROW, 0},
        {"#32770", DefDlgProcA, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, IDC_ARROW,
         COLOR_3DFACE + 1},
        {"MDIClient", MdiClientProc, 0, 0, nullptr, COLOR_APPWORKSPACE + 1},
    };
    return kClasses;
}

}  // namespace plat
