// The named-object store over the document's first slot, with whole key
// paths from the file's root.
#include "app/records/named_objects.h"

#include <array>
#include <cstring>
#include <vector>

#include "app/files/documents.h"
#include "app/records/catalog_keys.h"
#include "app/records/long_value_slots.h"
#include "app/shell/memory_calls.h"
#include "win/memory.h"

namespace {

using slots::Slot;

constexpr uint8_t kEntryId = 1;    // K1: the entry under the name; the checksum index under P
constexpr uint8_t kObjectsId = 5;  // K5: the objects
constexpr OSType kEmbedded = FourChars("EMBO");

// A key path being built: the segments of each part appended in turn.
struct Path {
    std::array<uint8_t, 256> b{};
    Path& Add(const uint8_t* path) {
        std::memcpy(b.data() + 1 + b[0], path + 1, path[0]);
        b[0] = uint8_t(b[0] + path[0]);
        return *this;
    }
    Path& Catalog(uint8_t id) {
        const uint8_t key[3] = {2, 1, id};
        return Add(key);
    }
    const uint8_t* data() const { return b.data(); }
};

// A slot of the store's own, freed when done.
struct TempSlot {
    Slot slot = slots::kNoSlot;
    TempSlot() { NewSlot(&slot); }
    ~TempSlot() {
        if (slot != slots::kNoSlot) SlotFreeId(slot);
    }
    TempSlot(const TempSlot&) = delete;
    TempSlot& operator=(const TempSlot&) = delete;
};

Slot FileOf(const DocumentRecord* doc) {
    return doc->workingFile;
}

Path Prefix(uint8_t kind) {
    Path p;
    GetNameIndexPrefix(kind, p.b.data());
    return p;
}
Path ObjectPath(uint8_t kind, const uint8_t* name) {
    Path p = Prefix(kind);
    p.Catalog(kObjectsId).Add(name);
    return p;
}
Path EntryPath(uint8_t kind, const uint8_t* name) {
    Path p = ObjectPath(kind, name);
    p.Catalog(kEntryId);
    return p;
}
Path FlavorPath(uint8_t kind, const uint8_t* name, OSType type) {
    uint8_t key[6];
    FlavorKey(type, key);
    Path p = ObjectPath(kind, name);
    p.Add(key);
    return p;
}
Path ChecksumPath(uint8_t kind, uint32_t checksum) {
    const uint8_t key[6] = {5,
                            4,
                            uint8_t(checksum >> 24),
                            uint8_t(checksum >> 16),
                            uint8_t(checksum >> 8),
                            uint8_t(checksum)};
    Path p = Prefix(kind);
    p.Catalog(kEntryId).Add(key);
    return p;
}

// Makes every level along the path, each from the file's root.
void OpenLevels(Slot file, const uint8_t* path) {
    TempSlot level;
    Path prefix;
    for (size_t at = 1; at < size_t(path[0]) + 1; at += size_t(path[at]) + 1) {
        std::memcpy(prefix.b.data() + 1 + prefix.b[0], path + at, size_t(path[at]) + 1);
        prefix.b[0] = uint8_t(prefix.b[0] + path[at] + 1);
        SlotOpenLevel(file, prefix.data(), level.slot);
    }
}

bool GetEntry(Slot file, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    ClearFlavorList(entry);
    std::array<uint8_t, 256> value{};
    if (!SlotGet(file, EntryPath(kind, name).data(), value.data())) return false;
    return LoadFlavorList(std::span<const uint8_t>(value.data() + 1, value[0]), entry);
}

void PutEntry(Slot file, uint8_t kind, const uint8_t* name, const FlavorList& entry) {
    std::array<uint8_t, 256> value{};
    value[0] = uint8_t(StoreFlavorList(entry, std::span<uint8_t>(value.data() + 1, 255)));
    SlotPut(file, EntryPath(kind, name).data(), value.data());
}

void CopyName(uint8_t* to, const uint8_t* from) {
    std::memcpy(to, from, size_t(from[0]) + 1);
}

bool SameName(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// A flavour's bytes in memory, whatever holds them.
std::vector<uint8_t> ItemBytes(uint64_t data, uint8_t kind) {
    const uint32_t size = FlavorDataSize(data, kind);
    std::vector<uint8_t> bytes(size);
    if (size == 0) return bytes;
    if (kind == kFlavorHandle) {
        std::memcpy(bytes.data(), *reinterpret_cast<Handle>(static_cast<uintptr_t>(data)), size);
    } else {
        HGLOBAL g = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(data));
        if (const void* p = GlobalLock(g)) std::memcpy(bytes.data(), p, size);
        GlobalUnlock(g);
    }
    return bytes;
}

std::vector<uint8_t> StoredFlavor(Slot file, uint8_t kind, const uint8_t* name, OSType type,
                                  bool* found) {
    Handle h = nullptr;
    int32_t length = 0;
    *found = SlotBigGet(file, FlavorPath(kind, name, type).data(), &h, &length);
    std::vector<uint8_t> bytes;
    if (*found && h && length > 0)
        bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + length);
    if (h) DisposeHandle(h);
    return bytes;
}

uint32_t TotalLength(const FlavorList& entry) {
    uint32_t total = 0;
    for (uint16_t i = 0; i < entry.count; ++i) total += uint32_t(entry.items[i].data);
    return total;
}

// Every flavour's stored bytes in flavour order, after their types.
std::vector<uint8_t> Contents(Slot file, uint8_t kind, const uint8_t* name,
                              const FlavorList& entry) {
    std::vector<uint8_t> all;
    for (uint16_t i = 0; i < entry.count; ++i) {
        bool found = false;
        const auto bytes = StoredFlavor(file, kind, name, entry.items[i].type, &found);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    for (uint16_t i = 0; i < entry.count; ++i)
        for (int s = 24; s >= 0; s -= 8) all.push_back(uint8_t(entry.items[i].type >> s));
    return all;
}

}  // namespace

void GetNameIndexPrefix(uint8_t kind, uint8_t* key) {
    static constexpr uint8_t kPrefixIds[6] = {31, 31, 31, 32, 251, 33};
    key[0] = 2;
    key[1] = 1;
    key[2] = kPrefixIds[kind < 6 ? kind : 0];
}

bool ReadObjectEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    return GetEntry(FileOf(doc), kind, name, entry);
}

void AddNameIndexEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    FlavorList stored;
    if (!GetEntry(FileOf(doc), kind, name, &stored)) return;
    ++stored.useCount;
    if (kind == objects::kLayoutPicture) ++stored.layoutUseCount;
    entry->useCount = stored.useCount;
    entry->layoutUseCount = stored.layoutUseCount;
    PutEntry(FileOf(doc), kind, name, stored);
}

bool RemoveNameIndexEntry(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry,
                          bool decrementOnly) {
    const Slot file = FileOf(doc);
    if (!GetEntry(file, kind, name, entry)) return false;
    if (decrementOnly) {
        if (entry->useCount > 0) --entry->useCount;
        if (kind == objects::kLayoutPicture && entry->layoutUseCount > 0) --entry->layoutUseCount;
        if (entry->useCount > 0) {
            PutEntry(file, kind, name, *entry);
            return false;
        }
    }
    RemoveChecksumName(file, kind, name, entry->checksum);
    SlotDelete(file, ObjectPath(kind, name).data());
    return true;
}

void RemoveChecksumName(Slot slot, uint8_t kind, const uint8_t* name, uint32_t checksum) {
    const Path level = ChecksumPath(kind, checksum);
    TempSlot walk;
    if (!SlotFindLevel(slot, level.data(), walk.slot)) return;
    Path filed = level;
    SlotDelete(slot, filed.Add(name).data());
    std::array<uint8_t, 256> key{};
    if (!SlotFindLevel(slot, level.data(), walk.slot) || !SlotNextKey(walk.slot, key.data()))
        SlotDelete(slot, level.data());
}

bool SameObjectData(DocumentRecord* doc, uint8_t kind, const uint8_t* name, const FlavorList& list,
                    bool skipEmbedded) {
    const Slot file = FileOf(doc);
    FlavorList stored;
    if (!GetEntry(file, kind, name, &stored) || stored.count != list.count) return false;
    for (uint16_t i = 0; i < list.count; ++i) {
        const OSType type = list.items[i].type;
        if (skipEmbedded && type == kEmbedded) continue;
        const std::vector<uint8_t> mine = ItemBytes(list.items[i].data, list.kinds[i]);
        bool matched = false;
        for (uint16_t j = 0; j < stored.count && !matched; ++j) {
            if (stored.items[j].type != type || stored.items[j].data != mine.size()) continue;
            bool found = false;
            matched = StoredFlavor(file, kind, name, type, &found) == mine && found;
        }
        if (!matched) return false;
    }
    return true;
}

bool FindIdenticalObject(DocumentRecord* doc, uint8_t kind, uint8_t* name, const FlavorList& list) {
    TempSlot walk;
    if (!SlotFindLevel(FileOf(doc), ChecksumPath(kind, list.checksum).data(), walk.slot))
        return false;
    std::array<uint8_t, 256> key{};
    while (SlotNextKey(walk.slot, key.data())) {
        if (SameObjectData(doc, kind, key.data(), list, false)) {
            CopyName(name, key.data());
            return true;
        }
    }
    return false;
}

void WriteObject(Slot file, uint8_t kind, const uint8_t* name, FlavorList* list) {
    OpenLevels(file, ObjectPath(kind, name).data());
    for (uint16_t i = 0; i < list->count; ++i) {
        FlavorItem& item = list->items[i];
        const std::vector<uint8_t> bytes = ItemBytes(item.data, list->kinds[i]);
        Handle h = NewHandle(uint32_t(bytes.size()));
        if (!h) continue;
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        SlotBigPut(file, FlavorPath(kind, name, item.type).data(), h, int32_t(bytes.size()));
        DisposeHandle(h);
        item.data = bytes.size();
    }
    PutEntry(file, kind, name, *list);
}

void SaveNamedObject(DocumentRecord* doc, uint8_t kind, uint8_t* name, FlavorList* list, bool isNew,
                     bool noChecksum) {
    const Slot file = FileOf(doc);
    if (isNew && !noChecksum && FindIdenticalObject(doc, kind, name, *list)) {
        AddNameIndexEntry(doc, kind, name, list);
        return;
    }
    if (isNew) {
        list->useCount = 1;
        list->layoutUseCount = kind == objects::kLayoutPicture ? 1 : 0;
        const Path prefix = Prefix(kind);
        OpenLevels(file, prefix.data());
        TempSlot level;
        SlotFindLevel(file, prefix.data(), level.slot);
        std::array<uint8_t, 256> serial{};
        NextSerialNumber(level.slot, serial.data());
        CopyName(name, serial.data());
    } else {
        FlavorList stored;
        if (GetEntry(file, kind, name, &stored)) {
            list->useCount = stored.useCount;
            list->layoutUseCount = stored.layoutUseCount;
            list->revision = uint16_t(stored.revision + 1);
            RemoveChecksumName(file, kind, name, stored.checksum);
        }
    }
    if (!noChecksum) {
        Path filed = ChecksumPath(kind, list->checksum);
        OpenLevels(file, filed.data());
        SlotPutKey(file, filed.Add(name).data());
    }
    WriteObject(file, kind, name, list);
}

bool ReadObjectFlavor(DocumentRecord* doc, uint8_t kind, const uint8_t* name, OSType type,
                      Handle* handle, int32_t* length) {
    *handle = nullptr;
    return SlotBigGet(FileOf(doc), FlavorPath(kind, name, type).data(), handle, length);
}

bool LoadObjectData(DocumentRecord* doc, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    bool all = true;
    for (uint16_t i = 0; i < entry->count; ++i) {
        entry->items[i].data = 0;
        entry->kinds[i] = kFlavorHandle;
        Handle h = nullptr;
        int32_t length = 0;
        if (ReadObjectFlavor(doc, kind, name, entry->items[i].type, &h, &length))
            entry->items[i].data = reinterpret_cast<uintptr_t>(h);
        else
            all = false;
    }
    return all;
}

bool CopyNamedObject(DocumentRecord* source, DocumentRecord* target, uint8_t kind,
                     const uint8_t* name, uint8_t* newName) {
    FlavorList entry;
    if (!ReadObjectEntry(source, kind, name, &entry)) return false;
    if (!LoadObjectData(source, kind, name, &entry)) {
        DisposeFlavorList(&entry);
        return false;
    }
    // Storing turns the items into lengths: the memory is freed through a copy.
    FlavorList memory = entry;
    SaveNamedObject(target, kind, newName, &entry, true, false);
    DisposeFlavorList(&memory);
    return true;
}

void AddObjectUse(DocumentRecord* doc, uint8_t kind, const uint8_t* name) {
    FlavorList entry;
    ClearFlavorList(&entry);
    AddNameIndexEntry(doc, kind, name, &entry);
}

void ReleaseObjectUse(DocumentRecord* doc, uint8_t kind, const uint8_t* name) {
    FlavorList entry;
    RemoveNameIndexEntry(doc, kind, name, &entry, true);
}

int16_t CompareContainers(DocumentRecord* a, DocumentRecord* b, uint8_t kind, const uint8_t* nameA,
                          const uint8_t* nameB) {
    if (a == b && SameName(nameA, nameB)) return 0;
    FlavorList entryA, entryB;
    if (!ReadObjectEntry(a, kind, nameA, &entryA) || !ReadObjectEntry(b, kind, nameB, &entryB))
        return -2;
    if (entryA.checksum == entryB.checksum) {
        FlavorList data = entryA;
        const bool same =
            LoadObjectData(a, kind, nameA, &data) && SameObjectData(b, kind, nameB, data, false);
        DisposeFlavorList(&data);
        if (same) return 0;
    }
    const uint32_t lengthA = TotalLength(entryA), lengthB = TotalLength(entryB);
    if (lengthA != lengthB) return lengthA > lengthB ? 1 : -1;
    const auto bytesA = Contents(FileOf(a), kind, nameA, entryA);
    const auto bytesB = Contents(FileOf(b), kind, nameB, entryB);
    if (bytesA == bytesB) return 0;
    return bytesA > bytesB ? 1 : -1;
}
