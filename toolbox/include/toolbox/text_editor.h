// The styled-text editor, least form: an editor record holding whether it
// is active and whether, inactive, it shows its selection outlined. Text,
// styles and drawing come later; a deactivated editor keeps its text.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/types.h"
#include "win/types.h"

struct QTERecord {
    Boolean active = 1;
    Boolean outlined = 0;  // inactive, selection drawn as an outline
};
using QTEHandle = QTERecord*;

// Makes an inactive editor active (the outline goes); an active one is
// left as it is.
QXTOOLS_API void QTEActivate(QTEHandle editor);
// outline: bit 0 set keeps the selection shown as an outline. Acts when the
// editor is active, or when it is outlined and outline is 0 (the outline
// goes); otherwise nothing.
QXTOOLS_API void QTEDeactivate(int16_t outline, QTEHandle editor);

// Start-up: the program's first call of the editor. The resource module is
// kept: the 3-D painter's recoloured bitmaps are loaded from it. The other
// values are the editor's own settings (not used yet).
QXTOOLS_API void ML_QTEInit(int32_t first, HWND window, HINSTANCE resourceModule, int32_t second,
                            int32_t third);
// Empties the text measurement cache, so widths are measured again with a
// new font table (InitFonts calls it).
QXTOOLS_API void InitMetricCache(void);
