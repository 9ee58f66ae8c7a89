// ShutdownApplication: every manager let go in the fixed order, the
// resource library last.
#include "app/docwindow/window_startup.h"
#include "app/exchange/exchange_startup.h"
#include "app/exchange/speller_binding.h"
#include "app/layout/layout_startup.h"
#include "app/scripts/script_runner.h"
#include "app/shell/application.h"
#include "app/shell/engine_start.h"
#include "app/support/resource_access.h"
#include "shell/steps.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

using shell_steps::Named;
using shell_steps::Step;

void ShutdownApplication() {
    Named("SetCursorKind 4");
    EndSpelling();
    UnloadPlugins();
    Named("SaveRecentFiles");
    EndMovies();
    EndDragManager();
    DisposeDocumentFrames();
    DisposeLayoutSlots();
    DisposeFieldEditor();
    EndOleContainer();
    Named("StopSharing");
    FreeWorkSlots();
    (void)Step("ShutdownEngine", ShutdownEngine);
    DisposeScriptRunner();
    for (const char* name : {"DisposeDialogClasses", "DisposeScratchRegion", "DeleteAppPalette"})
        Named(name);
    (void)Step("QDrawCacheClose", QDrawCacheClose);
    (void)Step("MemFreeZone", MemFreeZone);
    (void)Step("UnloadSpeller", UnloadSpeller);
    Named("Ctl3dUnregister");
    (void)Step("UnloadResourceLibrary", UnloadResourceLibrary);
}
