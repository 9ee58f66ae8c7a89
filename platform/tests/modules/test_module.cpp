// QXTEST.DLL: a module with an entry routine and entries by name and ordinal,
// linking QXTDEP.DLL (whose names and ordinals it must not lend).
#include "trace.h"

extern "C" int WINAPI QxtDepOnly();

namespace {

HINSTANCE self;

BOOL WINAPI Entry(HINSTANCE h, DWORD reason, LPVOID reserved) {
    self = h;
    qxt::EntryLine("QXTEST", "QxtThroughDep", h, reason, reserved);
    return TRUE;
}

int WINAPI One() {
    return 1;
}
int WINAPI Seven() {
    return 7;
}

}  // namespace

QX_MODULE_ENTRY(Entry)
QX_ORDINAL_TABLE(QX_ORDINAL(1, One), QX_ORDINAL(7, Seven));

QX_EXPORT HINSTANCE WINAPI QxtSelf() {
    return self;
}
QX_EXPORT int WINAPI QxtThroughDep() {
    return QxtDepOnly() + 1;
}
