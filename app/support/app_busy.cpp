// The shell's busy flag.
#include "app/support/app_busy.h"

namespace {

bool g_busy = false;

}  // namespace

void SetAppBusy(bool busy) {
    g_busy = busy;
}

bool IsAppBusy() {
    return g_busy;
}
