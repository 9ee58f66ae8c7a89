// QXLBASE.DLL: linked (through QXLINKED.DLL) by the test program. Keeps a log
// of the linked modules' entry calls, readable after the debug output has
// been cleared by the tests.
#include "trace.h"

namespace {

// Built on first use: the entry routine runs while this file's objects are
// still being built.
std::string& Log() {
    static std::string log;
    return log;
}

BOOL WINAPI Entry(HINSTANCE self, DWORD reason, LPVOID reserved) {
    Log() += qxt::EntryLine("QXLBASE", "QxtLinkLog", self, reason, reserved);
    return TRUE;
}

}  // namespace

QX_MODULE_ENTRY(Entry)

QX_EXPORT void WINAPI QxtLinkNote(const char* line) {
    Log() += line;
}
QX_EXPORT const char* WINAPI QxtLinkLog() {
    return Log().c_str();
}
