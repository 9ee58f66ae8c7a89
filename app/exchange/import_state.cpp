// The import layer's running flag.
#include "app/exchange/import_state.h"

namespace {

bool g_importRunning = false;

}  // namespace

bool ImportRunning() {
    return g_importRunning;
}

void SetImportRunning(bool running) {
    g_importRunning = running;
}
