// The field-definition cache: 256 entries, each on a recency list (most
// recently used first) and on one of 256 hash chains, or on the free list.
//
// An entry is named by the file number of an open file and the field key.
// Chains are chosen by (file number x 32 + key value) mod 256, the key value
// being the key's bytes after its length byte read as a big-endian number
// (its last four bytes). Entries keep the whole key, so two keys that share
// their last four bytes never share an entry; a key too long to keep is not
// cached (read from the file every time).
//
// An entry also keeps that a field has no summary (the file answered the
// read with nothing, not with an error): records carry keys that name no
// field (the modification count, the empty key), and each index or sort of
// such a record asks for them. FD_PutFieldDefinition turns such an entry
// into the summary it writes; FD_FlushDefinitions drops it like any other.
#include "values/field_def_cache.h"

#include <cstring>
#include <new>

#include "engine/records.h"

namespace engine {
namespace {

constexpr int kEntries = 256;
constexpr int kChains = 256;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint8_t kKeyRoom = 12;  // a length byte and up to 11 key bytes

struct CacheEntry {
    uint16_t newer;  // recency list; on the free list, `older` links it
    uint16_t older;
    uint16_t chain;  // next entry on the same hash chain
    uint32_t fileNumber;
    uint32_t keyValue;
    uint8_t key[kKeyRoom];
    CachedField field;
};

struct DefinitionCache {
    CacheEntry entries[kEntries];
    uint16_t chains[kChains];
    uint16_t freeHead;
    uint16_t newest;
    uint16_t oldest;
};

DefinitionCache* g_cache = nullptr;

uint32_t KeyValue(const uint8_t* key) {
    uint32_t v = 0;
    for (int i = 1; i <= key[0]; ++i) v = v << 8 | key[i];
    return v;
}

uint8_t ChainOf(uint32_t fileNumber, uint32_t keyValue) {
    return static_cast<uint8_t>(fileNumber * 32 + keyValue);
}

bool Cacheable(const uint8_t* key) {
    return key && key[0] > 0 && key[0] < kKeyRoom;
}

bool Names(const CacheEntry& e, uint32_t fileNumber, const uint8_t* key) {
    return e.fileNumber == fileNumber && e.key[0] == key[0] &&
           std::memcmp(e.key + 1, key + 1, key[0]) == 0;
}

void PushNewest(DefinitionCache* c, uint16_t i) {
    CacheEntry& e = c->entries[i];
    e.newer = kNone;
    e.older = c->newest;
    if (c->newest != kNone) c->entries[c->newest].newer = i;
    c->newest = i;
    if (c->oldest == kNone) c->oldest = i;
}

void UnlinkRecency(DefinitionCache* c, uint16_t i) {
    CacheEntry& e = c->entries[i];
    (e.newer != kNone ? c->entries[e.newer].older : c->newest) = e.older;
    (e.older != kNone ? c->entries[e.older].newer : c->oldest) = e.newer;
}

void UnlinkChain(DefinitionCache* c, uint16_t i) {
    uint16_t* link = &c->chains[ChainOf(c->entries[i].fileNumber, c->entries[i].keyValue)];
    while (*link != i) link = &c->entries[*link].chain;
    *link = c->entries[i].chain;
}

// Unlinks a used entry and puts it on the free list.
void Release(DefinitionCache* c, uint16_t i) {
    UnlinkRecency(c, i);
    UnlinkChain(c, i);
    c->entries[i].older = c->freeHead;
    c->freeHead = i;
}

void Reset(DefinitionCache* c) {
    for (uint16_t& head : c->chains) head = kNone;
    for (int i = 0; i < kEntries; ++i)
        c->entries[i].older = static_cast<uint16_t>(i + 1 < kEntries ? i + 1 : kNone);
    c->freeHead = 0;
    c->newest = c->oldest = kNone;
}

// Caches a summary just read: a free entry, or the least recently used one.
void Insert(DefinitionCache* c, uint32_t fileNumber, const uint8_t* key, const CachedField& field) {
    if (c->freeHead == kNone) Release(c, c->oldest);
    const uint16_t i = c->freeHead;
    CacheEntry& e = c->entries[i];
    c->freeHead = e.older;
    e.fileNumber = fileNumber;
    e.keyValue = KeyValue(key);
    std::memcpy(e.key, key, key[0] + 1u);
    e.field = field;
    PushNewest(c, i);
    uint16_t& head = c->chains[ChainOf(fileNumber, e.keyValue)];
    e.chain = head;
    head = i;
}

// A stored record fits any buffer of a block's size.
constexpr uint16_t kRecordRoom = 1024;

}  // namespace

bool FieldDefPath(const uint8_t* key, uint8_t* path) {
    static constexpr uint8_t kHead[] = {1, 3, 1, 5};
    static constexpr uint8_t kTail[] = {1, 2};
    if (!key || key[0] == 0 || key[0] > 255 - sizeof kHead - sizeof kTail) return false;
    path[0] = static_cast<uint8_t>(sizeof kHead + key[0] + sizeof kTail);
    std::memcpy(path + 1, kHead, sizeof kHead);
    std::memcpy(path + 1 + sizeof kHead, key + 1, key[0]);
    std::memcpy(path + 1 + sizeof kHead + key[0], kTail, sizeof kTail);
    return true;
}

CachedField* CachedDefinition(uint32_t fileNumber, const uint8_t* key) {
    DefinitionCache* c = g_cache;
    if (!c || !Cacheable(key)) return nullptr;
    // The index and sort code asks for one field many times in a row.
    if (c->newest != kNone && Names(c->entries[c->newest], fileNumber, key))
        return &c->entries[c->newest].field;
    for (uint16_t i = c->chains[ChainOf(fileNumber, KeyValue(key))]; i != kNone;
         i = c->entries[i].chain) {
        if (!Names(c->entries[i], fileNumber, key)) continue;
        UnlinkRecency(c, i);
        PushNewest(c, i);
        return &c->entries[i].field;
    }
    return nullptr;
}

int CachedDefinitionCount() {
    int n = 0;
    if (g_cache)
        for (uint16_t i = g_cache->newest; i != kNone; i = g_cache->entries[i].older)
            n += g_cache->entries[i].field.found;
    return n;
}

}  // namespace engine

using namespace engine;

QX_EXPORT uint8_t WINAPI FD_InitDefinitions(void) {
    FD_DisposeDefinitions();
    g_cache = new (std::nothrow) DefinitionCache;
    if (!g_cache) return 0;
    Reset(g_cache);
    return 1;
}

QX_EXPORT void WINAPI FD_DisposeDefinitions(void) {
    delete g_cache;
    g_cache = nullptr;
}

QX_EXPORT uint8_t WINAPI FD_GetFieldDefinition(uint16_t file, const uint8_t* fieldKey,
                                               FieldDefSummary* out) {
    const FileRecord* record = LocalGetFilePtr(file);
    if (!record) return 0;
    // A key the cache holds is a field key: its path is made only for a read.
    if (const CachedField* cached = CachedDefinition(record->fileNumber, fieldKey)) {
        if (!cached->found) return 0;
        *out = cached->summary;
        return 1;
    }
    uint8_t path[256];
    if (!FieldDefPath(fieldKey, path)) return 0;
    uint8_t value[kRecordRoom];
    uint16_t length = 0;
    if (!LocalGet(file, path, value, &length)) {
        // Only a read that found nothing says the field has no summary.
        if (g_cache && Cacheable(fieldKey) && LocalLastError(file) == 0)
            Insert(g_cache, record->fileNumber, fieldKey, CachedField{false, {}});
        return 0;
    }
    // A shorter record leaves the rest 0; an empty one (class 0) is no field.
    uint8_t bytes[kFieldDefBytes] = {};
    if (length > 0) std::memcpy(bytes, value, length < kFieldDefBytes ? length : kFieldDefBytes);
    ReadFieldDefSummary(bytes, out);
    if (g_cache && Cacheable(fieldKey))
        Insert(g_cache, record->fileNumber, fieldKey, CachedField{true, *out});
    return 1;
}

QX_EXPORT void WINAPI FD_FlushDefinitions(uint16_t file, const uint8_t* fieldKey) {
    DefinitionCache* c = g_cache;
    if (!c) return;
    uint32_t fileNumber = 0;
    if (file != kAllFiles) {
        const FileRecord* record = LocalGetFilePtr(file);
        if (!record) return;
        fileNumber = record->fileNumber;
    }
    for (uint16_t i = c->newest; i != kNone;) {
        const CacheEntry& e = c->entries[i];
        const uint16_t next = e.older;
        if ((file == kAllFiles || e.fileNumber == fileNumber) &&
            (!fieldKey || Names(e, e.fileNumber, fieldKey)))
            Release(c, i);
        i = next;
    }
}
