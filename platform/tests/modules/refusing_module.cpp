// QXREFUSE.DLL: its entry routine refuses to attach. Links QXTDEP.DLL, whose
// attach has run by then and must be undone.
#include "trace.h"

extern "C" int WINAPI QxtDepOnly();

namespace {

BOOL WINAPI Entry(HINSTANCE self, DWORD reason, LPVOID reserved) {
    qxt::EntryLine("QXREFUSE", "QxtRefusedValue", self, reason, reserved);
    return reason != DLL_PROCESS_ATTACH;
}

}  // namespace

QX_MODULE_ENTRY(Entry)

QX_EXPORT int WINAPI QxtRefusedValue() {
    return QxtDepOnly();
}
