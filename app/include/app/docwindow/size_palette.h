// The Size palette of Layout mode, least form: the menu state shows or
// hides it with the window's mode; no palette is made yet.
//
// Thread: the program's main thread only.
#pragma once

void ShowSizePalette(bool show);
