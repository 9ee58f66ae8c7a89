// NOIDENT.NET: a library in the networking modules' folder that lacks the
// identity entry, so that the program must refuse and free it.
#include "win/modules.h"

namespace {

BOOL WINAPI Start(HWND, unsigned char*, unsigned char*) {
    return TRUE;
}

}  // namespace

QX_ORDINAL_TABLE(QX_ORDINAL(1, Start));
