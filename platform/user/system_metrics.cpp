// GetSystemMetrics: the metrics answered so far.
#include "plat/ui.h"
#include "user/input_state.h"
#include "win/input.h"

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXSCREEN:
            return plat::GetScreenSettings().width;
        case SM_CYSCREEN:
            return plat::GetScreenSettings().height;
        case SM_SWAPBUTTON:
            return plat::MouseButtonsSwapped() ? 1 : 0;
        default:
            return 0;
    }
}
