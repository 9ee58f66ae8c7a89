// Reading a field's stored summary.
#include "records/field_summary.h"

#include <cstring>

#include "app/files/documents.h"
#include "app/records/catalog_keys.h"
#include "app/records/field_refs.h"
#include "app/records/slots.h"

void ReadStoredSummary(DocumentRecord* d, const uint8_t* field, FieldDefSummary* summary) {
    uint8_t key[kFieldRefRoom];
    std::memcpy(key, field, field[0] + 1u);
    TrimSerialKey(key);
    if (!d || !FD_GetFieldDefinition(SlotEntry(d->writableFile).handle, key, summary))
        *summary = FieldDefSummary{};
}
