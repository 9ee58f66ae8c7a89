// The Size palette shown or hidden with the window's mode.
#include "app/docwindow/size_palette.h"

#include "app/docwindow/current_document.h"
#include "app/layout/size_palette_values.h"

void ShowSizePalette(bool show) {
    const bool opening = show && !SizePaletteOpen();
    SetSizePaletteOpen(show);
    // Opened, it shows the front window's selection at once.
    if (opening) ShowSelectionInSizePalette(CurrentDocument(), false);
}
