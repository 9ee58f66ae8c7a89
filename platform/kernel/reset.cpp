// A fresh machine for a test.
#include "plat/control.h"

namespace plat {

void ResetForTest(const std::string& linuxDir) {
    SetCRoot(linuxDir);
    ResetDriveMap();
    UseTestClock(0, 0, 0);
    SetWindowsKind(WindowsKind::NT4);
    TakeDebugOutput();
}

}  // namespace plat
