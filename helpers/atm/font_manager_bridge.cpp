// The font-manager entries of QXATM32.DLL (Windows 95) and QXCOMM32.DLL
// (Win32s), which both forward to the same outside PostScript font manager.
// None is present, so each answers 0: "not running", "no such face", nothing
// forced; the font table then keeps the screen's and the printer's faces.
#include "win/types.h"

QX_EXPORT int WINAPI QX32_ATMProperlyLoaded() {
    return 0;
}

QX_EXPORT int WINAPI QX32_ATMFontAvailable(const char*, int, int, int, int) {
    return 0;
}

QX_EXPORT int WINAPI QX32_ATMForceExactWidth() {
    return 0;
}

QX_EXPORT int WINAPI QX32_ATMClearAllForce() {
    return 0;
}
