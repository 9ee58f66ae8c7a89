// SystemParametersInfoA: the work area, keyboard delay and speed, high
// contrast and font smoothing.
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/metrics.h"

using namespace plat::user;

extern "C" BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT) {
    Lock lock(TheTable().mu);
    UiState& s = Ui();
    auto fail = [] {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    };
    switch (uiAction) {
        case SPI_GETKEYBOARDDELAY:
        case SPI_GETKEYBOARDSPEED:
            if (!pvParam) return fail();
            *static_cast<UINT*>(pvParam) =
                uiAction == SPI_GETKEYBOARDDELAY ? s.keyboardDelay : s.keyboardSpeed;
            return TRUE;
        case SPI_SETKEYBOARDDELAY:
            if (uiParam > 3) return fail();
            s.keyboardDelay = uiParam;
            return TRUE;
        case SPI_SETKEYBOARDSPEED:
            if (uiParam > 31) return fail();
            s.keyboardSpeed = uiParam;
            return TRUE;
        case SPI_GETWORKAREA:
            if (!pvParam) return fail();
            *static_cast<RECT*>(pvParam) = s.workArea.value_or(
                RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
            return TRUE;
        case SPI_SETWORKAREA:
            if (pvParam)
                s.workArea = *static_cast<const RECT*>(pvParam);
            else
                s.workArea.reset();
            return TRUE;
        case SPI_GETHIGHCONTRAST: {
            auto* hc = static_cast<HIGHCONTRASTA*>(pvParam);
            if (!hc || hc->cbSize != sizeof(HIGHCONTRASTA)) return fail();
            hc->dwFlags = 0;
            hc->lpszDefaultScheme = nullptr;
            return TRUE;
        }
        case SPI_GETFONTSMOOTHING:
            if (!pvParam) return fail();
            *static_cast<BOOL*>(pvParam) = FALSE;
            return TRUE;
        default:
            return fail();
    }
}
