// Window updates put aside while drawing is deferred (a script runs, a
// dialog holds the deferral count, a window's update lock is raised) and
// replayed later, in their least form: a window's deferred update is kept
// as a mark, and its replay invalidates the window's whole port, so that
// nothing put aside is lost (more may be drawn than was invalid).
//
// Thread: the program's main thread only.
#pragma once

#include "toolbox/window_records.h"

// The window's update region is put aside and the window validated.
void DeferUpdateRegion(WindowPtr window);
// The window's deferred update (every window's for null) becomes
// invalid again and is forgotten.
void FlushDeferredUpdates(WindowPtr window);
// Whether an update of the window is put aside.
bool HasDeferredUpdate(WindowPtr window);

// Tests: nothing put aside.
void ResetDeferredUpdatesForTest();
