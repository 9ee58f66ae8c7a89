// The database-file calls, which bind engine handles to files: LocalCreate,
// LocalOpen, LocalClose, LocalHBCheck, LocalGetVersion, LocalGetFilePtr.
// The files themselves are made, opened and closed by the database layer
// (database/database_files.h).
#include <cstring>

#include "database/database_files.h"
#include "engine/records.h"
#include "records/handle_table.h"

namespace engine {
namespace {

// Ties handles to database files and reads a file's version text. Creating or opening binds the
// handle as the file's opener once the database layer succeeds and unbinds it on failure. Closing
// the opener ends the file for every handle chained to it, while closing a level handle drops only
// its own binding.
const uint8_t kUnknownVersion[] = {4, '?', '.', '?', '?'};

// The handle names the file's top level; its hint is the version record.
void BindOpener(uint16_t handle, FileRecord* file) {
    BindHandle(handle, file, kHandleOpener, 1, 1);
    if (HandleSlot* s = SlotOf(handle)) {
        // Set after BindHandle, which leaves the hint at the level's own position, block 1 offset
        // 1.
        s->hintBlock = 2;
        s->hintEntry = s->hintNext = 1;
    }
}

}  // namespace
}  // namespace engine

QX_EXPORT int16_t WINAPI LocalCreate(uint16_t handle, FileSpec* spec, FileRecord* file) {
    using namespace engine;
    const int16_t err = CreateDatabase(spec, file);
    if (err != 0) {
        UnbindHandle(handle);
        return err;
    }
    BindOpener(handle, file);
    return 0;
}

QX_EXPORT int16_t WINAPI LocalOpen(uint16_t handle, FileSpec* spec, FileRecord* file,
                                   uint8_t mode) {
    using namespace engine;
    const int16_t result = OpenAndValidate(spec, file, mode, false);
    if (result != 0) {
        UnbindHandle(handle);
        return result;
    }
    BindOpener(handle, file);
    return 0;
}

QX_EXPORT void WINAPI LocalClose(uint16_t handle) {
    using namespace engine;
    HandleSlot* slot = SlotOf(handle);
    if (!slot || !slot->file) return;
    if (slot->state != kHandleOpener) {
        UnbindHandle(handle);
        return;
    }
    // Kept in a local because unbinding clears slot->file, while the loop below still needs the
    // record to empty its handle chain, this handle included.
    FileRecord* file = slot->file;
    CloseDatabase(file);
    while (file->firstHandle != 0) UnbindHandle(file->firstHandle);
}

QX_EXPORT FileRecord* WINAPI LocalGetFilePtr(uint16_t handle) {
    const engine::HandleSlot* slot = engine::SlotOf(handle);
    return slot ? slot->file : nullptr;
}

QX_EXPORT int16_t WINAPI LocalHBCheck(FileSpec* spec, uint8_t* versionText) {
    using namespace engine;
    std::memcpy(versionText, kUnknownVersion, sizeof kUnknownVersion);
    FileRecord file{};
    const int16_t result = OpenAndValidate(spec, &file, 'w', true);
    if (result != 0) return result;
    uint16_t handle = 0;
    if (const int16_t err = LocalGetNewId(&handle); err != 0) {
        AbandonFile(&file);
        return err;  // the version text stays unknown
    }
    // Bound as a level, not as an opener, so LocalFreeId only unbinds it and AbandonFile ends the
    // file. The record is a local, so no slot may name it after the return.
    BindHandle(handle, &file, kHandleLevel, 1, 1);
    LocalGetVersion(handle, versionText);
    LocalFreeId(handle);
    AbandonFile(&file);
    return 0;
}

QX_EXPORT void WINAPI LocalGetVersion(uint16_t handle, uint8_t* versionText) {
    // A path is its total length, then length-prefixed segments: 4 bytes holding the one-byte keys
    // 2 and 8.
    static const uint8_t kPath0208[] = {4, 1, 2, 1, 8};
    static const uint8_t kPath0205[] = {4, 1, 2, 1, 5};
    std::memcpy(versionText, engine::kUnknownVersion, sizeof engine::kUnknownVersion);
    // Without a length pointer LocalGet writes a length byte and then the value, so versionText
    // needs room for up to 256 bytes. A miss writes nothing, so the unknown text stands if both
    // paths fail.
    if (!LocalGet(handle, kPath0208, versionText, nullptr))
        LocalGet(handle, kPath0205, versionText, nullptr);
}
