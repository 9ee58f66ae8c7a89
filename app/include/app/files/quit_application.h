// Quitting, in its least form: every open file is closed through the
// record layer, then the frame window is destroyed (which ends the loop).
//
// Thread: the program's main thread only.
#pragma once

void QuitApplication();
// Set by QuitApplication; start-up clears it.
bool QuitRequested();
void ClearQuitRequest();
