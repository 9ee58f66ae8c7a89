// WM_PALETTECHANGED: after a realisation changed the system palette, every
// top-level window hears of it (wParam the window whose DC realised), so
// that the others can realise theirs again.
#include "gdi/display.h"
#include "win/messages.h"
#include "win/user.h"

namespace plat::user {
namespace {

void TellPaletteChanged(HWND realiser) {
    EnumWindows(
        [](HWND window, LPARAM from) -> BOOL {
            SendMessageA(window, WM_PALETTECHANGED, WPARAM(from), 0);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(realiser));
}

[[maybe_unused]] const bool kListening =
    (gdi::SetPaletteChangedListener(&TellPaletteChanged), true);

}  // namespace
}  // namespace plat::user
