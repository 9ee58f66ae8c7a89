// What the OLE calls keep for the process (internal to the platform layer).
#pragma once

#include "win/ole2.h"

namespace plat::ole {

// Whether OleInitialize is in force.
bool Initialized();
// The window's registered drop target, or NULL.
IDropTarget* TargetOf(HWND window);
// A fresh state for a test: not initialised, no locks (nothing released).
void ForgetOleState();

}  // namespace plat::ole
