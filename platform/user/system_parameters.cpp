// SystemParametersInfoA: the work area, keyboard delay and speed, high
// contrast, font smoothing and the non-client metrics.
#include <cstdio>

#include "fonts/font_settings.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/errors.h"
#include "win/metrics.h"
#include "win/mul_div.h"

using namespace plat::user;

namespace {

// MS Sans Serif at 8 points on the screen.
LOGFONTA DialogFont(bool bold) {
    // The screen DC is needed only to read the vertical resolution, and is released as soon as the
    // height is known.
    HDC screen = GetDC(nullptr);
    LOGFONTA lf{};
    // A negative lfHeight asks for character height, without internal leading. At 96 dpi, 8 * 96 /
    // 72 = 10.67, which MulDiv rounds to 11, giving -11.
    lf.lfHeight = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
    return lf;
}

}  // namespace

// The table lock is held for the whole call, including the calls to GetSystemMetrics, which takes
// it again through Stored; the lock must therefore allow the same thread to enter twice. The
// unnamed last parameter has no effect.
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
            // Out-of-range values are refused, not clamped: 4 fails and leaves the old delay in
            // place.
            if (uiParam > 3) return fail();
            s.keyboardDelay = uiParam;
            return TRUE;
        case SPI_SETKEYBOARDSPEED:
            if (uiParam > 31) return fail();
            s.keyboardSpeed = uiParam;
            return TRUE;
        case SPI_GETWORKAREA:
            // The fallback rectangle is built even when a work area is set, since value_or
            // evaluates its argument first. It uses GetSystemMetrics, so overridden screen sizes
            // count.
            if (!pvParam) return fail();
            *static_cast<RECT*>(pvParam) = s.workArea.value_or(
                RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
            return TRUE;
        case SPI_SETWORKAREA:
            // A null pointer drops the stored area, so later queries follow the screen's size
            // again.
            if (pvParam)
                s.workArea = *static_cast<const RECT*>(pvParam);
            else
                s.workArea.reset();
            return TRUE;
        case SPI_GETHIGHCONTRAST: {
            auto* hc = static_cast<HIGHCONTRASTA*>(pvParam);
            // The caller must fill in cbSize beforehand; any other size is refused before anything
            // is written.
            if (!hc || hc->cbSize != sizeof(HIGHCONTRASTA)) return fail();
            hc->dwFlags = 0;
            hc->lpszDefaultScheme = nullptr;
            return TRUE;
        }
        case SPI_GETFONTSMOOTHING:
            if (!pvParam) return fail();
            *static_cast<BOOL*>(pvParam) = plat::fonts::FontSmoothing() ? TRUE : FALSE;
            return TRUE;
        case SPI_SETFONTSMOOTHING:
            plat::fonts::SetFontSmoothing(uiParam != 0);
            return TRUE;
        case SPI_GETNONCLIENTMETRICS: {
            auto* m = static_cast<NONCLIENTMETRICSA*>(pvParam);
            // As with high contrast, only the exact structure size is accepted.
            if (!m || m->cbSize != sizeof(NONCLIENTMETRICSA)) return fail();
            m->iBorderWidth = 1;
            // The sizes from here on come through GetSystemMetrics and so reflect overrides,
            // unlike the fixed border width above.
            m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
            m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
            m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
            m->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
            m->iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
            m->iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
            m->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
            m->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
            // Both captions share one bold font; the menu, status and message fonts share the
            // normal weight.
            m->lfCaptionFont = m->lfSmCaptionFont = DialogFont(true);
            m->lfMenuFont = m->lfStatusFont = m->lfMessageFont = DialogFont(false);
            return TRUE;
        }
        default:
            return fail();
    }
}
