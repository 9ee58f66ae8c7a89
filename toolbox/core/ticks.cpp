// TickCount and the caret and double-click times in ticks.
//
// The system's millisecond counter wraps every 2^32 ms (about 49.7 days);
// ms * 6 / 100 of it would jump back from 257,698,037 to 0 there. So the
// milliseconds are counted on in 64 bits from reading to reading (each step
// an unsigned 32-bit difference), and the ticks derived from that run on
// until they wrap at 2^32 themselves. A wrap of the millisecond counter is
// seen as long as TickCount is called at least once in 49.7 days.
#include <mutex>

#include "core/tick_math.h"
#include "toolbox/datetime.h"
#include "win/input.h"
#include "win/systime.h"

namespace {

std::mutex mu;
bool started = false;
uint32_t lastReading = 0;
uint64_t runningMillis = 0;

}  // namespace

QXTOOLS_API uint32_t TickCount(void) {
    const uint32_t now = GetTickCount();
    std::lock_guard lock(mu);
    runningMillis = started ? runningMillis + static_cast<uint32_t>(now - lastReading) : now;
    started = true;
    lastReading = now;
    return qxtools::TicksFromMillis(runningMillis);
}

QXTOOLS_API uint32_t GetCaretTime(void) {
    return qxtools::TicksFromMillis(GetCaretBlinkTime());
}

QXTOOLS_API uint32_t GetDblTime(void) {
    return qxtools::TicksFromMillis(GetDoubleClickTime());
}
