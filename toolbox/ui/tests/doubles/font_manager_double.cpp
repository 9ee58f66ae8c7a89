// A stand-in for the outside font manager's bridge: running, and supplying
// the one face "Printer Gothic".
#include <cstring>

#include "win/types.h"

QX_EXPORT int WINAPI QX32_ATMProperlyLoaded() {
    return 1;
}

QX_EXPORT int WINAPI QX32_ATMFontAvailable(const char* face, int weight, int, int, int) {
    return weight == 400 && std::strcmp(face, "Printer Gothic") == 0;
}

QX_EXPORT int WINAPI QX32_ATMForceExactWidth() {
    return 1;
}

QX_EXPORT int WINAPI QX32_ATMClearAllForce() {
    return 1;
}
