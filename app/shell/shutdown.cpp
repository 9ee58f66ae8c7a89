// ShutdownApplication: every manager let go in the fixed order, the
// resource library last.
#include "app/docwindow/window_startup.h"
#include "app/exchange/exchange_startup.h"
#include "app/exchange/speller_binding.h"
#include "app/files/network_client.h"
#include "app/files/recent_files.h"
#include "app/layout/layout_startup.h"
#include "app/scripts/script_runner.h"
#include "app/shell/application.h"
#include "app/shell/engine_start.h"
#include "app/shell/shell_services.h"
#include "app/support/colours.h"
#include "app/support/cursors.h"
#include "app/support/dialog_manager.h"
#include "app/support/resource_access.h"
#include "app/support/sound_calls.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

using shell_steps::Named;
using shell_steps::Step;

// Takes the application down in one straight run, where the order of the calls is the point. The
// recent files are saved early, sharing stops before the engine does, and the script runner,
// dialog classes, scratch region, colours and drawing cache go after it. The memory zone is freed
// only then, and the resource library is unloaded last, so earlier steps can still use it. Some
// calls go through Step under a name; their results are dropped, not tested, so none of them
// decides whether the next is made.
void ShutdownApplication() {
    (void)Step("SetCursorKind 4", [] { SetCursorKind(kWatchKind); });
    EndSpelling();
    UnloadPlugins();
    (void)Step("SaveRecentFiles", SaveRecentFiles);
    EndMovies();
    EndDragManager();
    DisposeDocumentFrames();
    DisposeLayoutSlots();
    DisposeFieldEditor();
    EndOleContainer();
    (void)Step("StopSharing", StopSharing);
    FreeWorkSlots();
    (void)Step("ShutdownEngine", ShutdownEngine);
    DisposeScriptRunner();
    (void)Step("DisposeDialogClasses", DisposeDialogClasses);
    (void)Step("DisposeScratchRegion", DisposeScreenState);
    (void)Step("DeleteAppPalette", DisposeColors);
    (void)Step("QDrawCacheClose", QDrawCacheClose);
    (void)Step("MemFreeZone", MemFreeZone);
    (void)Step("UnloadSpeller", UnloadSpeller);
    (void)Step("Ctl3dUnregister", [] { Ctl3dUnregister(AppInstance); });
    (void)Step("UnloadResourceLibrary", UnloadResourceLibrary);
}
