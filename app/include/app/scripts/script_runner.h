// What the program's start-up and shut-down ask of the scripts subsystem,
// in its least form until the script runner lands (each call is written
// to the call log). Stopping a script is script_state.h's HaltScript.
//
// Thread: the program's main thread only.
#pragma once

void InitScriptRunner();
void DisposeScriptRunner();
