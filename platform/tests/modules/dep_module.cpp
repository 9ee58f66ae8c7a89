// QXTDEP.DLL: a dependency of QXTEST.DLL and QXREFUSE.DLL, with its own entry
// routine, ordinal table and exports.
#include "trace.h"

namespace {

HINSTANCE self;

BOOL WINAPI Entry(HINSTANCE h, DWORD reason, LPVOID reserved) {
    self = h;
    qxt::EntryLine("QXTDEP", "QxtDepOnly", h, reason, reserved);
    return TRUE;
}

int WINAPI DepOne() {
    return 101;
}
int WINAPI DepTwo() {
    return 102;
}

}  // namespace

QX_MODULE_ENTRY(Entry)
QX_ORDINAL_TABLE(QX_ORDINAL(1, DepOne), QX_ORDINAL(2, DepTwo));

QX_EXPORT HINSTANCE WINAPI QxtSelf() {
    return self;
}
QX_EXPORT int WINAPI QxtDepOnly() {
    return 100;
}
