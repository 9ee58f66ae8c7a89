// The relationship table of each open document and the back references
// between documents.
//
// Entries are reached by index and the table's address is taken afresh
// after every call that may open a file: opening one allocates memory, and
// the table handle is relocatable.
#include "app/records/relationships.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "app/files/documents.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/records/related_cache.h"
#include "app/records/relationship_loading.h"
#include "app/slots/key_paths.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"

namespace {

using relations::kKeyRoom;

constexpr int16_t kMissingList = 4, kRelationshipMissing = 17;
constexpr OSErr kMemoryFull = -108;

int16_t g_tableLimit = 0;

bool Empty(const uint8_t* key) {
    return !key || key[0] == 0;
}

RelationshipEntry* Entries(DocumentRecord* doc) {
    return doc->relationships ? reinterpret_cast<RelationshipEntry*>(*doc->relationships) : nullptr;
}

DocumentRecord** BackReferences(DocumentRecord* doc) {
    return doc->backReferences ? reinterpret_cast<DocumentRecord**>(*doc->backReferences) : nullptr;
}

// The index of the entry whose key equals key bytewise, -1 when none does.
int16_t FindEntry(DocumentRecord* doc, const uint8_t* key) {
    const RelationshipEntry* e = Entries(doc);
    for (int16_t i = 0; i < doc->relationshipCount; ++i)
        if (SameKey(e[i].key, key)) return i;
    return -1;
}

// One more item of itemSize bytes at the end of the array; false (the
// memory error reported, the array as it was) when it cannot grow.
bool GrowByOne(Handle* items, int16_t* count, size_t itemSize, int16_t limit) {
    const bool room = *count != SHRT_MAX && (limit <= 0 || *count < limit);
    if (room) NewOrDisposeHandle(items, true);
    if (!room || !*items || GrowHandle(*items, int32_t(itemSize)) != noErr) {
        ReportError(kMemoryFull);
        return false;
    }
    ++*count;
    return true;
}

void FreeItems(Handle* items, int16_t* count) {
    if (*items) DisposeHandle(*items);
    *items = nullptr;
    *count = 0;
}

// Resolves the entry's related document and records it (state 2), the
// target learning of doc; unresolved it stays when the file is not found or
// cannot be opened.
void ResolveRelationshipTarget(DocumentRecord* doc, uint8_t openArgument, int16_t index) {
    const RelationshipEntry entry = Entries(doc)[index];
    FileSpec spec{};
    if (!ResolveRelatedFile(doc, entry, &spec, openArgument != 0)) return;
    DocumentRecord* target = OpenRelatedFile(doc, openArgument != 0, &spec);
    if (!target) return;
    RelationshipEntry& e = Entries(doc)[index];
    e.target = target;
    e.state = relations::kResolved;
    UpdateBackReferences(target, true, false);
}

// Resolves when asked and still unresolved; the entry's index or -1.
int16_t LookUp(DocumentRecord* doc, const uint8_t* key, bool open, uint8_t openArgument) {
    const int16_t i = FindEntry(doc, key);
    if (i >= 0 && open && !Entries(doc)[i].target) ResolveRelationshipTarget(doc, openArgument, i);
    return i;
}

void AddBackReference(DocumentRecord* target, DocumentRecord* referrer) {
    DocumentRecord** list = BackReferences(target);
    for (int16_t i = 0; i < target->backReferenceCount; ++i)
        if (list[i] == referrer) return;
    if (!GrowByOne(&target->backReferences, &target->backReferenceCount, sizeof(DocumentRecord*),
                   0))
        return;
    BackReferences(target)[target->backReferenceCount - 1] = referrer;
}

void RemoveBackReference(DocumentRecord* from, DocumentRecord* referrer) {
    DocumentRecord** list = BackReferences(from);
    for (int16_t i = 0; i < from->backReferenceCount; ++i) {
        if (list[i] != referrer) continue;
        std::memmove(list + i, list + i + 1,
                     size_t(from->backReferenceCount - i - 1) * sizeof(DocumentRecord*));
        --from->backReferenceCount;
        SetHandleSize(from->backReferences,
                      uint32_t(size_t(from->backReferenceCount) * sizeof(DocumentRecord*)));
        return;
    }
}

// The placeholder of a relationship that is not there; false.
bool Missing(uint8_t* name) {
    GetIndexedString(name, kMissingList, kRelationshipMissing);
    return false;
}

}  // namespace

// ---- Stored form --------------------------------------------------------------------------

void LoadRelationshipRecord(std::span<const uint8_t, relations::kRecordSize> stored,
                            RelationshipRecord* record) {
    record->options = uint16_t(stored[0] << 8 | stored[1]);
    std::memcpy(record->matchHere, &stored[2], kKeyRoom);
    std::memcpy(record->matchThere, &stored[8], kKeyRoom);
    std::memcpy(record->fileReference, &stored[14], kKeyRoom);
    std::memcpy(record->reserved, &stored[20], sizeof record->reserved);
}

void StoreRelationshipRecord(const RelationshipRecord& record,
                             std::span<uint8_t, relations::kRecordSize> stored) {
    stored[0] = uint8_t(record.options >> 8);
    stored[1] = uint8_t(record.options);
    std::memcpy(&stored[2], record.matchHere, kKeyRoom);
    std::memcpy(&stored[8], record.matchThere, kKeyRoom);
    std::memcpy(&stored[14], record.fileReference, kKeyRoom);
    std::memcpy(&stored[20], record.reserved, sizeof record.reserved);
}

// ---- Lookup ----------------------------------------------------------------------------

bool FindRelationship(DocumentRecord* doc, const uint8_t* key, bool open, DocumentRecord** target) {
    return FindRelationshipEx(doc, key, open, 0, target);
}

bool FindRelationshipEx(DocumentRecord* doc, const uint8_t* key, bool open, uint8_t openArgument,
                        DocumentRecord** target) {
    if (Empty(key)) {
        *target = doc;
        return true;
    }
    const int16_t i = LookUp(doc, key, open, openArgument);
    *target = i >= 0 ? Entries(doc)[i].target : nullptr;
    return *target != nullptr;
}

int16_t OpenRelationship(DocumentRecord* doc, const uint8_t* key, DocumentRecord** target,
                         uint8_t* matchHere, uint8_t* matchThere, uint16_t* options,
                         uint8_t openArgument) {
    *target = nullptr;
    if (Empty(key)) {
        *target = doc;
        return 0;
    }
    const int16_t i = LookUp(doc, key, true, openArgument);
    if (i < 0) return relations::kNoSuchRelationship;
    const RelationshipEntry& e = Entries(doc)[i];
    *target = e.target;
    if (matchHere) SetKey({matchHere, kKeyRoom}, e.record.matchHere);
    if (matchThere) SetKey({matchThere, kKeyRoom}, e.record.matchThere);
    if (options) *options = e.record.options;
    return *target ? 0 : 1;
}

bool NextRelationship(DocumentRecord* doc, int16_t* index, DocumentRecord** target, uint8_t* key,
                      RelationshipRecord* record) {
    const RelationshipEntry* e = Entries(doc);
    int16_t i = int16_t(*index + 1);
    while (i < doc->relationshipCount && e[i].state == relations::kFree) ++i;
    *index = i;
    if (i >= doc->relationshipCount) return false;
    if (target) *target = e[i].target;
    if (key) SetKey({key, kKeyRoom}, e[i].key);
    if (record) *record = e[i].record;
    return true;
}

bool GetRelationFields(DocumentRecord* doc, const uint8_t* key, uint8_t* matchHere,
                       uint8_t* matchThere) {
    if (Empty(key)) {
        matchHere[0] = matchThere[0] = 0;
        return false;
    }
    const int16_t i = FindEntry(doc, key);
    if (i < 0) return false;
    SetKey({matchHere, kKeyRoom}, Entries(doc)[i].record.matchHere);
    SetKey({matchThere, kKeyRoom}, Entries(doc)[i].record.matchThere);
    return true;
}

bool GetRelationshipOptions(DocumentRecord* doc, const uint8_t* key, uint16_t* options) {
    const int16_t i = Empty(key) ? -1 : FindEntry(doc, key);
    if (i < 0) return false;
    *options = Entries(doc)[i].record.options;
    return true;
}

bool GetRelationshipRecord(DocumentRecord* doc, const uint8_t* key, RelationshipRecord* record) {
    const int16_t i = Empty(key) ? -1 : FindEntry(doc, key);
    if (i < 0) return false;
    *record = Entries(doc)[i].record;
    return true;
}

bool GetRelatedFileName(DocumentRecord* doc, const uint8_t* key, uint8_t* name) {
    const int16_t i = Empty(key) ? -1 : FindEntry(doc, key);
    if (i < 0) return false;
    FileSpec spec{};
    if (!ResolveRelatedFile(doc, Entries(doc)[i], &spec, false)) return false;
    std::memcpy(name, FileSpecName(&spec), size_t(FileSpecName(&spec)[0]) + 1);
    return true;
}

// ---- Names --------------------------------------------------------------------------------

bool RelationshipName(DocumentRecord* doc, const uint8_t* key, uint8_t* name) {
    if (!Empty(key) && GetObjectName(doc, objects::kRelationship, key, name, true)) return true;
    return Missing(name);
}

bool RelationshipEntryName(DocumentRecord* doc, const uint8_t* key, uint8_t* name) {
    if (!Empty(key) && GetObjectEntry(doc->databaseFile, objects::kRelationship, key, name))
        return true;
    return Missing(name);
}

// ---- Changing the table ------------------------------------------------------------------

void SetRelationshipEntry(DocumentRecord* doc, const uint8_t* key,
                          const RelationshipRecord& record) {
    int16_t i = FindEntry(doc, key);
    for (int16_t j = 0; i < 0 && j < doc->relationshipCount; ++j)
        if (Entries(doc)[j].state == relations::kFree) i = j;
    if (i < 0) {
        if (!GrowByOne(&doc->relationships, &doc->relationshipCount, sizeof(RelationshipEntry),
                       g_tableLimit))
            return;
        i = int16_t(doc->relationshipCount - 1);
    }
    SetRelationshipEntryFields(&Entries(doc)[i], &record, nullptr, relations::kUnresolved, key);
}

RelationshipEntry* AppendRelationshipEntry(DocumentRecord* doc) {
    if (!GrowByOne(&doc->relationships, &doc->relationshipCount, sizeof(RelationshipEntry),
                   g_tableLimit))
        return nullptr;
    return &Entries(doc)[doc->relationshipCount - 1];
}

void EmptyRelationshipTable(DocumentRecord* doc) {
    FreeItems(&doc->relationships, &doc->relationshipCount);
    NewOrDisposeHandle(&doc->relationships, true);
}

void RemoveRelationshipEntry(DocumentRecord* doc, const uint8_t* key) {
    const int16_t i = Empty(key) ? -1 : FindEntry(doc, key);
    if (i >= 0)
        SetRelationshipEntryFields(&Entries(doc)[i], nullptr, nullptr, relations::kFree, nullptr);
}

// ---- Life of the table ----------------------------------------------------------------------

void InitRelationshipTable(DocumentRecord* doc) {
    FreeItems(&doc->backReferences, &doc->backReferenceCount);
    LoadRelationshipTable(doc);
}

void DisposeRelationshipInfo(DocumentRecord* doc) {
    UpdateBackReferences(doc, false, false);
    FreeItems(&doc->backReferences, &doc->backReferenceCount);
    FreeItems(&doc->relationships, &doc->relationshipCount);
}

void ReloadRelationships(DocumentRecord* doc, bool reload) {
    if (reload) LoadRelationshipTable(doc);
    UpdateBackReferences(nullptr, true, true);
    ClearRelatedCache(doc);
}

void UpdateBackReferences(DocumentRecord* doc, bool add, bool rebuild) {
    if (rebuild)
        for (DocumentRecord* e = OpenFileListHead(); e; e = e->next)
            FreeItems(&e->backReferences, &e->backReferenceCount);
    for (DocumentRecord* e = OpenFileListHead(); e; e = e->next) {
        if (!add) RemoveBackReference(e, doc);
        for (int16_t i = 0; i < e->relationshipCount; ++i) {
            RelationshipEntry& entry = Entries(e)[i];
            if (entry.state != relations::kResolved) continue;
            if (!add && entry.target == doc) {
                entry.target = nullptr;
                entry.state = relations::kUnresolved;
            } else if (add && (rebuild || entry.target == doc)) {
                AddBackReference(entry.target, e);
            }
        }
    }
}

// ---- Related files ------------------------------------------------------------------------

bool ResolveRelatedFile(DocumentRecord* doc, const RelationshipEntry& entry, FileSpec* spec,
                        bool quiet) {
    if (entry.record.fileReference[0] == 0) {
        *spec = doc->spec;
        return true;
    }
    return ResolveFileReference(doc, objects::kFileReference, entry.record.fileReference, spec,
                                false, !quiet, true);
}

bool ChooseRelatedFileReference(DocumentRecord* doc, FileSpec* spec, uint8_t* reference) {
    std::memset(reference, 0, kKeyRoom);
    DocumentRecord* related = OpenRelatedFile(doc, false, spec);
    if (!related) return false;
    if (related != doc) {
        std::array<uint8_t, 256> name{};
        AddFileReference(doc, &related->spec, name.data());
        SetKey({reference, kKeyRoom}, name.data());
    }
    return true;
}

bool AddRelatedFileUse(DocumentRecord* doc, const uint8_t* reference) {
    return Empty(reference) || AddFileReferenceUse(doc, reference);
}

void ReleaseRelatedFileUse(DocumentRecord* doc, const uint8_t* reference) {
    if (!Empty(reference)) ReleaseFileReferenceUse(doc, reference);
}

void FillRelationRecord(RelationshipRecord* record, const uint8_t* matchHere,
                        const uint8_t* fileReference, const uint8_t* matchThere,
                        const uint8_t* reserved, uint16_t options, bool clear) {
    if (clear) *record = RelationshipRecord{};
    record->options = options;
    if (matchHere) SetKey({record->matchHere, kKeyRoom}, matchHere);
    if (fileReference) SetKey({record->fileReference, kKeyRoom}, fileReference);
    if (matchThere) SetKey({record->matchThere, kKeyRoom}, matchThere);
    if (reserved) {
        const size_t n = std::min<size_t>(reserved[0], sizeof record->reserved - 1);
        std::memset(record->reserved, 0, sizeof record->reserved);
        record->reserved[0] = uint8_t(n);
        std::memcpy(record->reserved + 1, reserved + 1, n);
    }
}

void SetRelationshipTableLimitForTest(int16_t limit) {
    g_tableLimit = limit;
}
