// The relationship-instance table, its claims and accessors, and the cache
// of record-node slots.
#include "app/records/relation_table.h"

#include <cstdlib>
#include <cstring>

#include "app/records/field_values.h"
#include "app/records/related_sets.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

RelationInstance g_table[kRelationTableSize];

struct RecordNodeEntry {
    RelationInstance* instance = nullptr;
    uint8_t busy = 0;
    uint8_t globals = 0;
    uint8_t revert = 0;
    Slot slot = kNoSlot;
};
RecordNodeEntry g_nodes[kRecordNodeCacheSize];

void EmptyEntry(RecordNodeEntry& e) {
    e.instance = nullptr;
    e.busy = e.globals = e.revert = 0;
    UnbindSlot(e.slot);
}

void FreeSavedScan(RelationInstance* r) {
    std::free(r->savedScan);
    r->savedScan = nullptr;
}

// Positions s on the node an entry stands for; false when it is missing.
bool PositionNode(RelationInstance* r, uint8_t globals, Slot s) {
    DocumentRecord* d = r->document;
    if (globals) {
        const KeyPath path{top::kFields, fields::kGlobalValues};
        SlotOpenLevel(d->writableFile, path.data(), s);
        return true;
    }
    if (r->requestMode) {
        KeyPath path;
        path.Add(KeyPathView::At(r->levelPath.data())).Add(KeyPathView::At(r->recordKey.data()));
        return SlotFindLevel(r->levelSlot, path.data(), s);
    }
    return FindRecordNode(r, s, 0);
}

// Positions s on the revert buffer, created when missing; true when it was.
bool PositionRevertBuffer(RelationInstance* r, Slot s) {
    KeyPath path{top::kDocument, document::kSavedValues};
    path.Add(KeyPathView::At(r->recordKey.data()));
    const DocumentRecord* d = r->document;
    const Slot file = r->requestMode ? d->writableFile : d->scratchFile;
    if (SlotFindLevel(file, path.data(), s)) return false;
    SlotCreateLevel(file, path.data(), s);
    return true;
}

// Steps 1 to 4 of a cached request; the entry's index, or -1 for none.
int ClaimNodeEntry(RelationInstance* r, uint8_t globals, uint8_t revert, bool* reused) {
    *reused = false;
    for (int i = 0; i < kRecordNodeCacheSize; ++i) {
        RecordNodeEntry& e = g_nodes[i];
        if (!e.busy && e.instance == r && e.globals == globals && e.revert == revert) {
            e.busy = 1;
            ++RecordState().recordNodesOpen;
            *reused = true;
            return i;
        }
    }
    int candidate = -1;
    for (int i = 0; i < kRecordNodeCacheSize; ++i)
        if (!g_nodes[i].instance && g_nodes[i].slot != kNoSlot) candidate = i;
    if (candidate < 0)
        for (int i = 0; i < kRecordNodeCacheSize && candidate < 0; ++i)
            if (!g_nodes[i].busy && g_nodes[i].instance && g_nodes[i].instance != r) candidate = i;
    if (candidate < 0) return -1;
    RecordNodeEntry& e = g_nodes[candidate];
    e.instance = r;
    e.busy = 1;
    e.globals = globals;
    e.revert = revert;
    ++RecordState().recordNodesOpen;
    return candidate;
}

}  // namespace

RecordLayerState& RecordState() {
    static RecordLayerState state;
    return state;
}

void InitRelationTables() {
    for (RelationInstance& r : g_table) r = RelationInstance{};
    for (RecordNodeEntry& e : g_nodes) {
        e = RecordNodeEntry{};
        NewSlot(&e.slot);
    }
    RecordState().Reset();
}

void ResetRelationTablesForTest() {
    for (RelationInstance& r : g_table) {
        std::free(r.savedScan);
        r = RelationInstance{};
    }
    for (RecordNodeEntry& e : g_nodes) e = RecordNodeEntry{};
    RecordState().Reset();
}

RelationInstance* RelationTableEntry(int i) {
    return &g_table[i];
}

// ---- Claims -------------------------------------------------------------------------

bool AllocRelationInstance(DocumentRecord* d, RelationInstance** out) {
    *out = nullptr;
    // The count can reach the table's size; the search starts inside it.
    const int start = std::min<int>(RecordState().relationsInUse, kRelationTableSize - 1);
    int i = start;
    while (g_table[i].document) {
        i = i == 0 ? kRelationTableSize - 1 : i - 1;
        if (i == start) return false;
    }
    RelationInstance* r = &g_table[i];
    r->document = d;
    r->next = d->instances;
    d->instances = r;
    ++RecordState().relationsInUse;
    *out = r;
    return true;
}

void ResetRelationInstance(RelationInstance* r) {
    *r = RelationInstance{};
    CopyKey(r->recordKey, kNoRecordKey.data());
}

void ReleaseRelationInstance(RelationInstance* r) {
    if (!r->document) return;
    RelationInstance** link = &r->document->instances;
    while (*link && *link != r) link = &(*link)->next;
    if (*link) *link = r->next;
    // The entry may next serve another set: it no longer names the sorted one.
    if (r->document->sortedInstance == r) r->document->sortedInstance = nullptr;
    FreeSavedScan(r);
    ResetRelationInstance(r);
    --RecordState().relationsInUse;
}

Slot LevelSlotFor(const DocumentRecord* d, const uint8_t* path) {
    static const KeyPath kAll{top::kAllRecords};
    static const KeyPath kFound{top::kFoundSet};
    static const KeyPath kRequests{top::kFindRequests, kind::kItems};
    if (path && SameKey(path, kAll.data())) return d->readOnly ? d->perUserFile : d->writableFile;
    if (path && (SameKey(path, kFound.data()) || SameKey(path, kRequests.data())))
        return d->writableFile;
    return d->scratchFile;
}

bool OpenRelationInstance(DocumentRecord* d, const uint8_t* recordKey, const uint8_t* path,
                          uint8_t requestMode, RelationInstance** out) {
    if (!AllocRelationInstance(d, out)) return false;
    RelationInstance* r = *out;
    CopyKey(r->levelPath, path);
    r->levelSlot = LevelSlotFor(d, r->levelPath.data());
    r->requestMode = requestMode;
    if (recordKey) CopyKey(r->recordKey, recordKey);
    return true;
}

bool CloneRelationInstance(RelationInstance* r, uint8_t keepEditState, RelationInstance** out) {
    if (!AllocRelationInstance(r->document, out)) return false;
    RelationInstance* c = *out;
    RelationInstance* const next = c->next;
    *c = *r;
    c->next = next;
    c->walkStack = nullptr;
    if (!keepEditState) {
        const RelationInstance fresh{};
        c->editDepth = fresh.editDepth;
        c->editCopyTaken = fresh.editCopyTaken;
        c->modified = fresh.modified;
        c->isNew = fresh.isNew;
        c->editable = fresh.editable;
        c->directMode = fresh.directMode;
        c->notifyWindows = fresh.notifyWindows;
        c->recalcDependents = fresh.recalcDependents;
        c->dependentsPending = fresh.dependentsPending;
        c->fieldChangeHook = fresh.fieldChangeHook;
        c->relatedChanged = fresh.relatedChanged;
        c->bumpModCount = fresh.bumpModCount;
        c->cacheStale = fresh.cacheStale;
        c->inheritPath = fresh.inheritPath;
    }
    if (r->savedScan) {
        c->savedScan = static_cast<uint8_t*>(std::malloc(kSavedScanBytes));
        if (c->savedScan) std::memcpy(c->savedScan, r->savedScan, kSavedScanBytes);
    }
    return true;
}

bool CopyRelationInstance(RelationInstance* r, RelationInstance** out) {
    return CloneRelationInstance(r, 0, out);
}

void CloseRelationInstance(RelationInstance** instance) {
    RelationInstance* r = *instance;
    if (!r) return;
    ReleaseRecordNodeSlots(r, 1);
    if (r->cacheStale && r->source) RebuildStaleRelatedLevels(r);
    ReleaseRelationInstance(r);
    *instance = nullptr;
}

// ---- Record nodes -----------------------------------------------------------------------

bool OpenRecordNode(RelationInstance* r, uint8_t globals, Slot* slot) {
    bool reused = false;
    const int i = ClaimNodeEntry(r, globals, 0, &reused);
    if (i < 0) {
        NewSlot(slot);
        ++RecordState().recordNodesOpen;
        if (PositionNode(r, globals, *slot)) return true;
        CloseRecordNode(r, slot);
        return false;
    }
    RecordNodeEntry& e = g_nodes[i];
    *slot = e.slot;
    if (reused || PositionNode(r, globals, e.slot)) return true;
    EmptyEntry(e);
    --RecordState().recordNodesOpen;
    *slot = kNoSlot;
    return false;
}

bool OpenRevertBuffer(RelationInstance* r, Slot* slot) {
    bool reused = false;
    const int i = ClaimNodeEntry(r, 0, 1, &reused);
    if (i < 0) {
        NewSlot(slot);
        ++RecordState().recordNodesOpen;
    } else {
        *slot = g_nodes[i].slot;
        if (reused) return false;
    }
    return PositionRevertBuffer(r, *slot);
}

void CloseRecordNode(RelationInstance*, Slot* slot) {
    if (*slot == kNoSlot) return;
    bool cached = false;
    for (RecordNodeEntry& e : g_nodes)
        if (e.slot == *slot) {
            e.busy = 0;
            cached = true;
        }
    if (!cached) SlotFreeId(*slot);
    --RecordState().recordNodesOpen;
    *slot = kNoSlot;
}

void ReleaseRecordNodeSlots(RelationInstance* r, uint8_t discard) {
    for (RecordNodeEntry& e : g_nodes)
        if (e.instance == r) EmptyEntry(e);
    if (discard) {
        FreeSavedScan(r);
        r->scanCursor = 0;
    }
}

void ForgetRecordNodeSlots(DocumentRecord* d, const uint8_t* recordKey) {
    for (RecordNodeEntry& e : g_nodes)
        if (!e.busy && e.instance && e.instance->document == d &&
            (!recordKey || SameKey(e.instance->recordKey.data(), recordKey)))
            EmptyEntry(e);
}

// ---- Lookups and accessors ---------------------------------------------------------------

bool FindEditingInstance(DocumentRecord* d, const uint8_t* recordKey, uint8_t requestMode,
                         uint8_t editingOnly, RelationInstance* skip, RelationInstance** found) {
    for (RelationInstance* r = d->instances; r; r = r->next)
        if (r != skip && r->requestMode == requestMode && (!editingOnly || r->editDepth != 0) &&
            SameKey(r->recordKey.data(), recordKey)) {
            *found = r;
            return true;
        }
    *found = nullptr;
    return false;
}

DocumentRecord* RelationFile(const RelationInstance* r) {
    return r->document;
}
RelationInstance* RelationSource(const RelationInstance* r) {
    return r ? r->source : nullptr;
}
void CopyRelationName(const RelationInstance* r, uint8_t* key) {
    CopyKey(PathRoom(key), r->relationKey.data());
}
void CopyRelationLevelPath(const RelationInstance* r, uint8_t* path) {
    CopyKey(PathRoom(path), r->levelPath.data());
}
void CopyCurrentRecordKey(const RelationInstance* r, uint8_t* key) {
    CopyKey(PathRoom(key), r->recordKey.data());
}
uint16_t RelationFlags(const RelationInstance* r) {
    return r->relationFlags;
}
uint8_t RelationModeFlag(const RelationInstance* r) {
    return r->requestMode;
}
uint16_t RelationScanState(const RelationInstance* r) {
    return r->scanCursor;
}

bool SameRelationInstance(const RelationInstance* a, const RelationInstance* b) {
    if (a == b) return a != nullptr;
    if (!a || !b) return false;
    return a->document == b->document && a->requestMode == b->requestMode &&
           SameKey(a->recordKey.data(), b->recordKey.data());
}

bool RecordIsBeingEdited(const RelationInstance* r) {
    return r->editDepth != 0;
}
bool RecordIsModified(const RelationInstance* r) {
    return r->modified || (r->editOwner && r->editOwner->modified);
}
bool RecordIsNew(const RelationInstance* r) {
    return r->isNew || (r->editOwner && r->editOwner->isNew);
}
bool HasCurrentRecord(const RelationInstance* r) {
    return r && !SameKey(r->recordKey.data(), kNoRecordKey.data());
}

void SetRelationFlag(RelationInstance* r, uint8_t direct) {
    const uint8_t value = RecordState().recordsInEdit != 0 ? 0 : direct;
    if (value == r->directMode) return;
    r->directMode = value;
    ForgetRecordNodeSlots(r->document, nullptr);
}
void SetNotifyWindows(RelationInstance* r, uint8_t value) {
    r->notifyWindows = value;
}
void SetRecalcDependents(RelationInstance* r, uint8_t value) {
    r->recalcDependents = value;
}
void SetRelatedChanged(RelationInstance* r, uint8_t value) {
    r->relatedChanged = value;
}
void SetFieldChangeHook(RelationInstance* r, uint8_t value) {
    r->fieldChangeHook = r->dependentsPending == 0 ? value : 0;
}
