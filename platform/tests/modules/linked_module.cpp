// QXLINKED.DLL: linked by the test program, so attached before main.
#include "trace.h"

extern "C" void WINAPI QxtLinkNote(const char* line);

namespace {

HINSTANCE self;

BOOL WINAPI Entry(HINSTANCE h, DWORD reason, LPVOID reserved) {
    self = h;
    QxtLinkNote(qxt::EntryLine("QXLINKED", "QxtLinkedSelf", h, reason, reserved).c_str());
    return TRUE;
}

}  // namespace

QX_MODULE_ENTRY(Entry)

QX_EXPORT HINSTANCE WINAPI QxtLinkedSelf() {
    return self;
}
