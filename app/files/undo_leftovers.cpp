// Deleting the undo snapshots left in a file.
#include "app/files/undo_leftovers.h"

#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"

// Deletes the two undo snapshot keys where they exist and tells whether either was there; no slot
// or a read-only file gives false before any key is looked up.
bool DeleteUndoKeys(slots::Slot file) {
    if (file == slots::kNoSlot || SlotEntry(file).readOnly) return false;
    bool found = false;
    for (const uint8_t id : {catalog::top::kUndoSnapshotA, catalog::top::kUndoSnapshotB}) {
        const KeyPath key{id};
        if (!SlotKeyExists(file, key.data())) continue;
        SlotDelete(file, key.data());
        found = true;
    }
    return found;
}
