// The font table's side of the font-manager binding, and the printer the font
// code enumerates (internal to QXTOOLS).
#pragma once

#include "win/gdi_objects.h"

namespace fonts {

// An information context of the current printer (the "Printer" setting of
// "4.0 Preferences", else WIN.INI [windows] "device"), for enumerating its
// fonts; null when none is set or it cannot be reached. The caller deletes it.
HDC OpenPrinterContext();

// Loads and binds the font manager's library once per process (Windows 95:
// QXATM32.DLL, Win32s: QXCOMM32.DLL, NT: none); nothing when it is bound.
void BindFontManager();
// Frees the bound library and forgets its entry points, so that the next
// InitFonts binds again (the tests take one Windows after another in one
// process; the program never calls it).
__attribute__((visibility("default"))) void UnbindFontManager();

}  // namespace fonts
