// Use counts kept right when records go or files are cloned, and the local
// copy's keys queued for deletion in idle time.
#include <array>
#include <vector>

#include "app/files/level_transfer.h"
#include "app/records/field_definitions.h"
#include "app/records/relationships.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/long_value_slots.h"
#include "records/object_store.h"
#include "toolbox/datetime.h"

using namespace catalog;

using namespace objstore;

namespace {

// How long one idle step deletes queued keys.
constexpr uint32_t kIdleDeleteTicks = 60;

constexpr KeyPath kQueuePath{scratch::kQueue, queue::kQueuedKeys};

bool IsContainerField(DocumentRecord* d, const uint8_t* fieldKey) {
    uint8_t fieldClass = 0, type = 0;
    GetFieldClassType(d, fieldKey, &fieldClass, &type);
    return type == kFieldContainer;
}

// Every key of the slot's level, from its start.
std::vector<std::array<uint8_t, 256>> KeysOf(Slot level) {
    WorkSlot walk;
    SlotCopyPtr(level, walk.slot);
    std::vector<std::array<uint8_t, 256>> keys;
    std::array<uint8_t, 256> key{};
    while (SlotNextKey(walk.slot, key.data())) keys.push_back(key);
    return keys;
}

void CopyObjectsOfLevel(uint8_t kind, Slot source, Slot target) {
    const KeyPath objects = Under(kind, kObjectsId);
    WorkSlot walk;
    if (!SlotFindLevel(source, objects.data(), walk.slot)) return;
    OpenLevels(target, objects.data());
    std::array<uint8_t, 256> name{}, last{};
    while (SlotNextKey(walk.slot, name.data())) {
        FlavorList entry;
        if (!GetEntry(source, kind, name.data(), &entry)) continue;
        if (kind == objects::kLayoutPicture && entry.layoutUseCount == 0) continue;
        KeyPath filed = ChecksumPath(kind, entry.checksum);
        if (SlotKeyExists(source, KeyPath(filed).Add(KeyPathView::At(name.data())).data())) {
            OpenLevels(target, filed.data());
            SlotPutKey(target, filed.Add(KeyPathView::At(name.data())).data());
        }
        static_cast<void>(SlotMakeCopy(source, target, ObjectPath(kind, name.data()).data()));
        if (kind == objects::kLayoutPicture) {
            // The clone has no records: only its layouts use the picture.
            entry.useCount = entry.layoutUseCount;
            PutEntry(target, kind, name.data(), entry);
        }
        CopyKey(last, name.data());
    }
    if (last[0] != 0) SlotPut(target, Under(kind, kSerialId).data(), last.data());
}

}  // namespace

bool AdjustRecordContainerUses(DocumentRecord* d, Slot fieldList, Slot values, bool add,
                               bool checkType) {
    const auto fields = KeysOf(fieldList);
    const CountLock held(d, objects::kContainer);
    if (!held.granted()) return false;
    WorkSlot walk;
    SlotCopyPtr(values, walk.slot);
    std::array<uint8_t, 256> key{}, value{};
    while (SlotNext(walk.slot, key.data(), value.data())) {
        if (value[0] == 0) continue;
        // A repeated field's values carry a suffix after the field's key.
        std::array<uint8_t, 256> field = key;
        TrimSerialKey(field.data());
        bool listed = false;
        for (const auto& f : fields) listed = listed || SameKey(f.data(), field.data());
        if (!listed || (checkType && !IsContainerField(d, field.data()))) continue;
        FlavorList entry;
        ClearFlavorList(&entry);
        if (add)
            AddNameIndexEntry(d, objects::kContainer, value.data(), &entry, false);
        else
            RemoveNameIndexEntry(d, objects::kContainer, value.data(), &entry, true, false);
    }
    return true;
}

bool RecountContainerUses(DocumentRecord* d) {
    // The values of global container fields.
    std::vector<std::array<uint8_t, 256>> globals;
    {
        WorkSlot walk;
        constexpr KeyPath level{top::kFields, fields::kGlobalValues};
        if (SlotFindLevel(d->writableFile, level.data(), walk.slot)) {
            std::array<uint8_t, 256> key{}, value{};
            while (SlotNext(walk.slot, key.data(), value.data()))
                if (value[0] != 0 && IsContainerField(d, key.data())) globals.push_back(value);
        }
    }
    const Slot file = First(d);
    const uint8_t kind = objects::kContainer;
    const CountLock held(d, kind);
    if (!held.granted()) return false;
    WorkSlot names;
    if (!SlotFindLevel(file, Under(kind, kObjectsId).data(), names.slot)) return true;
    for (const auto& name : KeysOf(names.slot)) {
        FlavorList entry;
        if (!GetEntry(file, kind, name.data(), &entry)) continue;
        uint32_t used = entry.layoutUseCount;
        for (const auto& g : globals) used += SameKey(g.data(), name.data()) ? 1 : 0;
        if (used != 0) {
            entry.useCount = used;
            PutEntry(file, kind, name.data(), entry);
            continue;
        }
        RemoveChecksumName(file, kind, name.data(), entry.checksum);
        SlotDelete(file, ObjectPath(kind, name.data()).data());
    }
    return true;
}

void CopyObjectsOfKind(uint8_t kind, Slot source, Slot target) {
    if (kind <= objects::kContainer) return CopyObjectsOfLevel(kind, source, target);
    const KeyPath prefix = Prefix(kind);
    WorkSlot from, to;
    if (!SlotFindLevel(source, prefix.data(), from.slot)) return;
    OpenLevels(target, prefix.data());
    SlotFindLevel(target, prefix.data(), to.slot);
    SlotCopyNode(from.slot, to.slot);
}

void CopyObjectsForClone(Slot source, Slot target) {
    for (uint8_t kind : {objects::kLayoutPicture, objects::kFileReference, objects::kRelationship,
                         objects::kValueList})
        CopyObjectsOfKind(kind, source, target);
}

void QueueCachedKeyDeletion(DocumentRecord* d, const uint8_t* key) {
    // The key becomes one segment: its length byte and its bytes.
    if (key[0] > 253) return;
    const KeyPath& queue = kQueuePath;
    OpenLevels(d->scratchFile, queue.data());
    KeyPath entry = queue;
    SlotPutKey(d->scratchFile, entry.Add(PStringView::At(key).bytes()).data());
    d->deletionsPending = 1;
}

bool IdleDeleteQueuedKeys(DocumentRecord* d) {
    const Slot third = d->scratchFile;
    const KeyPath& queue = kQueuePath;
    const KeyPath relationships = Prefix(objects::kRelationship);
    bool relationshipsChanged = false;
    WorkSlot walk;
    bool empty = true;
    if (SlotFindLevel(third, queue.data(), walk.slot)) {
        const uint32_t start = TickCount();
        std::array<uint8_t, 256> entry{};
        while (SlotNextKey(walk.slot, entry.data())) {
            if (TickCount() - start > kIdleDeleteTicks) {
                empty = false;
                break;
            }
            SlotDelete(third, KeyPath(queue).Add(KeyPathView::At(entry.data())).data());
            const uint8_t* queued = &entry[2];  // the component without its length byte
            SlotDelete(third, queued);
            relationshipsChanged = relationshipsChanged || SameKey(queued, relationships.data());
        }
    }
    if (empty) d->deletionsPending = 0;
    if (!relationshipsChanged) return false;
    ReloadRelationships(d, true);
    // Whoever changed the relationships rebuilt the dependency lists in the
    // file itself; the per-user file takes them from there, read under the
    // shared lock. (Copying the other way would put this copy's stale lists,
    // or none, over the fresh ones.)
    constexpr KeyPath dependencies{top::kDependencies};
    // Not read (the lock given up at the question): the relationships wait
    // in the queue for a later idle step to try again.
    if (!CopyLevelLocked(First(d), Fourth(d), dependencies.data()))
        QueueCachedKeyDeletion(d, relationships.data());
    return true;
}
