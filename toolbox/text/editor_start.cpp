// The editor's start-up record and its measurement cache, least form: the
// module the program hands over at start-up is kept for the bitmaps the 3-D
// painter recolours; no widths are cached yet, so emptying the cache has
// nothing to drop.
#include "text/editor_start.h"

#include "toolbox/text_editor.h"

namespace {

HINSTANCE gResourceModule = nullptr;

}  // namespace

namespace qte {

HINSTANCE ResourceModule() {
    return gResourceModule;
}

}  // namespace qte

QXTOOLS_API void ML_QTEInit(int32_t, HWND, HINSTANCE resourceModule, int32_t, int32_t) {
    gResourceModule = resourceModule;
}

QXTOOLS_API void InitMetricCache(void) {}
