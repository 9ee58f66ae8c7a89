// Flushing in idle time and after large operations.
#include "app/files/file_flushes.h"

#include "app/support/cursors.h"
#include "engine/block_cache.h"
#include "engine/records.h"
#include "toolbox/datetime.h"

namespace {

uint32_t g_flushInterval = 0;
uint32_t g_lastFullFlush = 0;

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

void IdleFlushFiles() {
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
