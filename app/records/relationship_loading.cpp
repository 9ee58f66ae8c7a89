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
#include "app/records/plugin_services.h"
#include "app/records/relationships.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"

using namespace catalog;

namespace {

constexpr OSType kRelationFlavor = FourChars("QXRL");

}  // namespace

void LoadRelationshipTable(DocumentRecord* doc) {
    EmptyRelationshipTable(doc);
    // The relationships are read through the second slot: a guest's local
    // copy takes them from the host first.
    const slots::Slot read = doc->databaseFile;
    // Given up at the lock question: nothing is read into the table.
    if (!LockObjectKind(doc, objects::kRelationship)) return;
    const KeyPath prefix = GetNameIndexPrefix(objects::kRelationship);
    CopyLevelAcrossSlots(doc->workingFile, read, prefix.data());
    const KeyPath objectsPath = KeyPath(prefix).Add(kind::kItems);
    WorkSlot walk;
    std::array<uint8_t, 256> key{};
    const KeyPath flavor = FlavorKey(kRelationFlavor);
    // One entry per key, in key order, so that positions follow the keys:
    // a record that cannot be read gives a free entry in its place. A table
    // that cannot grow keeps the entries read so far (the memory error is
    // reported once).
    bool room = true;
    if (SlotFindLevel(read, objectsPath.data(), walk.slot)) {
        while (room && SlotNextKey(walk.slot, key.data())) {
            if (key[0] >= relations::kKeyRoom) continue;  // no relationship's key
            Handle h = nullptr;
            int32_t length = 0;
            KeyPath path = objectsPath;
            path.Add(KeyPathView::At(key.data())).Add(flavor.view());
            const bool readable = SlotBigGet(read, path.data(), &h, &length) &&
                                  length >= int32_t(relations::kRecordSize);
            RelationshipRecord record;
            if (readable)
                LoadRelationshipRecord(
                    std::span<const uint8_t, relations::kRecordSize>(
                        reinterpret_cast<const uint8_t*>(*h), relations::kRecordSize),
                    &record);
            if (h) DisposeHandle(h);
            RelationshipEntry* entry = AppendRelationshipEntry(doc);
            room = entry != nullptr;
            if (!entry) break;
            if (readable)
                SetRelationshipEntryFields(entry, &record, nullptr, relations::kUnresolved,
                                           key.data());
            else
                SetRelationshipEntryFields(entry, nullptr, nullptr, relations::kFree, nullptr);
        }
    }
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

DocumentRecord* OpenRelatedFile(DocumentRecord* asking, bool quiet, FileSpec* spec) {
    if (FileSpecName(spec)[0] == 0) return nullptr;
    const bool forImport = Plugins().ImportOpensRelatedFiles();
    // A relationship names a database file: no format detection (which
    // would report a missing file as one of another format).
    uint8_t flags = kOpenLocate | kOpenRemember | kOpenIsDatabase;
    if (quiet) flags |= kOpenQuiet;
    if (forImport) flags |= kOpenForImport;
    bool alreadyOpen = false;
    DocumentRecord* related = nullptr;
    if (!OpenDatabaseFile(asking, spec, kOpenHidden, &alreadyOpen, &related, flags)) return nullptr;
    // A file the import opened is closed again once it is done.
    if (forImport && !alreadyOpen)
        related->statusFlags |= kStatusCloseRequested | kStatusClosingScript;
    return related;
}
