// GetSystemMetrics: the metrics answered so far.
#include "user/input_state.h"
#include "win/input.h"

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_SWAPBUTTON:
            return plat::MouseButtonsSwapped() ? 1 : 0;
        default:
            return 0;
    }
}
