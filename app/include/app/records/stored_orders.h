// The stored import and export orders that the import and export dialogs
// write: the import order (catalogue key 11 of a file or of a script's
// level), entries {flag, field id as one component}, flag 1 when the field
// receives data; the export order (12, 1), entries of a relationship part,
// a zero byte, the field key (length-prefixed), a zero byte and the rest.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"

inline constexpr KeyPath kImportOrderLevel{catalog::top::kImportOrder};
inline constexpr KeyPath kExportOrderLevel{catalog::top::kExportOrder,
                                           catalog::export_order::kEntries};

// An import order entry (a stored value): its flag and field id
// (kFieldIdRoom bytes, as a one-component key); false when it holds none.
bool ReadImportOrderEntry(const uint8_t* entry, uint8_t* flag, uint8_t* field);

// Splits an export order entry (length-prefixed) into the bytes before its
// first zero byte (relation: length-prefixed, empty when the entry starts
// with one), the length-prefixed field key after it, and the bytes after
// the next zero byte (rest). Parts that run past the entry are empty.
void SplitExportOrderEntry(const uint8_t* entry, uint8_t* relation, uint8_t* field, uint8_t* rest);
