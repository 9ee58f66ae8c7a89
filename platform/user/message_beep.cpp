// MessageBeep: no speaker on this machine.
#include "win/sound.h"

extern "C" BOOL WINAPI MessageBeep(UINT) {
    return TRUE;
}
