// Flushing in idle time and after large operations.
#include "app/files/file_flushes.h"

#include "app/support/cursors.h"
#include "engine/block_cache.h"
#include "engine/records.h"
#include "toolbox/datetime.h"

namespace {

uint32_t g_flushInterval = 0;
uint32_t g_lastFullFlush = 0;
bool g_flushAtIdle = false;

constexpr int16_t kFlushCursor = 6;

}  // namespace

void StartFileFlushes() {
    g_flushInterval = 0;
    g_lastFullFlush = TickCount();
}

void FlushAllFiles() {
    PushCursor(kFlushCursor);
    LocalFlushBuffers();
    PopCursor();
}

void FlushAtNextIdle() {
    g_flushAtIdle = true;
}

void IdleFlushFiles() {
    if (g_flushAtIdle) {
        // A record the user committed is on the disk after the next idle
        // pass, however soon the program is stopped after it.
        g_flushAtIdle = false;
        FlushAllFiles();
        g_lastFullFlush = TickCount();
        return;
    }
    if (g_flushInterval == 0) return LocalIdleFlush();
    // Unsigned differences stay right across the tick count's wrap.
    const uint32_t now = TickCount();
    if (now - g_lastFullFlush < g_flushInterval) return;
    FlushAllFiles();
    g_lastFullFlush = now;
}

void SetFlushInterval(uint32_t ticks) {
    g_flushInterval = ticks;
}
