// OutputDebugStringA: into a sink the host reads, and to standard error
// (as UTF-8) when $QX_DEBUG_OUTPUT is set.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "plat/control.h"
#include "text/cp1252.h"
#include "win/debug.h"

namespace {
std::mutex mu;
std::string sink;
}  // namespace

extern "C" void WINAPI OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    {
        std::lock_guard lock(mu);
        sink += text;
    }
    if (const char* e = std::getenv("QX_DEBUG_OUTPUT"); e && *e) {
        std::string u = plat::Cp1252ToUtf8(text);
        std::fwrite(u.data(), 1, u.size(), stderr);
    }
}

namespace plat {
std::string TakeDebugOutput() {
    std::lock_guard lock(mu);
    std::string out;
    out.swap(sink);
    return out;
}
}  // namespace plat
