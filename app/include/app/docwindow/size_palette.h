// The Size palette of Layout mode: the menu state shows or hides it with
// the window's mode; opened, it shows the current window's selection
// (layout/size_palette_values.h keeps the values).
//
// Thread: the program's main thread only.
#pragma once

void ShowSizePalette(bool show);
