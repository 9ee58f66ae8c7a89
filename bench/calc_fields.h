// The calculation benchmarks' fields: the field catalogue's levels made in
// a new document, and data fields created through the Define Fields back
// end as a user's would be.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/field_options.h"
#include "app/slots/slots.h"
#include "engine/key_path.h"

namespace calcfields {

// Opens the catalogue's levels of a new document and makes its name index,
// so that fields can be created.
inline void OpenFieldCatalog(DocumentRecord* d) {
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    for (const KeyPath& path : {KeyPath{3}, KeyPath{3, 1}, KeyPath{3, 5}, KeyPath{11}})
        SlotOpenLevel(d->workingFile, path.data(), work);
    SlotFreeId(work);
    RepairFieldCatalog(d);
}

// A data field `name` of `type` (repeating when repetitions is above 1);
// its id key.
inline std::vector<uint8_t> NewDataField(DocumentRecord* d, const std::string& name, uint8_t type,
                                         uint16_t repetitions = 1) {
    uint8_t typed[256], id[kFieldIdRoom] = {};
    typed[0] = uint8_t(name.size());
    std::memcpy(typed + 1, name.data(), name.size());
    FieldEditRecord r;
    LoadFieldEditRecord(d, id, &r);
    r.name = typed;
    r.definition.fieldClass = kFieldData;
    r.definition.type = type;
    r.definition.access = 1;
    if (repetitions > 1) {
        r.definition.options1 = field_options::kRepeating;
        r.definition.repetitions = repetitions;
    }
    CreateField(&r);
    DisposeFieldEditHandles(&r);
    return std::vector<uint8_t>(id, id + id[0] + 1);
}

}  // namespace calcfields
