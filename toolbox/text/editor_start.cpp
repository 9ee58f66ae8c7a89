// The editor's start-up record, least form: the program's current-port
// variable and colour flag (the port reference of every measurement and
// drawing call), the module whose bitmaps the 3-D painter recolours, and
// the metric cache allocated; the owner window the clipboard is opened for.
#include "text/editor_start.h"

#include "toolbox/text_editor.h"
#include "toolbox/text_measure.h"

namespace {

HINSTANCE gResourceModule = nullptr;
HWND gOwnerWindow = nullptr;
PortRef gPortRef{nullptr, 0, 0};

}  // namespace

namespace qte {

HINSTANCE ResourceModule() {
    return gResourceModule;
}

HWND OwnerWindow() {
    return gOwnerWindow;
}

void KeepPortOption(int16_t option) {
    gPortRef.option = option;
}

}  // namespace qte

PortRef SubsystemPortRef() {
    return gPortRef;
}

QXTOOLS_API void ML_QTEInit(GrafPtr* currentPort, HWND window, HINSTANCE resourceModule,
                            int32_t colourFlag, int32_t) {
    gResourceModule = resourceModule;
    gOwnerWindow = window;
    gPortRef = {currentPort, int16_t(colourFlag & 0xFF), 0};
    AllocateMetricCache();
}
