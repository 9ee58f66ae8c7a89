// The import layer's running flag and its related-file flag.
#include "app/exchange/import_state.h"

namespace {

bool g_importRunning = false;
bool g_relatedFiles = false;

}  // namespace

bool ImportRunning() {
    return g_importRunning;
}

void SetImportRunning(bool running) {
    g_importRunning = running;
}

bool ImportRelatedFileFlag() {
    return g_relatedFiles;
}

void SetImportRelatedFileFlag(bool set) {
    g_relatedFiles = set;
}
