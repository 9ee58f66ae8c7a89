// LocalClose and LocalGetFilePtr.
#include "cache/cache.h"
#include "database/database_files.h"
#include "engine/file_layer.h"
#include "files/os_services.h"
#include "records/handle_table.h"

QX_EXPORT void WINAPI LocalClose(uint16_t handle) {
    using namespace engine;
    HandleSlot* slot = SlotOf(handle);
    if (!slot || !slot->file) return;
    if (slot->state != kHandleOpener) {
        UnbindHandle(handle);
        return;
    }
    FileRecord* file = slot->file;
    if (!(file->flags & kFileReadOnly)) {
        FlushFile(file);
        FlushFileRef(file->fileRef);
    }
    AbandonFile(file);
    while (file->firstHandle != 0) UnbindHandle(file->firstHandle);
}

QX_EXPORT FileRecord* WINAPI LocalGetFilePtr(uint16_t handle) {
    const engine::HandleSlot* slot = engine::SlotOf(handle);
    return slot ? slot->file : nullptr;
}
