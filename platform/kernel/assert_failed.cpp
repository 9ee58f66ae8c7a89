// The out-of-line end of a failed QX_ASSERT: one line on standard error, then
// abort (a core dump or the debugger shows the rest).
#include <cstdio>
#include <cstdlib>

#include "plat/assert.h"

namespace plat {

void AssertFailed(const char* file, int line, const char* expression) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}

}  // namespace plat
