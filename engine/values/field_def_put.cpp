// FD_PutFieldDefinition: the summary goes to the file at once, and a cached
// copy (or the note that the field had none) is updated so that the next
// read needs no file access.
#include "engine/records.h"
#include "values/field_def_cache.h"

QX_EXPORT void WINAPI FD_PutFieldDefinition(uint16_t file, const uint8_t* fieldKey,
                                            const FieldDefSummary* summary) {
    uint8_t path[256];
    if (!engine::FieldDefPath(fieldKey, path)) return;
    if (const FileRecord* record = LocalGetFilePtr(file))
        if (engine::CachedField* cached = engine::CachedDefinition(record->fileNumber, fieldKey))
            *cached = {true, *summary};
    uint8_t bytes[kFieldDefBytes];
    WriteFieldDefSummary(summary, bytes);
    uint16_t length = kFieldDefBytes;
    LocalPut(file, path, bytes, &length);
}
