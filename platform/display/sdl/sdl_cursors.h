// The platform's cursors as SDL's: the system's by their IDC_ numbers,
// others made from their images.
#pragma once

#include <SDL.h>

#include "plat/display.h"

namespace qxsdl {

// Shows the cursor (SDL keeps the cursors it is given until FreeCursors).
void ShowDisplayCursor(const plat::DisplayCursor& cursor);
void FreeCursors();

}  // namespace qxsdl
