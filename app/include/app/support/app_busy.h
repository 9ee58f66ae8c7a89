// The shell's busy flag: set while a modal state is active, when a new
// operation must not start.
//
// Thread: the program's main thread only.
#pragma once

void SetAppBusy(bool busy);
bool IsAppBusy();
