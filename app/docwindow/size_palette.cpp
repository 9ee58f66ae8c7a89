// The Size palette, least form.
#include "app/docwindow/size_palette.h"

void ShowSizePalette(bool) {}
