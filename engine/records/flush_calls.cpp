// The flush calls: LocalFlushFile, LocalFlushBuffers, LocalIdleFlush.
#include "cache/cache.h"
#include "cache/file_growth.h"
#include "cache/journal.h"
#include "engine/records.h"
#include "records/handle_table.h"

namespace engine {
namespace {

// Flushes cached changes and commits writable files, each reached through its opener handle. One
// call serves a single file; another flushes all buffers first and then commits file by file, and
// the idle call passes that second flush to IdleStep.
bool Writable(const FileRecord* file) {
    return file && !(file->flags & kFileReadOnly);
}

void FlushBuffersForIdle() {
    LocalFlushBuffers();
}

}  // namespace
}  // namespace engine

QX_EXPORT void WINAPI LocalFlushFile(uint16_t handle) {
    using namespace engine;
    const HandleSlot* slot = SlotOf(handle);
    if (!slot || slot->state != kHandleOpener || !Writable(slot->file)) return;
    FileRecord* file = slot->file;
    if (!(file->flags & kFileDirty)) return;
    FlushFile(file);
    // The dirty flag falls only when the commit succeeds, so after a failure a later flush tries
    // again.
    if (CommitFile(file)) file->flags &= static_cast<uint8_t>(~kFileDirty);
}

QX_EXPORT void WINAPI LocalFlushBuffers(void) {
    using namespace engine;
    FlushAll();
    for (uint16_t h = 1; h <= HighestHandle(); ++h) {
        const HandleSlot* slot = SlotOf(h);
        // Level handles are skipped, so a file is not committed again for each level bound to it.
        if (!slot || slot->state != kHandleOpener || !Writable(slot->file)) continue;
        FileRecord* file = slot->file;
        if (!(file->flags & kFileDirty)) continue;
        TrimFileLength(file);
        if (CommitFile(file)) file->flags &= static_cast<uint8_t>(~kFileDirty);
    }
}

QX_EXPORT void WINAPI LocalIdleFlush(void) {
    engine::IdleStep(engine::FlushBuffersForIdle);
}
