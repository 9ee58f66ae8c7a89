// System sounds.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

extern "C" {

// Plays the sound of a message box type (0xFFFFFFFF: the simple beep). The
// machine has no speaker here: nothing is heard, TRUE is returned.
WINBASEAPI BOOL WINAPI MessageBeep(UINT uType);

}  // extern "C"
