// A stand-in for the movie platform's component manager CMGR32.DLL: its
// start always succeeds.
#include "win/types.h"

QX_EXPORT int32_t CMInitialize() {
    return 0;
}
