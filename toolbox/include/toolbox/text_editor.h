// The styled-text editor, least form: an editor record holding whether it
// is active and whether, inactive, it shows its selection outlined. Text,
// styles and drawing come later; a deactivated editor keeps its text.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/grafport.h"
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

// Start-up: the program's first call of the editor. currentPort is the
// address of the variable in which the program keeps its current port: the
// editor and the measurement calls draw into whatever port it names at each
// call. The colour flag's low byte says whether run colours are set as RGB
// (nonzero) or reduced to the classic constants. The resource module is
// kept: the 3-D painter's recoloured bitmaps are loaded from it. The metric
// cache is allocated. The window owns the editor's clipboard calls; the
// pattern list is not used yet.
QXTOOLS_API void ML_QTEInit(GrafPtr* currentPort, HWND window, HINSTANCE resourceModule,
                            int32_t colourFlag, int32_t patternList);

// A "styl" style scrap (the machine's order) taken without the clipboard's
// "xSTY": every face word loses its extended flags (its low byte) and sizes
// of 0 or below become 12. Elements past the handle are not touched.
QXTOOLS_API void QTEClearXStyle(Handle styleScrap);
