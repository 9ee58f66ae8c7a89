// Private to the named-object store: key paths of its levels, the document
// slots it works through, and the host locks of a kind.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/records/named_objects.h"
#include "app/slots/key_paths.h"
#include "app/slots/slots.h"
#include "app/slots/work_slot.h"

namespace objstore {

using slots::Slot;

// The catalogue's ids under a kind's prefix P, by their use here.
constexpr uint8_t kSerialId = catalog::kCounter;  // P/K0: the serial number of new names
// K1: the entry under a name; the checksum index under P.
constexpr uint8_t kEntryId = catalog::named_object::kEntry;
static_assert(kEntryId == catalog::kind::kNameIndex);
constexpr uint8_t kOrderId = catalog::kind::kOrder;         // P/K3: the stored order
constexpr uint8_t kObjectsId = catalog::kind::kItems;       // P/K5: the objects
constexpr uint8_t kNamesId = catalog::kind::kDisplayNames;  // P/K31: the display names
constexpr int16_t kBusyCursor = 5;

// Paths from the file's root; a name (a stored one-segment path) joins
// with KeyPathView::At, which refuses a malformed one.
inline KeyPath Prefix(uint8_t kind) {
    return GetNameIndexPrefix(kind);
}
// P/Kid.
inline KeyPath Under(uint8_t kind, uint8_t id) {
    return Prefix(kind).Add(id);
}
inline KeyPath ObjectPath(uint8_t kind, const uint8_t* name) {
    return Under(kind, kObjectsId).Add(KeyPathView::At(name));
}
inline KeyPath EntryPath(uint8_t kind, const uint8_t* name) {
    return ObjectPath(kind, name).Add(kEntryId);
}
// P/K1/{5, 4, checksum as 32 bits big-endian}: the names filed under it.
inline KeyPath ChecksumPath(uint8_t kind, uint32_t checksum) {
    return Under(kind, kEntryId).Add(IdKey(checksum).view());
}

// Makes every level along the path, each from the file's root.
void OpenLevels(Slot file, const uint8_t* path);
// The entry at the file (cleared first); false when absent or damaged.
bool GetEntry(Slot file, uint8_t kind, const uint8_t* name, FlavorList* entry);
void PutEntry(Slot file, uint8_t kind, const uint8_t* name, const FlavorList& entry);

// The document's slots as the store sees them: the file itself (on the host
// for a guest), the file reads go through (a guest's local copy), and the
// per-user file the definition dialogs work in ("alt").
inline Slot First(const DocumentRecord* d) {
    return d->workingFile;
}
inline Slot Second(const DocumentRecord* d) {
    return d->databaseFile;
}
inline Slot Fourth(const DocumentRecord* d) {
    return d->perUserFile;
}

// The shared lock of a kind, held while one of its reads runs. Given up
// at the lock question, it is not granted and the read must not run.
class KindLock {
  public:
    KindLock(DocumentRecord* d, uint8_t kind, bool take = true)
        : d_(take ? d : nullptr), kind_(kind) {
        if (d_ && !LockObjectKind(d_, kind_)) {
            d_ = nullptr;
            granted_ = false;
        }
    }
    ~KindLock() {
        if (d_) UnlockObjectKind(d_, kind_);
    }
    KindLock(const KindLock&) = delete;
    KindLock& operator=(const KindLock&) = delete;
    bool granted() const { return granted_; }

  private:
    bool granted_ = true;
    DocumentRecord* d_;
    uint8_t kind_;
};

// The exclusive lock of P at the host, under which use counts change. A
// user who gives up waiting for it leaves it not granted: then no count
// may change.
class CountLock {
  public:
    CountLock(DocumentRecord* d, uint8_t kind)
        : slot_(First(d)),
          prefix_(Prefix(kind)),
          granted_(LockHostKey(slot_, prefix_.data(), kLockExclusive)) {}
    ~CountLock() {
        if (granted_) UnlockHostKey(slot_, prefix_.data());
    }
    CountLock(const CountLock&) = delete;
    CountLock& operator=(const CountLock&) = delete;
    bool granted() const { return granted_; }

  private:
    Slot slot_;
    KeyPath prefix_;
    bool granted_;
};

}  // namespace objstore
