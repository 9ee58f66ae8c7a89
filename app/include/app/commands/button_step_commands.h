// The commands layer's answers to a layout button's step
// (scripts/button_steps.h): menu commands through the dispatcher, Go to
// Record, Go to Layout, Go to Field, Perform Find and Exit Record through
// the record and window operations the menus use.
//
// Thread: the program's main thread only.
#pragma once

void InstallButtonStepCommands();
