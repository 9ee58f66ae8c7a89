// System sounds.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

extern "C" {

// Plays the sound of a message box type (0xFFFFFFFF: the simple beep). The
// machine has no speaker here: nothing is heard, the beep is counted for
// the host (plat::MessageBeepCount), TRUE is returned.
WINBASEAPI BOOL WINAPI MessageBeep(UINT uType);

}  // extern "C"
