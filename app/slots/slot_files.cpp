// Opening, creating and closing files through slots, the whole-file calls,
// and the yield that runs before slot calls.
#include "app/support/alert_reporter.h"
#include "app/support/cursors.h"
#include "engine/records.h"
#include "slots/slot_guest.h"
#include "slots/slot_internal.h"
#include "toolbox/datetime.h"
#include "win/systime.h"

using namespace slots;
using slots::internal::Entry;
using slots::internal::IsGuest;
using slots::internal::IsLocal;

namespace {

// Ticks between two yields.
constexpr uint32_t kYieldTicks = 5;
// Slot calls come by the million and a record call takes well under a
// tick: the system's millisecond count is read at every 32nd call only, and
// the toolbox's tick count (behind a lock) once 5 ticks' worth of
// milliseconds have passed.
constexpr uint32_t kCallsPerClockReading = 32;
// Whole-number division: 5 * 1000 / 60 gives 83 milliseconds.
constexpr uint32_t kYieldMillis = kYieldTicks * 1000 / 60;

// Null for a slot that is not local, so every caller tests the result before using it.
FileRecord* LocalFile(Slot slot) {
    const FileSlot& s = Entry(slot);
    return IsLocal(s) ? LocalGetFilePtr(s.handle) : nullptr;
}

}  // namespace

void SetNetworkIdleEntry(void (*idle)()) {
    SlotState().networkIdle = idle;
}

void SlotLayerState::Reset() {
    *this = SlotLayerState{};
    // Has to follow the assignment above, which would otherwise wipe the fresh clock stamps.
    slots::internal::ResetYield();
}

namespace slots::internal {

void YieldByClock() {
    SlotLayerState& state = SlotState();
    // Set before the early returns, so that a reading which finds too little time gone also puts
    // off the next one.
    state.callsToClock = kCallsPerClockReading - 1;
    const uint32_t millis = GetTickCount();
    // Unsigned subtraction stays right when the millisecond count wraps: 10 - 0xFFFFFFF6 is 20.
    if (millis - state.lastYieldMillis < kYieldMillis) return;
    const uint32_t now = TickCount();
    // At least six ticks must have passed. Leaving here keeps the old stamps, so the next reading
    // tries again.
    if (now - state.lastYield <= kYieldTicks) return;
    AnimateCursor();
    if (state.networkIdle) state.networkIdle();
    // The stamps are the times read before the idle call, so time spent in it counts towards the
    // next interval.
    state.lastYield = now;
    state.lastYieldMillis = millis;
}

// Both clocks are stamped together, since YieldByClock measures against each of them.
void ResetYield() {
    SlotLayerState& state = SlotState();
    state.callsToClock = 0;
    state.lastYield = TickCount();
    state.lastYieldMillis = GetTickCount();
}

}  // namespace slots::internal

void SlotYield() {
    slots::internal::QuickYield();
}

// Connection 0 opens the file in the local engine; any other asks the host over that connection,
// and file is then not used. The slot's old binding is dropped first, even if opening fails, and
// the error code stays in lastEngineError.
bool OpenFileSlot(Slot slot, FileSpec* spec, FileRecord* file, uint16_t connection, uint8_t mode) {
    UnbindSlot(slot);
    FileSlot& s = Entry(slot);
    if (connection == 0) {
        uint16_t handle = 0;
        SlotState().lastEngineError = LocalGetNewId(&handle);
        if (SlotState().lastEngineError == 0)
            SlotState().lastEngineError = LocalOpen(handle, spec, file, mode);
        if (SlotState().lastEngineError != 0) {
            // The id may have been handed out before the open failed, so it is given back; 0 means
            // there was none.
            if (handle) LocalFreeId(handle);
            return false;
        }
        s.handle = handle;
        s.kind = SlotKind::kOpener;
        s.connection = 0;
        s.readOnly = mode;
        return true;
    }
    // Set before the request, because guest::Open receives only the slot and the spec and no
    // connection.
    s.connection = connection;
    s.kind = SlotKind::kGuest;
    s.handle = kNoCursor;
    const guest::OpenReply reply = guest::Open(slot, spec);
    if (reply.error != 0) {
        // A refused open must not leave the slot looking like a guest, or later calls would be
        // sent to the host.
        s.kind = SlotKind::kAllocated;
        SlotState().lastEngineError = reply.error;
        return false;
    }
    // For a guest, handle holds the host's slot number, not a local engine handle.
    s.handle = reply.hostSlot;
    s.readOnly = reply.readOnly;
    s.hostLevel = reply.hostLevel;
    SlotState().lastEngineError = 0;
    return true;
}

// Ties the slot to a connection without asking the host to open a file; it counts as read-only.
void BindHostSlot(Slot slot, uint16_t connection) {
    UnbindSlot(slot);
    FileSlot& s = Entry(slot);
    s.connection = connection;
    s.kind = SlotKind::kGuest;
    s.handle = kNoFileHostSlot;
    s.readOnly = 1;
    s.hostLevel = 0;
}

// Always made by the local engine. The entry is filled in only once creation has succeeded.
bool CreateFileSlot(Slot slot, FileSpec* spec, FileRecord* file) {
    UnbindSlot(slot);
    uint16_t handle = 0;
    SlotState().lastEngineError = LocalGetNewId(&handle);
    if (SlotState().lastEngineError == 0)
        SlotState().lastEngineError = LocalCreate(handle, spec, file);
    if (SlotState().lastEngineError != 0) {
        if (handle) LocalFreeId(handle);
        return false;
    }
    FileSlot& s = Entry(slot);
    s.handle = handle;
    s.kind = SlotKind::kOpener;
    s.connection = 0;
    s.readOnly = 0;
    return true;
}

// A guest only sends the close to the host here. A local slot gives its engine handle back but
// stays allocated, so the slot can be opened again.
void CloseFileSlot(Slot slot) {
    FileSlot& s = Entry(slot);
    if (IsGuest(s)) return guest::Plain(slot, guest::kClose);
    if (IsLocal(s)) {
        LocalFreeId(s.handle);
        s.kind = SlotKind::kAllocated;
    }
}

int16_t CheckFileVersion(FileSpec* spec, uint8_t* versionText) {
    return LocalHBCheck(spec, versionText);
}

// Does nothing for a slot that is not local, and lastEngineError then keeps its earlier value.
void SlotCompress(Slot slot) {
    const FileSlot& s = Entry(slot);
    if (IsLocal(s)) SlotState().lastEngineError = LocalCompress(s.handle);
}

// True for a slot that is not local means only that no check was made.
bool SlotVerify(Slot slot) {
    const FileSlot& s = Entry(slot);
    if (!IsLocal(s)) return true;
    SlotState().lastEngineError = LocalVerify(s.handle);
    return SlotState().lastEngineError == 0;
}

FileSpec* SlotFileSpec(Slot slot) {
    const FileRecord* f = LocalFile(slot);
    return f ? f->spec : nullptr;
}

// Takes the outcome itself, so calls can pass a result straight in. Without a slot or a local file
// the alert gets a null spec.
void ReportFileAlert(bool ok, Slot slot) {
    if (ok) return;
    Alerts().FileAlert(slot == kNoSlot ? nullptr : SlotFileSpec(slot));
}

void SlotOSFile(Slot slot, HANDLE* file) {
    const FileRecord* f = LocalFile(slot);
    *file = f ? f->fileRef : nullptr;
}

uint32_t SlotOpenNumber(Slot slot) {
    const FileRecord* f = LocalFile(slot);
    return f ? f->fileNumber : 0;
}

// The file number fills the upper 32 bits, so equal change counts in two files still give
// different stamps: number 2 with 5 changes is 0x200000005. Without a local file the stamp is left
// untouched.
bool SlotChangeStamp(Slot slot, uint64_t* stamp) {
    const FileRecord* f = LocalFile(slot);
    if (!f) return false;
    *stamp = uint64_t(f->fileNumber) << 32 | f->treeChanges;
    return true;
}
