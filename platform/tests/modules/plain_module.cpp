// QXTPLAIN.QXX: a module with no entry routine and a name that is not .DLL,
// as plug-ins and import translators have; its entry is bound by ordinal.
#include "win/modules.h"

namespace {
int WINAPI CallProc() {
    return 128;
}
}  // namespace

QX_ORDINAL_TABLE(QX_ORDINAL(128, CallProc));
