// A program linking QXREFUSE.DLL, whose entry routine refuses: it must stop
// with exit code 255 before main.
#include <cstdio>

#include "win/types.h"

extern "C" int WINAPI QxtRefusedValue();

int main() {
    std::puts("main reached");
    return QxtRefusedValue();
}
