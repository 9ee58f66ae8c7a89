// Advisory locks on key paths, arbitrated by the host of a shared file
// (this copy for its own files, through the same requests), the nested
// whole-file lock of a document, and the tests of how a document's slots
// are arranged.
//
// A lock path is a length-prefixed string of length-prefixed components, at
// most 32 bytes. Modes: 0 shared, 1 update, 2 exclusive; two locks conflict
// when either is exclusive or both are update, and one path is a prefix of
// the other (component by component), so a lock on a level covers what is
// inside it.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/files/documents.h"
#include "app/slots/slots.h"

enum : uint8_t { kLockShared = 0, kLockUpdate = 1, kLockExclusive = 2 };
constexpr size_t kLockPathMax = 32;

// ---- Guest side (slot: the document's first slot) ----------------------------------------

// One try: whether granted. A connection known to be lost refuses.
bool RequestHostLock(slots::Slot slot, const uint8_t* path, uint8_t mode);
void ReleaseHostLock(slots::Slot slot, const uint8_t* path);
// Retried until granted (true), the busy cursor shown after the first
// refusal; a lost connection ends the wait, and so does the user (false,
// ReporterState().lockHolderName naming the holder) at the question (alert 8202) asked once
// the refusals have lasted the guests' waiting delay, and again after each
// such delay the user chose to wait on.
bool LockHostKey(slots::Slot slot, const uint8_t* path, uint8_t mode);
void UnlockHostKey(slots::Slot slot, const uint8_t* path);
// A held lock changed to a new mode: retried, or one try.
bool LockHostKeyAlt(slots::Slot slot, const uint8_t* path, uint8_t mode);
bool RequestHostLockAlt(slots::Slot slot, const uint8_t* path, uint8_t mode);
// Retried like LockHostKeyAlt, but stop is asked after every refusal and
// true gives up: whether the lock was changed (ReporterState().lockHolderName names the
// holder when the host said).
bool LockHostKeyAltUnlessStopped(slots::Slot slot, const uint8_t* path, uint8_t mode,
                                 bool (*stop)());
// Releases; an exclusive lock's release tells the other guests (flag 0 or 1).
void ReleaseHostLockFlagged(slots::Slot slot, const uint8_t* path, uint8_t flag);
// A new record (empty level path) or layout (the layouts level) with a lock
// of mode 1 on it; id (256 bytes) receives its id component, empty when the
// host made none. name: the new layout's name key, or none.
void RequestNewObjectLock(slots::Slot slot, const uint8_t* level, uint8_t* id, const uint8_t* name);
// Deletes the layout the path names; false (the lock kept as an update
// lock) for the file's only layout.
bool RequestDeleteLayoutLock(slots::Slot slot, const uint8_t* path);
// Deletes the record the path names when this participant holds its
// exclusive lock; the lock is released. Whether it was deleted.
bool RequestDeleteRecordLock(slots::Slot slot, const uint8_t* path, uint8_t flag);
// Asks the host to send a notice with the key to the file's other guests.
void RequestGuestNotice(slots::Slot slot, uint8_t notice, const uint8_t* key);
// Tells the host that this user's script editing on the file ended: the
// others are told to refresh their scripts.
void EndScriptEditing(slots::Slot slot);
// Tells the host that a delete on the shared file ended.
void RequestDeleteEndNotice(slots::Slot slot);

// The retry delay after one of `delay` ticks: 6 more, up to 300.
uint32_t NextLockRetryDelay(uint32_t delay);
// Tests: the routine a retrying request calls while it waits (none: the
// host poll).
void SetLockRetryPollForTest(void (*poll)());

// Takes or releases (lock) the lock on catalogue key 1 in the mode; nothing
// on a guest slot whose host gave a level word. False only when taking it
// was given up at the lock question (nothing is held then).
bool LockListKey(slots::Slot slot, bool lock, uint8_t mode);

// ---- Nested whole-file lock -----------------------------------------------------------------

// The outermost entry with take set locks catalogue key 61 in the mode; every
// entry counts, so LeaveFileLock follows each. False when the user gave up
// waiting for the lock (the entry counted, nothing locked).
bool EnterFileLockMode(DocumentRecord* document, bool take, uint8_t mode);
void EnterFileLock(DocumentRecord* document, bool take);
void EnterFileLockExclusive(DocumentRecord* document, bool take);
// Releases when the count returns to where the lock was taken.
void LeaveFileLock(DocumentRecord* document);
// The nested whole-file lock, shared, held for a scope (readers such as
// the drawing of preview pages).
class FileLockScope {
  public:
    explicit FileLockScope(DocumentRecord* document) : document_(document) {
        EnterFileLock(document_, true);
    }
    ~FileLockScope() { LeaveFileLock(document_); }
    FileLockScope(const FileLockScope&) = delete;
    FileLockScope& operator=(const FileLockScope&) = delete;

  private:
    DocumentRecord* document_;
};

// ---- Document slot tests ------------------------------------------------------------------

bool IsSingleSlotDoc(const DocumentRecord* document);
bool IsCachedDoc(const DocumentRecord* document);
bool IsHostLockedCacheDoc(const DocumentRecord* document);
bool HasAltSlot(const DocumentRecord* document);

// ---- Host side ---------------------------------------------------------------------------

// Whether two lock paths overlap: one is a prefix of the other by components
// (an empty path overlaps nothing).
bool LockPathsOverlap(const uint8_t* a, const uint8_t* b);
bool LockModesConflict(uint8_t a, uint8_t b);
// Whether a participant on the link's file other than the link holds a
// lock on the path (or above or below it) that conflicts with the mode.
bool HeldByAnother(HostParticipantRecord* link, const uint8_t* path, uint8_t mode);
// A guest's change is answered only once it is on disk (the host's own
// user's changes reach the disk in idle time).
void MakeDurableFor(const HostParticipantRecord* link);

// Handlers of requests 28, 29, 33, 34, 35, 44 and 45 for the requester's
// link on its file.
void HostRequestLock(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                     uint16_t* length);
void HostChangeLock(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                    uint16_t* length);
void HostReleaseLock(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                     uint16_t* length);
void HostUnlock(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                uint16_t* length);
void HostReleaseLockFlagged(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                            uint16_t* length);
// Requests 30, 31 and 46: a new record or layout with its lock; a layout or
// a record deleted by the holder of its lock.
void HostNewObjectLock(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                       uint16_t* length);
void HostDeleteLayoutLock(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                          uint16_t* length);
void HostDeleteRecordLock(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                          uint16_t* length);
void HostDeleteEndNotice(HostParticipantRecord* link, std::span<uint8_t> b, slots::Slot slot,
                         uint16_t* length);
