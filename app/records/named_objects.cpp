// The named-object store: entries, sharing by checksum, use counts, reads
// through a guest's local copy, with whole key paths from the file's root.
#include "app/records/named_objects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "app/files/level_transfer.h"
#include "app/records/record_edits.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/host_call.h"
#include "app/slots/long_value_slots.h"
#include "app/support/cursors.h"
#include "app/support/memory_calls.h"
#include "records/object_store.h"
#include "toolbox/memory.h"
#include "win/memory.h"

using namespace objstore;

namespace {

constexpr OSType kEmbedded = FourChars("EMBO");
// Request 53's notice telling other guests that a level changed.
constexpr uint8_t kLevelChangedNotice = 12;

KeyPath FlavorPath(uint8_t kind, const uint8_t* name, OSType type) {
    return ObjectPath(kind, name).Add(FlavorKey(type).view());
}
// The file use counts are kept in, and the one reads go through.
Slot CountFile(const DocumentRecord* d, bool alt) {
    // Use counts and checksum names are kept in the first file, the host's for a guest, while
    // ReadFile gives the second, the guest's local copy. With alt both are the fourth file.
    return alt ? Fourth(d) : First(d);
}
Slot ReadFile(const DocumentRecord* d, bool alt) {
    return alt ? Fourth(d) : Second(d);
}

// Writes the entry to the file and, when the fourth file is another one
// that holds the object too, there as well.
void PutEntryMirrored(DocumentRecord* d, Slot file, uint8_t kind, const uint8_t* name,
                      const FlavorList& entry) {
    PutEntry(file, kind, name, entry);
    // The fourth file is updated only if it already has the entry; otherwise it would gain an
    // entry without the flavours it describes.
    if (Fourth(d) != file && SlotKeyExists(Fourth(d), EntryPath(kind, name).data()))
        PutEntry(Fourth(d), kind, name, entry);
}

// Copies the object from the host file into the local copy.
void FetchObject(DocumentRecord* d, uint8_t kind, const uint8_t* name) {
    PushCursor(kBusyCursor);
    CopyLevelAcrossSlots(First(d), Second(d), ObjectPath(kind, name).data());
    ++d->recordsCached;
    PopCursor();
}

void SendLevelChanged(DocumentRecord* d, uint8_t kind, const uint8_t* name) {
    RequestGuestNotice(First(d), kLevelChangedNotice, ObjectPath(kind, name).data());
}

// A flavour's bytes in place, its memory locked while the view lives.
class ItemView {
  public:
    // An item without bytes is not locked and gives an empty span, so callers need no separate
    // case for it.
    ItemView(uint64_t data, uint8_t kind) : data_(data), kind_(kind) {
        const uint32_t size = FlavorDataSize(data, kind);
        if (size == 0) return;
        const void* p = nullptr;
        if (kind == kFlavorHandle) {
            HLock(AsHandle());
            p = *AsHandle();
        } else {
            p = GlobalLock(AsGlobal());
        }
        if (p) bytes_ = {static_cast<const uint8_t*>(p), size};
        locked_ = true;
    }
    ~ItemView() {
        // Matches the constructor's early return: what was not locked must not be unlocked.
        if (!locked_) return;
        if (kind_ == kFlavorHandle)
            HUnlock(AsHandle());
        else
            GlobalUnlock(AsGlobal());
    }
    // A copy would unlock the same memory a second time when it is destroyed.
    ItemView(const ItemView&) = delete;
    ItemView& operator=(const ItemView&) = delete;
    std::span<const uint8_t> bytes() const { return bytes_; }

  private:
    // In a list in memory the data field carries a handle's bits; in an entry read from the file
    // the same field is a length. A view may be made only of the former.
    Handle AsHandle() const { return reinterpret_cast<Handle>(static_cast<uintptr_t>(data_)); }
    HGLOBAL AsGlobal() const { return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(data_)); }
    uint64_t data_;
    uint8_t kind_;
    bool locked_ = false;
    std::span<const uint8_t> bytes_;
};

std::vector<uint8_t> StoredFlavor(Slot file, uint8_t kind, const uint8_t* name, OSType type,
                                  bool* found) {
    Handle h = nullptr;
    int32_t length = 0;
    *found = SlotBigGet(file, FlavorPath(kind, name, type).data(), &h, &length);
    std::vector<uint8_t> bytes;
    // A missing flavour and an empty one both give an empty vector; found tells them apart.
    if (*found && h && length > 0)
        bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + length);
    if (h) DisposeHandle(h);
    return bytes;
}

// Whether the stored flavour's bytes equal mine. A short value lies under
// the key itself; a long one is a level of pieces under serial keys, ended
// by the total under FF (a text under 00 is not data). The pieces are
// gathered into a transfer-buffer-sized block and compared block by block,
// so the stored value is never held whole.
class StoredComparison {
  public:
    // Only the span is kept, so the bytes behind it must stay locked until Run returns.
    explicit StoredComparison(std::span<const uint8_t> mine) : mine_(mine) {}

    // The flavour is found from a copy of the file's place: the file's own
    // stays on the entry just read, which the use count is read from next.
    bool Run(Slot file, const uint8_t* key) {
        WorkSlot from, level;
        SlotCopyPtr(file, from.slot);
        // No level under the key means a short value, which fits the buffer and is compared in one
        // go.
        if (!SlotFindLevel(from.slot, key, level.slot)) {
            uint16_t length = 0;
            return SlotGetSized(from.slot, key, buffer_, &length) && length == mine_.size() &&
                   std::equal(mine_.begin(), mine_.end(), buffer_.begin());
        }
        SlotVisitNext(level.slot, Take, this);
        // The walk leaves the last pieces in the buffer, so a final Flush compares them. The total
        // is checked last because a stored value that is merely the beginning of mine passes every
        // block: 3 stored bytes against 5 of mine end with compared_ at 3.
        return same_ && Flush() && compared_ == mine_.size();
    }

  private:
    // One entry of the flavour's level: the total ends the walk, the text
    // is passed, a piece joins the buffer (compared first when full).
    static bool Take(void* self, const uint8_t* key, std::span<const uint8_t> piece) {
        auto* c = static_cast<StoredComparison*>(self);
        if (key[0] == 2 && key[1] == 1 && key[2] == 0xFF) return false;  // the total
        if (key[0] == 2 && key[1] == 1 && key[2] == 0) return true;      // the text
        // The piece would not fit, so the full buffer is compared first. A difference ends the
        // walk early and is remembered in same_, since Run cannot tell why the walk stopped.
        if (c->held_ + piece.size() > c->buffer_.size() && !c->Flush()) {
            c->same_ = false;
            return false;
        }
        std::memcpy(c->buffer_.data() + c->held_, piece.data(), piece.size());
        c->held_ += piece.size();
        return true;
    }

    bool Flush() {
        // The length test comes first so that memcmp does not read past mine. With 5 bytes of mine
        // and 6 gathered it fails before any byte is compared.
        const bool same = compared_ + held_ <= mine_.size() &&
                          std::memcmp(buffer_.data(), mine_.data() + compared_, held_) == 0;
        compared_ += held_;
        held_ = 0;
        return same;
    }

    std::span<const uint8_t> mine_;
    std::array<uint8_t, hostcall::kTransferBufferSize> buffer_;
    size_t compared_ = 0, held_ = 0;
    bool same_ = true;
};

bool StoredBytesEqual(Slot file, uint8_t kind, const uint8_t* name, OSType type,
                      std::span<const uint8_t> mine) {
    return StoredComparison(mine).Run(file, FlavorPath(kind, name, type).data());
}

// Adds the items' data as lengths, so it needs an entry as read from the file, not one whose items
// have been loaded as handles.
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

namespace objstore {

// Opens the levels from the outermost inward: for a path of keys A, B, C these are A, then A B,
// then A B C. A path that cannot be parsed opens nothing.
void OpenLevels(Slot file, const uint8_t* path) {
    WorkSlot level;
    const std::optional<KeyPathView> levels = KeyPathView::At(path);
    if (!levels) return;
    KeyPath prefix;
    for (const std::span<const uint8_t> key : levels->segments()) {
        prefix.Add(key);
        SlotOpenLevel(file, prefix.data(), level.slot);
    }
}

// The entry is cleared first, so a missing one leaves an empty list and not the caller's old
// contents. The stored value is a length byte followed by the packed list.
bool GetEntry(Slot file, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    ClearFlavorList(entry);
    std::array<uint8_t, 256> value{};
    if (!SlotGet(file, EntryPath(kind, name).data(), value.data())) return false;
    return LoadFlavorList(std::span<const uint8_t>(value.data() + 1, value[0]), entry);
}

void PutEntry(Slot file, uint8_t kind, const uint8_t* name, const FlavorList& entry) {
    std::array<uint8_t, 256> value{};
    // One length byte limits the packed list to the 255 bytes behind it.
    value[0] = uint8_t(StoreFlavorList(entry, std::span<uint8_t>(value.data() + 1, 255)));
    SlotPut(file, EntryPath(kind, name).data(), value.data());
}

}  // namespace objstore

KeyPath GetNameIndexPrefix(uint8_t kind) {
    using namespace catalog::top;
    // Kinds 0 to 2 share the pictures' prefix, 3 to 5 have their own, and a kind of 6 or more
    // falls back to entry 0.
    static constexpr uint8_t kPrefixIds[6] = {kPictures,       kPictures,      kPictures,
                                              kFileReferences, kRelationships, kValueLists};
    return KeyPath{kPrefixIds[kind < 6 ? kind : 0]};
}

bool LockObjectKind(DocumentRecord* d, uint8_t kind) {
    // A document that does not meet both conditions needs no host lock and gets true at once.
    // UnlockObjectKind repeats the same test so that it releases just what was taken here.
    return !(HasAltSlot(d) && IsSingleSlotDoc(d)) ||
           LockHostKey(First(d), Prefix(kind).data(), kLockShared);
}

void UnlockObjectKind(DocumentRecord* d, uint8_t kind) {
    if (HasAltSlot(d) && IsSingleSlotDoc(d)) UnlockHostKey(First(d), Prefix(kind).data());
}

bool LookupNamedEntry(DocumentRecord* d, uint8_t kind, const uint8_t* name, FlavorList* entry,
                      bool lock, bool alt) {
    // The file reads go through is tried first. Only a cached document without alt goes on to the
    // host's file, and an object found there is copied over, so the next lookup ends here.
    if (GetEntry(ReadFile(d, alt), kind, name, entry)) return true;
    if (!IsCachedDoc(d) || alt) return false;
    PushCursor(kBusyCursor);
    const KeyPath prefix = Prefix(kind);
    if (lock && !LockHostKey(First(d), prefix.data(), kLockShared)) {
        PopCursor();
        return false;  // given up waiting for the writer: not read
    }
    const bool found = GetEntry(First(d), kind, name, entry);
    // The copy is made while the lock is held, so the entry just read and the flavours fetched
    // belong to the same state of the object.
    if (found) FetchObject(d, kind, name);
    if (lock) UnlockHostKey(First(d), prefix.data());
    PopCursor();
    return found;
}

bool ReadObjectEntry(DocumentRecord* d, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    return LookupNamedEntry(d, kind, name, entry, true, false);
}

// Raises the counts on a freshly read entry and passes them back in the caller's list; its other
// fields stay as they were. Without a stored entry nothing happens. The read and the write are
// separate steps, so callers hold the kind's lock around them.
void AddNameIndexEntry(DocumentRecord* d, uint8_t kind, const uint8_t* name, FlavorList* entry,
                       bool alt) {
    const Slot file = CountFile(d, alt);
    FlavorList stored;
    if (!GetEntry(file, kind, name, &stored)) return;
    ++stored.useCount;
    // A layout picture is counted twice over: in the general count and in the layout count.
    if (kind == objects::kLayoutPicture) ++stored.layoutUseCount;
    entry->useCount = stored.useCount;
    entry->layoutUseCount = stored.layoutUseCount;
    PutEntryMirrored(d, file, kind, name, stored);
}

// Returns true only if the object was deleted. With decrementOnly a use count of 2 is stored as 1
// and the result is false, while a count of 1 drops to 0 and the object goes. Without
// decrementOnly it goes whatever its count.
bool RemoveNameIndexEntry(DocumentRecord* d, uint8_t kind, const uint8_t* name, FlavorList* entry,
                          bool decrementOnly, bool alt) {
    const Slot file = CountFile(d, alt);
    if (!GetEntry(file, kind, name, entry)) return false;
    if (decrementOnly) {
        // The test keeps a count that is already 0 from going below it; such an object is deleted.
        if (entry->useCount > 0) --entry->useCount;
        if (kind == objects::kLayoutPicture && entry->layoutUseCount > 0) --entry->layoutUseCount;
        if (entry->useCount > 0) {
            PutEntryMirrored(d, file, kind, name, *entry);
            return false;
        }
    }
    // The checksum comes from the entry read above. The name must leave the checksum index too, or
    // FindIdenticalObject would keep meeting a name whose object is gone.
    RemoveChecksumName(file, kind, name, entry->checksum);
    SlotDelete(file, ObjectPath(kind, name).data());
    if (Fourth(d) != file) SlotDelete(Fourth(d), ObjectPath(kind, name).data());
    return true;
}

void RemoveChecksumName(Slot slot, uint8_t kind, const uint8_t* name, uint32_t checksum) {
    const KeyPath level = ChecksumPath(kind, checksum);
    WorkSlot walk;
    if (!SlotFindLevel(slot, level.data(), walk.slot)) return;
    // Add extends the path it is called on, so the name goes onto a copy and level stays usable
    // below.
    KeyPath filed = level;
    SlotDelete(slot, filed.Add(KeyPathView::At(name)).data());
    std::array<uint8_t, 256> key{};
    // The level is looked up afresh after the delete, so the walk starts at its beginning. If no
    // name is left, the empty checksum level is removed as well.
    if (!SlotFindLevel(slot, level.data(), walk.slot) || !SlotNextKey(walk.slot, key.data()))
        SlotDelete(slot, level.data());
}

// Compares a list in memory with a stored object. The flavour counts must agree, but the order may
// differ, since each flavour of the list is searched for by type. An embedded flavour that is
// skipped still counts towards the number.
bool SameObjectData(DocumentRecord* d, uint8_t kind, const uint8_t* name, const FlavorList& list,
                    bool skipEmbedded, bool alt) {
    FlavorList stored;
    if (!LookupNamedEntry(d, kind, name, &stored, false, alt) || stored.count != list.count)
        return false;
    const Slot file = ReadFile(d, alt);
    for (uint16_t i = 0; i < list.count; ++i) {
        const OSType type = list.items[i].type;
        if (skipEmbedded && type == kEmbedded) continue;
        const ItemView view(list.items[i].data, list.kinds[i]);
        const std::span<const uint8_t> mine = view.bytes();
        bool matched = false;
        for (uint16_t j = 0; j < stored.count && !matched; ++j)
            matched = stored.items[j].type == type && stored.items[j].data == mine.size() &&
                      StoredBytesEqual(file, kind, name, type, mine);
        if (!matched) return false;
    }
    return true;
}

bool FindIdenticalObject(DocumentRecord* d, uint8_t kind, uint8_t* name, const FlavorList& list,
                         bool alt) {
    WorkSlot walk;
    if (!SlotFindLevel(CountFile(d, alt), ChecksumPath(kind, list.checksum).data(), walk.slot))
        return false;
    std::array<uint8_t, 256> key{};
    // Different data can share a checksum, so a name filed under it is just a candidate and
    // SameObjectData decides. The caller's name is overwritten only on a match.
    while (SlotNextKey(walk.slot, key.data())) {
        if (SameObjectData(d, kind, key.data(), list, false, alt)) {
            CopyKey(PathRoom(name), key.data());
            return true;
        }
    }
    return false;
}

// Changes the list as it writes: each item stored has its handle replaced by its length, the form
// an entry has in the file. A caller that must free the memory has to keep a copy of the list
// first.
void WriteObject(Slot file, uint8_t kind, const uint8_t* name, FlavorList* list) {
    OpenLevels(file, ObjectPath(kind, name).data());
    for (uint16_t i = 0; i < list->count; ++i) {
        FlavorItem& item = list->items[i];
        const uint32_t size = FlavorDataSize(item.data, list->kinds[i]);
        const KeyPath key = FlavorPath(kind, name, item.type);
        if (list->kinds[i] == kFlavorHandle) {
            SlotBigPut(file, key.data(), reinterpret_cast<Handle>(uintptr_t(item.data)),
                       int32_t(size));
        } else {
            // Global memory goes through a handle of its own.
            Handle h = NewHandle(size);
            if (!h) continue;
            const ItemView view(item.data, list->kinds[i]);
            if (size != 0) std::memcpy(*h, view.bytes().data(), size);
            SlotBigPut(file, key.data(), h, int32_t(size));
            DisposeHandle(h);
        }
        item.data = size;
    }
    // The entry goes last because the loop has to turn the items into lengths before they can be
    // packed.
    PutEntry(file, kind, name, *list);
}

// Stores a list under the given name, or under one it chooses if isNew, and returns 0 or
// kRecordInUse. For a new object name is an output: a fresh serial or the name of an identical
// object already stored.
int16_t SaveNamedObject(DocumentRecord* d, uint8_t kind, uint8_t* name, FlavorList* list,
                        bool isNew, bool noChecksum, bool hostLock, bool alt) {
    const Slot file = CountFile(d, alt);
    const Slot store = ReadFile(d, alt);
    const KeyPath prefix = Prefix(kind);
    // Either step refused (the user gave up waiting): nothing is stored.
    if (hostLock && !LockHostKey(First(d), prefix.data(), kLockUpdate)) return kRecordInUse;
    // The search for an identical object runs under the update lock; the exclusive one is asked
    // for just before writing. If it is refused, the first lock is released here, so the caller is
    // left holding nothing.
    const auto exclusive = [&] {
        if (!hostLock || LockHostKeyAlt(First(d), prefix.data(), kLockExclusive)) return true;
        UnlockHostKey(First(d), prefix.data());
        return false;
    };
    // An identical object is shared: its use count goes up and name becomes its key. Nothing is
    // written from the list, so its items are still memory, not lengths, on this return.
    if (isNew && !noChecksum && FindIdenticalObject(d, kind, name, *list, alt)) {
        if (!exclusive()) return kRecordInUse;
        AddNameIndexEntry(d, kind, name, list, alt);
        if (hostLock) UnlockHostKey(First(d), prefix.data());
        return 0;
    }
    if (!exclusive()) return kRecordInUse;
    if (isNew) {
        list->useCount = 1;
        list->layoutUseCount = kind == objects::kLayoutPicture ? 1 : 0;
        // The kind's level has to be open before it can be found, as the first object of a kind
        // may have none yet. The serial is then drawn from that level.
        OpenLevels(file, prefix.data());
        WorkSlot level;
        SlotFindLevel(file, prefix.data(), level.slot);
        std::array<uint8_t, 256> serial{};
        NextSerialNumber(level.slot, serial.data());
        CopyKey(PathRoom(name), serial.data());
    } else {
        FlavorList stored;
        if (GetEntry(file, kind, name, &stored)) {
            // Other users of the object are known only to the stored entry, so its counts are
            // carried over into the caller's list.
            list->useCount = stored.useCount;
            list->layoutUseCount = stored.layoutUseCount;
            // The cast wraps the revision, so 65535 is followed by 0.
            list->revision = uint16_t(stored.revision + 1);
            // The old checksum must go before the new one is filed, or the name would stay listed
            // under data it no longer has.
            RemoveChecksumName(file, kind, name, stored.checksum);
        }
    }
    // With noChecksum the name is not filed, so later saves cannot find this object to share it.
    if (!noChecksum) {
        KeyPath filed = ChecksumPath(kind, list->checksum);
        OpenLevels(file, filed.data());
        SlotPutKey(file, filed.Add(KeyPathView::At(name)).data());
    }
    WriteObject(store, kind, name, list);
    // A guest writes into its local copy: the host's file gets the object
    // too, whether or not the caller holds the kind's lock.
    if (store != file) CopyLevelAcrossSlots(store, file, ObjectPath(kind, name).data());
    // Without hostLock the function took no lock, so it releases none, and it sends no notice
    // either.
    if (!hostLock) return 0;
    UnlockHostKey(First(d), prefix.data());
    // Sent once the lock is released, and just for rewritten objects: a new one has a key of its
    // own that replaces nothing.
    if (!isNew) SendLevelChanged(d, kind, name);
    return 0;
}

int16_t SaveNamedObjectW(DocumentRecord* d, uint8_t kind, uint8_t* name, FlavorList* list,
                         bool isNew, bool noChecksum, bool hostLock) {
    return SaveNamedObject(d, kind, name, list, isNew, noChecksum, hostLock, false);
}

// True means that this call brought the object into the local copy. If it was already there the
// answer is false, which keeps ReadObjectFlavorInto from repeating a read that cannot turn out
// differently.
bool RefreshCachedObject(DocumentRecord* d, uint8_t kind, const uint8_t* name) {
    if (!IsCachedDoc(d) || SlotKeyExists(Second(d), EntryPath(kind, name).data())) return false;
    FetchObject(d, kind, name);
    // The copy's outcome is judged by looking for the entry again, since the host may not have the
    // object.
    return SlotKeyExists(Second(d), EntryPath(kind, name).data());
}

void FindNameIndexEntry(DocumentRecord* d, uint8_t kind, uint8_t* prefix, Slot slot, bool alt) {
    const KeyPath p = GetNameIndexPrefix(kind);
    std::memcpy(prefix, p.data(), p.bytes().size());
    SlotFindLevel(ReadFile(d, alt), Under(kind, kObjectsId).data(), slot);
}

bool FindObjectFlavorLevel(DocumentRecord* d, uint8_t kind, const uint8_t* name, OSType type,
                           Slot slot) {
    // Both steps must succeed. When just the flavour is missing, slot has already been set to the
    // object's level although the result is false.
    return SlotFindLevel(Second(d), ObjectPath(kind, name).data(), slot) &&
           SlotKeyExists(slot, FlavorKey(type).data());
}

namespace {

// The flavour read from the second file's level of the object.
bool ReadFlavorHere(DocumentRecord* d, uint8_t kind, const uint8_t* name, OSType type,
                    Handle* handle, int32_t* length) {
    WorkSlot level;
    if (!FindObjectFlavorLevel(d, kind, name, type, level.slot)) return false;
    return SlotBigGet(level.slot, FlavorKey(type).data(), handle, length);
}

}  // namespace

bool ReadObjectFlavorInto(DocumentRecord* d, uint8_t kind, const uint8_t* name, OSType type,
                          int32_t* length, Handle* handle, bool lock) {
    // The lock covers the first read, the fetch from the host and the second read, so all three
    // see the same object.
    const KindLock held(d, kind, lock);
    if (!held.granted()) return false;
    return ReadFlavorHere(d, kind, name, type, handle, length) ||
           (RefreshCachedObject(d, kind, name) &&
            ReadFlavorHere(d, kind, name, type, handle, length));
}

bool ReadObjectFlavor(DocumentRecord* d, uint8_t kind, const uint8_t* name, OSType type,
                      Handle* handle, int32_t* length, bool lock) {
    *handle = nullptr;
    // Starts from a null handle, whereas ReadObjectFlavorInto hands on the one the caller brings.
    return ReadObjectFlavorInto(d, kind, name, type, length, handle, lock);
}

// Turns an entry's lengths into loaded handles, which the caller then has to dispose of. A flavour
// that cannot be read does not stop the others; the result is false if at least one failed.
bool LoadObjectFlavors(Slot slot, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    bool all = true;
    for (uint16_t i = 0; i < entry->count; ++i) {
        // The entry tells each flavour's length: the handle is made that
        // large at once (the read sets it to the bytes it finds).
        const uint32_t stored = uint32_t(entry->items[i].data);
        // The length is taken out before the read, so a flavour that fails leaves 0 and not a
        // number that would later pass for a handle.
        entry->items[i].data = 0;
        entry->kinds[i] = kFlavorHandle;
        // A length of 0 or above the limit gets no handle in advance; the read then starts from
        // null.
        Handle h = stored > 0 && stored <= kMaxHandleSize ? NewHandle(stored) : nullptr;
        int32_t length = 0;
        if (SlotBigGet(slot, FlavorPath(kind, name, entry->items[i].type).data(), &h, &length)) {
            entry->items[i].data = reinterpret_cast<uintptr_t>(h);
        } else {
            if (h) DisposeHandle(h);
            all = false;
        }
    }
    return all;
}

// Reads the second file alone, so the object must be there already; CopyNamedObject and
// CompareContainers call ReadObjectEntry first, which fetches it.
bool LoadObjectData(DocumentRecord* d, uint8_t kind, const uint8_t* name, FlavorList* entry) {
    const KindLock held(d, kind);
    return held.granted() && LoadObjectFlavors(Second(d), kind, name, entry);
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
    // The copy is saved as new, so the target chooses its own key and returns it in newName, or
    // shares an object it already has with the same data.
    const bool saved = SaveNamedObjectW(target, kind, newName, &entry, true, false, true) == 0;
    DisposeFlavorList(&memory);
    return saved;
}

// False means the lock was refused. A name without an entry still gives true, though no count was
// raised.
bool AddObjectUse(DocumentRecord* d, uint8_t kind, const uint8_t* name) {
    const CountLock held(d, kind);
    if (!held.granted()) return false;
    FlavorList entry;
    ClearFlavorList(&entry);
    AddNameIndexEntry(d, kind, name, &entry, false);
    return true;
}

bool ReleaseObjectUse(DocumentRecord* d, uint8_t kind, const uint8_t* name) {
    // Declared outside the block because the lock ends with the block, and the notice below goes
    // out after that. The result tells whether the lock was granted, not whether the object was
    // removed.
    bool removed = false;
    {
        const CountLock held(d, kind);
        if (!held.granted()) return false;
        FlavorList entry;
        removed = RemoveNameIndexEntry(d, kind, name, &entry, true, false);
    }
    if (removed) SendLevelChanged(d, kind, name);
    return true;
}

// Gives 0 for equal objects, 1 or -1 for their order, and -2 if either entry cannot be read. The
// order goes by total length, then data, then flavour types.
int16_t CompareContainers(DocumentRecord* a, DocumentRecord* b, uint8_t kind, const uint8_t* nameA,
                          const uint8_t* nameB) {
    if (a == b && SameKey(nameA, nameB)) return 0;
    FlavorList entryA, entryB;
    if (!ReadObjectEntry(a, kind, nameA, &entryA) || !ReadObjectEntry(b, kind, nameB, &entryB))
        return -2;
    // Equal checksums suggest equal data, and SameObjectData confirms it whatever the order of the
    // flavours. If it does not, the comparison goes on as for different checksums.
    if (entryA.checksum == entryB.checksum) {
        // Loading replaces lengths by handles, so it works on a copy; entryA keeps the lengths
        // TotalLength adds up below.
        FlavorList data = entryA;
        const bool same = LoadObjectData(a, kind, nameA, &data) &&
                          SameObjectData(b, kind, nameB, data, false, false);
        DisposeFlavorList(&data);
        if (same) return 0;
    }
    const uint32_t lengthA = TotalLength(entryA), lengthB = TotalLength(entryB);
    // Totals of 120 and 80 give 1 without reading any data.
    if (lengthA != lengthB) return lengthA > lengthB ? 1 : -1;
    const auto bytesA = Contents(Second(a), kind, nameA, entryA);
    const auto bytesB = Contents(Second(b), kind, nameB, entryB);
    if (bytesA == bytesB) return 0;
    // Vectors compare byte by byte from the front, so the first difference decides.
    return bytesA > bytesB ? 1 : -1;
}
