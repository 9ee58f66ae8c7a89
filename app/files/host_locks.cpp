// The guest side of host locks, the nested whole-file lock and the document
// slot tests.
#include "app/files/host_locks.h"

#include <algorithm>
#include <cstring>

#include "app/files/files_state.h"
#include "app/files/sharing.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/host_call.h"
#include "app/support/cursors.h"
#include "app/support/errors.h"
#include "toolbox/datetime.h"

using namespace catalog;

namespace {

using slots::Slot;

// Codes given to HostCall to say which request the bytes carry. kChangeLock is used both with
// retries and for a single try.
enum : uint8_t {
    kRequestLock = 28,
    kReleaseLock = 29,
    kLockKey = 33,
    kUnlockKey = 34,
    kChangeLock = 35,
    kNewObject = 30,
    kDeleteLayout = 31,
    kDeleteRecord = 46,
    kDeleteEnded = 44,
    kReleaseFlagged = 45,
    kGuestNotice = 53,
    kScriptsEdited = 39,
};
constexpr int16_t kWaitCursor = 7;
// Ticks, sixty to the second: the first pause is a tenth of a second, each later one grows by as
// much, and none grows beyond five seconds.
constexpr uint32_t kFirstDelay = 6, kDelayStep = 6, kLongestDelay = 300;
// The question shown once a lock has been refused for the guests' waiting
// delay: 1 wait on, 2 give up.
constexpr int16_t kStillLockedAlert = 8202;
constexpr int16_t kGiveUp = 2;

// While this is null, the pauses in Retrying call PollHostsNow.
void (*g_retryPoll)() = nullptr;

// A lock request: the mode at 4, the path from 6.
struct LockRequest {
    // The reply comes back in this same buffer, so the request is gone after HostCall.
    std::array<uint8_t, 8 + 256> bytes{};  // room for the holder's name
    uint16_t length = 0;

    // Bytes not set here stay zero. The length covers six header bytes, the path's length byte and
    // its characters: a path of 5 gives 12. A path longer than kLockPathMax is cut, and its length
    // byte with it.
    LockRequest(const uint8_t* path, uint8_t mode, uint8_t flag = 0) {
        const uint8_t n = std::min<uint8_t>(path[0], kLockPathMax);
        bytes[3] = flag;
        bytes[4] = mode;
        bytes[6] = n;
        std::memcpy(&bytes[7], path + 1, n);
        length = uint16_t(n + 7);
    }
    // Whether a reply repeats this request unchanged.
    bool Echoed(std::span<const uint8_t> reply, uint16_t replyLength) const {
        // The length is compared first, so the path comparison stays within what was received. For
        // a path of 5 it covers 6 bytes, the length byte included. The flag at byte 3 is not
        // compared.
        return replyLength == length && reply[4] == bytes[4] &&
               std::memcmp(&reply[6], &bytes[6], length - 6u) == 0;
    }
};

// Whether the slot's connection to its host is known to be broken.
bool ConnectionLost(Slot slot) {
    // A slot that is not a guest has no connection to lose. For a guest, the loss may be marked on
    // another open document that shares the connection, so the whole open-file list is searched.
    const slots::FileSlot s = SlotEntry(slot);
    if (s.kind != slots::SlotKind::kGuest) return false;
    if (s.connection == 0) return true;
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        const slots::FileSlot w = SlotEntry(d->workingFile);
        if (w.kind == slots::SlotKind::kGuest && w.connection == s.connection && d->connectionLost)
            return true;
    }
    return false;
}

// One exchange of a lock request: true when granted (an empty reply).
bool OneShot(Slot slot, uint8_t code, const uint8_t* path, uint8_t mode) {
    // The connection is tested before the reply length, so an empty reply over a broken connection
    // is not taken as a grant. The holder's name is emptied then, so that no earlier holder is
    // blamed.
    LockRequest r(path, mode);
    uint16_t length = r.length;
    HostCall(r.bytes, slot, code, &length);
    if (ConnectionLost(slot)) {
        ReporterState().lockHolderName[0] = 0;
        return false;
    }
    if (length == 0) return true;
    // The name is cut to what was received: a length byte of 40 in a reply of 10 bytes gives 9
    // characters. The length is not zero here, so taking one off cannot wrap.
    ReporterState().lockHolderName[0] =
        uint8_t(std::min<size_t>({r.bytes[0], kLockPathMax, length - 1u}));
    std::memcpy(&ReporterState().lockHolderName[1], &r.bytes[1], ReporterState().lockHolderName[0]);
    return false;
}

// Asks until granted (true), the connection is lost, stop (none: never)
// answers true between two tries, or the user gives up at the question
// (false, ReporterState().lockHolderName naming the holder).
bool Retrying(Slot slot, uint8_t code, const uint8_t* path, uint8_t mode,
              bool (*stop)() = nullptr) {
    uint32_t delay = kFirstDelay;
    const uint32_t askAfter = sharing::GuestWaitTicks();
    uint32_t asked = 0;  // when the refusals began, or the user last chose to wait
    bool cursor = false;
    bool granted = false;
    for (;;) {
        // Each try builds its request anew because the reply overwrites the buffer; the untouched
        // copy is what Echoed compares with.
        const LockRequest sent(path, mode);
        LockRequest r = sent;
        uint16_t length = r.length;
        HostCall(r.bytes, slot, code, &length);
        granted = length == 0 || sent.Echoed(r.bytes, length);
        if (granted || ConnectionLost(slot)) break;
        // A name of 9 needs a reply of at least 10 bytes. A shorter reply leaves the name from an
        // earlier try in place.
        if (r.bytes[0] < length) {
            ReporterState().lockHolderName[0] = uint8_t(std::min<size_t>(r.bytes[0], kLockPathMax));
            std::memcpy(&ReporterState().lockHolderName[1], &r.bytes[1],
                        ReporterState().lockHolderName[0]);
        }
        // The cursor and the waiting clock start at the first refusal, so a lock granted at once
        // shows neither. The flag keeps the push single, to match the one pop after the loop.
        if (!cursor) PushCursor(kWaitCursor), cursor = true, asked = TickCount();
        // Asked before the question, so a stop condition ends the wait without an alert.
        if (stop && stop()) break;
        // A holder that never lets go (gone, or idle at its record) would
        // keep this user waiting for good: after the waiting delay the user
        // is asked, and giving up is a refusal naming the holder.
        if (TickCount() - asked >= askAfter) {
            ParamText(ReporterState().lockHolderName.data(), nullptr, nullptr, nullptr);
            if (Alert(kStillLockedAlert, 0) == kGiveUp) break;
            // Choosing to wait starts a whole new waiting period before the next question; the
            // retry delay keeps its current length.
            asked = TickCount();
        }
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps. Hosts are
        // polled throughout the pause.
        const uint32_t start = TickCount();
        while (TickCount() - start <= delay) g_retryPoll ? g_retryPoll() : PollHostsNow();
        delay = NextLockRetryDelay(delay);
    }
    if (cursor) PopCursor();
    return granted;
}

// The mode is sent as zero and the reply is ignored, so callers get no word of a failed release.
void Release(Slot slot, uint8_t code, const uint8_t* path, uint8_t flag = 0) {
    LockRequest r(path, 0, flag);
    uint16_t length = r.length;
    HostCall(r.bytes, slot, code, &length);
}

}  // namespace

// From 6 the delays run 12, 18 and so on; 297 gives 300, and 300 or more is returned unchanged.
uint32_t NextLockRetryDelay(uint32_t delay) {
    return delay < kLongestDelay ? std::min(delay + kDelayStep, kLongestDelay) : delay;
}

void SetLockRetryPollForTest(void (*poll)()) {
    g_retryPoll = poll;
}

// Asks once and returns at once; after a refusal lockHolderName names the holder, or is empty if
// the connection is lost.
bool RequestHostLock(Slot slot, const uint8_t* path, uint8_t mode) {
    return OneShot(slot, kRequestLock, path, mode);
}
void ReleaseHostLock(Slot slot, const uint8_t* path) {
    Release(slot, kReleaseLock, path);
}
// May hold the caller for a long time and show an alert, since it retries until granted or given
// up.
bool LockHostKey(Slot slot, const uint8_t* path, uint8_t mode) {
    return Retrying(slot, kLockKey, path, mode);
}
void UnlockHostKey(Slot slot, const uint8_t* path) {
    Release(slot, kUnlockKey, path);
}
bool LockHostKeyAlt(Slot slot, const uint8_t* path, uint8_t mode) {
    return Retrying(slot, kChangeLock, path, mode);
}
// A null stop makes this the same as LockHostKeyAlt.
bool LockHostKeyAltUnlessStopped(Slot slot, const uint8_t* path, uint8_t mode, bool (*stop)()) {
    return Retrying(slot, kChangeLock, path, mode, stop);
}
bool RequestHostLockAlt(Slot slot, const uint8_t* path, uint8_t mode) {
    return OneShot(slot, kChangeLock, path, mode);
}
void ReleaseHostLockFlagged(Slot slot, const uint8_t* path, uint8_t flag) {
    Release(slot, kReleaseFlagged, path, flag);
}

// The level starts at byte 6 and the optional name follows directly: a level of 3 and a name of 4
// make 6 + 4 + 5 = 15 bytes. Two strings of 255 characters still fit the buffer.
void RequestNewObjectLock(Slot slot, const uint8_t* level, uint8_t* id, const uint8_t* name) {
    std::array<uint8_t, 8 + 512> b{};
    b[4] = kLockUpdate;
    std::memcpy(&b[6], level, 1u + level[0]);
    size_t length = 7u + level[0];
    if (name) {
        std::memcpy(&b[length], name, 1u + name[0]);
        length += 1u + name[0];
    }
    uint16_t n = uint16_t(length);
    HostCall(b, slot, kNewObject, &n);
    // Emptied first, so an empty reply, or one too short for the string it announces, leaves the
    // caller an empty id.
    id[0] = 0;
    if (n > 0 && 1u + b[0] <= n) std::memcpy(id, b.data(), 1u + b[0]);
}

// Granted only by an empty reply over a live connection. It asks once and does not record a
// holder's name.
bool RequestDeleteLayoutLock(Slot slot, const uint8_t* path) {
    LockRequest r(path, 0);
    uint16_t length = r.length;
    HostCall(r.bytes, slot, kDeleteLayout, &length);
    return length == 0 && !ConnectionLost(slot);
}

bool RequestDeleteRecordLock(Slot slot, const uint8_t* path, uint8_t flag) {
    LockRequest r(path, 0, flag);
    uint16_t length = r.length;
    HostCall(r.bytes, slot, kDeleteRecord, &length);
    return length == 0 && !ConnectionLost(slot);
}

void RequestGuestNotice(Slot slot, uint8_t notice, const uint8_t* key) {
    std::array<uint8_t, 4 + 256> b{};
    b[3] = notice;
    std::memcpy(&b[4], key, 1u + key[0]);
    // Four header bytes, the key's length byte and its characters.
    uint16_t length = uint16_t(key[0] + 5);
    HostCall(b, slot, kGuestNotice, &length);
}

void EndScriptEditing(Slot slot) {
    std::array<uint8_t, 8> b{};
    uint16_t length = 4;
    HostCall(b, slot, kScriptsEdited, &length);
}

void RequestDeleteEndNotice(Slot slot) {
    std::array<uint8_t, 8> b{};
    uint16_t length = 4;
    HostCall(b, slot, kDeleteEnded, &length);
}

bool LockListKey(Slot slot, bool lock, uint8_t mode) {
    const slots::FileSlot s = SlotEntry(slot);
    // Such a guest sends no request for either locking or unlocking, so the two calls stay
    // matched.
    if (s.kind == slots::SlotKind::kGuest && s.hostLevel != 0) return true;
    constexpr KeyPath key{top::kIndexes};  // the lock the index updates and searches share
    if (lock) return LockHostKey(slot, key.data(), mode);
    UnlockHostKey(slot, key.data());
    return true;
}

// A negative lockDepth means the host lock is not held; otherwise it is the lockCount at which the
// lock was taken. Entering with take at count 2 stores 2 and raises the count to 3; the leave that
// brings it back to 2 releases the lock. Inner entries do not ask the host again, so their mode
// has no effect.
bool EnterFileLockMode(DocumentRecord* d, bool take, uint8_t mode) {
    bool held = true;
    if (take && d->lockDepth < 0) {
        held = LockHostKey(d->workingFile, KeyPath{top::kWholeFileLock}.data(), mode);
        if (held) d->lockDepth = d->lockCount;
    }
    // Counted even when the lock was refused, so each entry needs its LeaveFileLock whatever the
    // result.
    ++d->lockCount;
    return held;
}
void EnterFileLock(DocumentRecord* d, bool take) {
    EnterFileLockMode(d, take, kLockShared);
}
void EnterFileLockExclusive(DocumentRecord* d, bool take) {
    EnterFileLockMode(d, take, kLockExclusive);
}
void LeaveFileLock(DocumentRecord* d) {
    --d->lockCount;
    // Compared after the decrement, because lockDepth was stored before the matching increment.
    // Leaves of inner entries end above it and keep the host lock.
    if (d->lockCount == d->lockDepth) {
        UnlockHostKey(d->workingFile, KeyPath{top::kWholeFileLock}.data());
        d->lockDepth = -1;
    }
}

bool IsSingleSlotDoc(const DocumentRecord* d) {
    return d->workingFile == d->databaseFile;
}
bool IsCachedDoc(const DocumentRecord* d) {
    return d->workingFile != d->databaseFile;
}
// The same guest slots with a nonzero host level for which LockListKey sends nothing, here limited
// to documents with a separate working file.
bool IsHostLockedCacheDoc(const DocumentRecord* d) {
    const slots::FileSlot s = SlotEntry(d->workingFile);
    return IsCachedDoc(d) && s.kind == slots::SlotKind::kGuest && s.hostLevel != 0;
}
bool HasAltSlot(const DocumentRecord* d) {
    return d->workingFile != d->perUserFile;
}
