// What the program's start-up and shut-down ask of the layouts subsystem,
// in its least form until that subsystem's own code lands (each call is
// written to the call log).
//
// Thread: the program's main thread only.
#pragma once

void InitPrinting();
void InitLayoutSlots();
void DisposeLayoutSlots();
// The layout code's two work slots let go.
void FreeWorkSlots();
