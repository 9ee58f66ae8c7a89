// Which Windows the layer pretends to be.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "plat/control.h"

namespace plat {
namespace {

WindowsKind FromEnvironment() {
    const char* e = std::getenv("QX_WINDOWS");
    if (e && std::strcmp(e, "win95") == 0) return WindowsKind::Win95;
    if (e && std::strcmp(e, "win32s") == 0) return WindowsKind::Win32s;
    return WindowsKind::NT4;
}

std::atomic<WindowsKind>& Kind() {
    static std::atomic<WindowsKind> kind{FromEnvironment()};
    return kind;
}

}  // namespace

void SetWindowsKind(WindowsKind kind) {
    Kind() = kind;
}
WindowsKind GetWindowsKind() {
    return Kind();
}

}  // namespace plat
