// ShutdownApplication: every manager let go in the fixed order, the
// resource library last.
#include "app/exchange/speller_binding.h"
#include "app/shell/application.h"
#include "app/shell/engine_start.h"
#include "app/support/resource_access.h"
#include "shell/steps.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

using shell_steps::Named;
using shell_steps::Step;

void ShutdownApplication() {
    for (const char* name :
         {"SetCursorKind 4", "EndSpelling", "UnloadPlugins", "SaveRecentFiles", "EndMovies",
          "EndDragManager", "DisposeDocumentFrames", "DisposeLayoutSlots", "DisposeFieldEditor",
          "EndOleContainer", "StopSharing", "FreeWorkSlots"})
        Named(name);
    (void)Step("ShutdownEngine", ShutdownEngine);
    for (const char* name : {"DisposeScriptRunner", "DisposeDialogClasses", "DisposeScratchRegion",
                             "DeleteAppPalette"})
        Named(name);
    (void)Step("QDrawCacheClose", QDrawCacheClose);
    (void)Step("MemFreeZone", MemFreeZone);
    (void)Step("UnloadSpeller", UnloadSpeller);
    Named("Ctl3dUnregister");
    (void)Step("UnloadResourceLibrary", UnloadResourceLibrary);
}
