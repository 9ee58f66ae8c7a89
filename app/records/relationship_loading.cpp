// Loading a document's relationship table, filling its entries, and
// opening related files.
#include "app/records/relationship_loading.h"

#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/level_transfer.h"
#include "app/files/open_files.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/relationships.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/support/memory_calls.h"

using namespace catalog;

namespace {

constexpr OSType kRelationFlavor = FourChars("QXRL");

}  // namespace

void LoadRelationshipTable(DocumentRecord* doc) {
    // The relationships are read through the second slot: a guest's local
    // copy takes them from the host first.
    const slots::Slot read = doc->databaseFile;
    // Given up at the lock question: nothing is read into the table.
    if (!LockObjectKind(doc, objects::kRelationship)) return;
    const KeyPath prefix = GetNameIndexPrefix(objects::kRelationship);
    CopyLevelAcrossSlots(doc->workingFile, read, prefix.data());
    const KeyPath objectsPath = KeyPath(prefix).Add(kind::kItems);
    slots::Slot walk = slots::kNoSlot;
    NewSlot(&walk);
    std::array<uint8_t, 256> key{};
    const KeyPath flavor = FlavorKey(kRelationFlavor);
    if (SlotFindLevel(read, objectsPath.data(), walk)) {
        while (SlotNextKey(walk, key.data())) {
            if (key[0] >= relations::kKeyRoom) continue;  // no relationship's key
            Handle h = nullptr;
            int32_t length = 0;
            KeyPath path = objectsPath;
            path.Add(KeyPathView::At(key.data())).Add(flavor.view());
            if (SlotBigGet(read, path.data(), &h, &length) &&
                length >= int32_t(relations::kRecordSize)) {
                RelationshipRecord record;
                LoadRelationshipRecord(
                    std::span<const uint8_t, relations::kRecordSize>(
                        reinterpret_cast<const uint8_t*>(*h), relations::kRecordSize),
                    &record);
                SetRelationshipEntry(doc, key.data(), record);
            }
            if (h) DisposeHandle(h);
        }
    }
    SlotFreeId(walk);
    UnlockObjectKind(doc, objects::kRelationship);
}

void SetRelationshipEntryFields(RelationshipEntry* entry, const RelationshipRecord* record,
                                DocumentRecord* target, uint8_t state, const uint8_t* key) {
    entry->record = record ? *record : RelationshipRecord{};
    entry->target = target;
    entry->state = state;
    std::memset(entry->key, 0, sizeof entry->key);
    if (key && key[0] < relations::kKeyRoom) std::memcpy(entry->key, key, size_t(key[0]) + 1);
}

DocumentRecord* OpenRelatedFile(DocumentRecord* asking, bool, FileSpec* spec) {
    if (FileSpecName(spec)[0] == 0) return nullptr;
    bool alreadyOpen = false;
    DocumentRecord* related = nullptr;
    if (!OpenDatabaseFile(asking, spec, kOpenMinimised, &alreadyOpen, &related,
                          kOpenIsDatabase | kOpenQuiet))
        return nullptr;
    return related;
}
