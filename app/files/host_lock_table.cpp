// The host's lock table: each participant's locks on its file, tested
// against every other participant's before a grant.
#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/files_state.h"
#include "app/files/host_locks.h"
#include "app/files/layout_records.h"
#include "app/files/record_keys.h"
#include "app/files/sharing.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/support/errors.h"
#include "engine/records.h"

using namespace catalog;

using slots::Slot;

namespace {

constexpr int16_t kLockTableError = 813;
constexpr int32_t kReleaseNotHeld = 10001;

enum : uint8_t {
    kRecordAdded = 1,
    kRecordChanged = 2,
    kRecordDeletedFlagged = 3,
    kRecordDeleted = 5,
    kLayoutAdded = 8,
    kLayoutDeleted = 10,
    kRecordReleased = 4,
    kDeleteEnded = 6,
    kLayoutChanged = 9,
};
constexpr uint8_t kRefused = 0;
// Under a level an object is made on, the key its objects sit under: the
// layouts' items (4/5/id) and, at the top, the records (5/R).
static_assert(kind::kItems == top::kRecords);
constexpr uint8_t kObjectsKey = kind::kItems;

// The request's entry: the mode at 4, the path from 6, whole within the
// bytes received and at most 32 bytes.
bool EntryFits(std::span<const uint8_t> b, uint16_t length) {
    return length >= 7 && b[6] <= kLockPathMax && 7u + b[6] <= length;
}

// The participants on the link's file: the host's own user first, then the
// guests in the order of the file's guest list.
template <typename Visit>
bool AnyParticipant(DocumentRecord* file, Visit visit) {
    for (HostParticipantRecord* l = FilesState().sharing.ownLinks; l; l = l->next)
        if (l->file == file && visit(l)) return true;
    for (HostParticipantRecord* l : file->guestSlots)
        if (l && visit(l)) return true;
    return false;
}

// The name of the first participant (other than `skip`) holding a lock that
// conflicts with the request, written as the reply; false when none does.
bool ReplyHolder(HostParticipantRecord* link, HostParticipantRecord* skip, std::span<uint8_t> b,
                 uint16_t* length) {
    const uint8_t mode = b[4];
    const uint8_t* path = &b[6];
    const uint8_t* holder = nullptr;
    AnyParticipant(link->file, [&](HostParticipantRecord* l) {
        if (l == skip) return false;
        for (const HostLockEntry& e : l->locks)
            if (LockModesConflict(e.mode, mode) && LockPathsOverlap(e.path.data(), path)) {
                holder = l->userInfo ? l->userInfo : FilesState().sharing.userName.data();
                return true;
            }
        return false;
    });
    if (!holder) return false;
    const uint8_t n = std::min<uint8_t>(holder[0], kLockPathMax);
    std::memmove(&b[1], holder + 1, n);
    b[0] = n;
    *length = uint16_t(n + 1);
    return true;
}

void Store(HostParticipantRecord* link, std::span<const uint8_t> b) {
    HostLockEntry entry;
    entry.mode = b[4];
    std::memcpy(entry.path.data(), &b[6], 1u + b[6]);
    auto free = std::find_if(link->locks.begin(), link->locks.end(),
                             [](const HostLockEntry& e) { return e.path[0] == 0; });
    if (free != link->locks.end())
        *free = entry;
    else
        link->locks.push_back(entry);
}

// Whether the link holds a lock of the mode on exactly the path.
bool HoldsOn(const HostParticipantRecord* link, uint8_t mode, const uint8_t* path) {
    return std::any_of(link->locks.begin(), link->locks.end(), [&](const HostLockEntry& e) {
        return e.path[0] != 0 && e.mode == mode && SameKey(e.path.data(), path);
    });
}

// Frees the link's lock on the request's path; its old mode into byte 4.
bool Free(HostParticipantRecord* link, std::span<uint8_t> b) {
    for (HostLockEntry& e : link->locks)
        if (e.path[0] != 0 && SameKey(e.path.data(), &b[6])) {
            b[4] = e.mode;
            e = HostLockEntry{};
            return true;
        }
    ReportErrorWithNumber(kLockTableError, kReleaseNotHeld);
    return false;
}

// The components of a path: [begin, end) offsets of each, length byte first.
struct Components {
    std::array<uint8_t, kLockPathMax + 1> at{};
    size_t count = 0;
};
Components Split(const uint8_t* path) {
    Components c;
    size_t i = 1;
    while (i < 1u + path[0] && i + path[i] < 1u + path[0]) {
        c.at[c.count++] = uint8_t(i);
        i += 1u + path[i];
    }
    return c;
}

// The object id of a path (its last component) and the length of its level
// path (everything before the last two components; the whole path for a
// path of one component).
struct ObjectPath {
    const uint8_t* id = nullptr;
    size_t levelLength = 0;
};
ObjectPath SplitObject(const uint8_t* path) {
    const Components c = Split(path);
    ObjectPath o;
    if (c.count == 0) return o;
    o.id = path + c.at[c.count - 1];
    o.levelLength = c.count == 1 ? path[0] : size_t(c.count >= 2 ? c.at[c.count - 2] - 1 : 0);
    return o;
}

}  // namespace

// A guest's commit is answered only once it is on disk: an edit or a
// deletion that its host has merely cached would be lost with the host,
// after the guest was told that it was saved. The host's own user's
// changes reach the disk in idle time as before.
void MakeDurableFor(const HostParticipantRecord* link) {
    if (link->connection == 0 || !link->file) return;
    const slots::FileSlot file = SlotEntry(link->file->databaseFile);
    if (file.kind != slots::SlotKind::kFree && file.kind != slots::SlotKind::kGuest)
        LocalFlushFile(file.handle);
}

bool HeldByAnother(HostParticipantRecord* link, const uint8_t* path, uint8_t mode) {
    return AnyParticipant(link->file, [&](HostParticipantRecord* l) {
        return l != link && std::any_of(l->locks.begin(), l->locks.end(), [&](const auto& e) {
                   return LockModesConflict(e.mode, mode) && LockPathsOverlap(e.path.data(), path);
               });
    });
}

bool LockModesConflict(uint8_t a, uint8_t b) {
    return a == kLockExclusive || b == kLockExclusive || (a == kLockUpdate && b == kLockUpdate);
}

bool LockPathsOverlap(const uint8_t* a, const uint8_t* b) {
    if (a[0] == 0 || b[0] == 0) return false;
    size_t i = 1, j = 1;
    const size_t endA = 1u + a[0], endB = 1u + b[0];
    while (i < endA && j < endB) {
        const uint8_t n = a[i];
        if (n != b[j] || i + 1 + n > endA || j + 1 + n > endB) return false;
        if (std::memcmp(a + i + 1, b + j + 1, n) != 0) return false;
        i += 1u + n, j += 1u + n;
    }
    return true;
}

void HostRequestLock(HostParticipantRecord* link, std::span<uint8_t> b, Slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (!EntryFits(b, received)) {
        b[0] = 0, *length = 1;  // refused, no holder
        return;
    }
    // Asked again for an update lock it holds on the same path, a participant
    // holds it once more (each release frees one hold) instead of being
    // told that it holds it itself; others are tested as for any request.
    const bool again = b[4] == kLockUpdate && HoldsOn(link, kLockUpdate, &b[6]);
    if (ReplyHolder(link, again ? link : nullptr, b, length)) return;
    Store(link, b);
}

void HostChangeLock(HostParticipantRecord* link, std::span<uint8_t> b, Slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (!EntryFits(b, received)) {
        b[0] = 0, *length = 1;
        return;
    }
    if (ReplyHolder(link, link, b, length)) return;
    for (HostLockEntry& e : link->locks)
        if (e.path[0] != 0 && SameKey(e.path.data(), &b[6])) e.mode = b[4];
}

void HostUnlock(HostParticipantRecord* link, std::span<uint8_t> b, Slot, uint16_t* length) {
    if (EntryFits(b, *length)) Free(link, b);
    *length = 0;
}

void HostReleaseLock(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot,
                     uint16_t* length) {
    const bool fits = EntryFits(b, *length);
    *length = 0;
    if (!fits || !Free(link, b) || b[4] != kLockExclusive) return;
    MakeDurableFor(link);
    const uint8_t* path = &b[6];
    const ObjectPath o = SplitObject(path);
    if (!o.id) return;
    std::array<uint8_t, 256> id{};
    std::memcpy(id.data(), o.id, 1u + o.id[0]);
    if (o.levelLength == 0)
        NotifyGuests(slot, kRecordChanged, id.data());
    else if (o.levelLength == 2 && path[1] == 1 && path[2] == top::kLayouts)
        NotifyGuests(slot, kLayoutChanged, id.data());
}

void HostReleaseLockFlagged(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot,
                            uint16_t* length) {
    const bool fits = EntryFits(b, *length);
    *length = 0;
    if (!fits || !Free(link, b) || b[4] != kLockExclusive) return;
    MakeDurableFor(link);
    const ObjectPath o = SplitObject(&b[6]);
    if (!o.id) return;
    std::array<uint8_t, 256> id{};
    std::memcpy(id.data(), o.id, 1u + o.id[0]);
    id[1u + id[0]] = b[3];
    ++id[0];
    NotifyGuests(slot, kRecordReleased, id.data());
}

void HostDeleteEndNotice(HostParticipantRecord* link, std::span<uint8_t>, Slot slot,
                         uint16_t* length) {
    static const uint8_t kEmpty[1] = {0};
    MakeDurableFor(link);
    NotifyGuests(slot, kDeleteEnded, kEmpty);
    *length = 0;
}

// ---- Objects created and deleted under a lock -------------------------------------------

namespace {

// Whether a level path (length-prefixed) is the layouts level {K4}.
bool IsLayoutsLevel(const uint8_t* level, size_t length) {
    return length == 2 && level[1] == 1 && level[2] == top::kLayouts;
}

// The id of a path (a component) copied out, length-prefixed.
std::array<uint8_t, 256> IdOf(const ObjectPath& o) {
    std::array<uint8_t, 256> id{};
    std::memcpy(id.data(), o.id, 1u + o.id[0]);
    return id;
}

void RefuseWith(std::span<uint8_t> b, uint16_t* length) {
    b[0] = kRefused;
    *length = 1;
}

// The link's lock on the path, or none.
HostLockEntry* HeldLock(HostParticipantRecord* link, const uint8_t* path) {
    for (HostLockEntry& e : link->locks)
        if (e.path[0] != 0 && SameKey(e.path.data(), path)) return &e;
    return nullptr;
}

int32_t LayoutCountOf(DocumentRecord* file, Slot slot) {
    if (file->layoutCount < 0) file->layoutCount = CountLayouts(slot);
    return file->layoutCount;
}

// The file's slot on the level of `slot` kept on its serial counter: the
// counter is read there for every new record, and the place its last read
// or write left mostly still holds (the counter's leaf seldom changes
// between records), where a copy of `slot` would search from the top.
// Bound anew when the file was opened again or `slot` is on another level;
// none when no slot can be had.
Slot CounterSlot(DocumentRecord* file, Slot slot) {
    Slot& counter = file->serialCounter;
    if (counter != slots::kNoSlot && SlotOpenNumber(counter) == SlotOpenNumber(slot) &&
        SlotEqPtr(slot, counter))
        return counter;
    if (counter == slots::kNoSlot) NewSlot(&counter);
    if (counter != slots::kNoSlot) SlotCopyPtr(slot, counter);
    return counter;
}

// Whether the record key is listed among the file's records or holds values.
bool RecordKeyInUse(Slot file, const uint8_t* key) {
    const KeyPath listed = KeyPath{top::kAllRecords}.Add(KeyPathView::At(key));
    const KeyPath values = KeyPath{top::kRecords}.Add(KeyPathView::At(key));
    return (listed.ok() && SlotKeyExists(file, listed.data())) ||
           (values.ok() && SlotKeyExists(file, values.data()));
}

}  // namespace

void HostNewObjectLock(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot,
                       uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (received < 7 || 7u + b[6] > received) return;
    const uint8_t* level = &b[6];
    const size_t secondAt = 7u + level[0];
    const bool hasName = secondAt < received && secondAt + 1u + b[secondAt] <= received;
    std::array<uint8_t, 256> name{};
    if (hasName) std::memcpy(name.data(), &b[secondAt], 1u + b[secondAt]);
    const bool layout = IsLayoutsLevel(level, level[0]);
    if (level[0] != 0 && !layout) return;  // only records and layouts

    std::array<uint8_t, 256> serial{};  // {c + 1, c, number}
    Slot work = slots::kNoSlot;
    if (layout) {
        NewSlot(&work);
        if (work == slots::kNoSlot) return;
        SlotOpenLevel(slot, level, work);
        NextSerialNumber(work, serial.data());
    } else {
        // The counter is read and written through a slot of its own: the
        // slot's own place stays on the record indexed last, and the new
        // record's level, which mostly follows it, is put from there.
        const Slot counter = CounterSlot(link->file, slot);
        NextSerialNumber(counter != slots::kNoSlot ? counter : slot, serial.data());
        // A counter behind the records (lost or never written) would hand
        // out the key of a record that exists and merge the new record into
        // it: numbers in use are passed over, and the counter moves on with
        // them.
        while (serial[0] != 0 && RecordKeyInUse(slot, serial.data()))
            NextSerialNumber(counter != slots::kNoSlot ? counter : slot, serial.data());
    }
    const uint8_t* id = serial.data() + 1;  // the component
    // The lock: the mode, then the path: the level path, the objects' key, the id.
    KeyPath lockPath;
    lockPath.Add(KeyPathView::At(level)).Add(kObjectsKey).Add(KeyPathView::At(serial.data()));
    if (!lockPath.ok() || lockPath.bytes()[0] > kLockPathMax) {
        if (work != slots::kNoSlot) SlotFreeId(work);
        return;
    }
    std::array<uint8_t, 8 + 256> entry{};
    entry[4] = b[4];
    std::ranges::copy(lockPath.bytes(), entry.begin() + 6);
    Store(link, entry);

    if (layout) {
        CreateLayoutRecords(slot, id, hasName ? name.data() : nullptr);
        if (link->file->layoutCount >= 0) ++link->file->layoutCount;
        SlotFreeId(work);
    } else {
        HostAddRecordKeys(slot, RecordPath(serial.data()).data(), serial.data());
    }
    std::array<uint8_t, 256> idCopy{};
    std::memcpy(idCopy.data(), id, 1u + id[0]);
    NotifyGuests(slot, layout ? kLayoutAdded : kRecordAdded, idCopy.data());
    std::memcpy(b.data(), idCopy.data(), 1u + idCopy[0]);
    *length = uint16_t(idCopy[0] + 1);
}

void HostDeleteLayoutLock(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot,
                          uint16_t* length) {
    const bool fits = EntryFits(b, *length);
    *length = 0;
    const ObjectPath o = fits ? SplitObject(&b[6]) : ObjectPath{};
    if (!o.id || !IsLayoutsLevel(&b[6], o.levelLength)) return RefuseWith(b, length);
    if (LayoutCountOf(link->file, slot) <= 1) {
        // The only layout stays; the request's lock is kept as an update lock.
        if (HostLockEntry* held = HeldLock(link, &b[6])) held->mode = kLockUpdate;
        return RefuseWith(b, length);
    }
    const auto id = IdOf(o);
    DeleteLayoutRecords(slot, id.data());
    --link->file->layoutCount;
    NotifyGuests(slot, kLayoutDeleted, id.data());
    Free(link, b);
}

void HostDeleteRecordLock(HostParticipantRecord* link, std::span<uint8_t> b, Slot slot,
                          uint16_t* length) {
    const bool fits = EntryFits(b, *length);
    *length = 0;
    const ObjectPath o = fits ? SplitObject(&b[6]) : ObjectPath{};
    // Only a record path, and only by the holder of its exclusive lock.
    const HostLockEntry* held = o.id && o.levelLength == 0 ? HeldLock(link, &b[6]) : nullptr;
    if (!held || held->mode != kLockExclusive) return RefuseWith(b, length);
    const auto id = IdOf(o);
    KeyPath recordKey;  // the id as a path
    const bool deleted = HostDeleteRecordKeys(slot, AddCountedKey(recordKey, id.data()).data());
    if (deleted) MakeDurableFor(link);
    if (deleted) NotifyGuests(slot, b[3] ? kRecordDeletedFlagged : kRecordDeleted, id.data());
    Free(link, b);
    if (!deleted) RefuseWith(b, length);
}
