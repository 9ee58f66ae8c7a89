// The test control of the memory manager: one chosen growth refused, so
// that every allocation of an operation can be made to fail in turn.
#include "core/memory_zone.h"

namespace qxmem {
namespace {

// Growths left until the refused one (0: none is refused), and growths
// counted since the control was last set.
int64_t g_untilRefusal = 0;
int64_t g_growths = 0;

}  // namespace

bool growthRefused() {
    ++g_growths;
    if (g_untilRefusal <= 0) return false;
    return --g_untilRefusal == 0;
}

}  // namespace qxmem

#if defined(QX_TEST_CONTROLS)
QXTOOLS_API void MemFailGrowthForTest(int32_t n) {
    qxmem::g_untilRefusal = n > 0 ? n : 0;
    qxmem::g_growths = 0;
}

QXTOOLS_API int32_t MemGrowthsForTest(void) {
    return int32_t(qxmem::g_growths);
}
#endif
