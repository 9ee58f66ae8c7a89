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
constexpr uint32_t kYieldMillis = kYieldTicks * 1000 / 60;

uint32_t g_lastYield = 0;
uint32_t g_lastYieldMillis = 0;
void (*g_networkIdle)() = nullptr;

FileRecord* LocalFile(Slot slot) {
    const FileSlot& s = Entry(slot);
    return IsLocal(s) ? LocalGetFilePtr(s.handle) : nullptr;
}

}  // namespace

void SetNetworkIdleEntry(void (*idle)()) {
    g_networkIdle = idle;
}

namespace slots::internal {

uint32_t gCallsToClock = 0;

void YieldByClock() {
    gCallsToClock = kCallsPerClockReading - 1;
    const uint32_t millis = GetTickCount();
    if (millis - g_lastYieldMillis < kYieldMillis) return;
    const uint32_t now = TickCount();
    if (now - g_lastYield <= kYieldTicks) return;
    AnimateCursor();
    if (g_networkIdle) g_networkIdle();
    g_lastYield = now;
    g_lastYieldMillis = millis;
}

void ResetYield() {
    gCallsToClock = 0;
    g_lastYield = TickCount();
    g_lastYieldMillis = GetTickCount();
}

}  // namespace slots::internal

void SlotYield() {
    slots::internal::QuickYield();
}

bool OpenFileSlot(Slot slot, FileSpec* spec, FileRecord* file, uint16_t connection, uint8_t mode) {
    UnbindSlot(slot);
    FileSlot& s = Entry(slot);
    if (connection == 0) {
        uint16_t handle = 0;
        LastEngineError = LocalGetNewId(&handle);
        if (LastEngineError == 0) LastEngineError = LocalOpen(handle, spec, file, mode);
        if (LastEngineError != 0) {
            if (handle) LocalFreeId(handle);
            return false;
        }
        s.handle = handle;
        s.kind = SlotKind::kOpener;
        s.connection = 0;
        s.readOnly = mode;
        return true;
    }
    s.connection = connection;
    s.kind = SlotKind::kGuest;
    s.handle = kNoCursor;
    const guest::OpenReply reply = guest::Open(slot, spec);
    if (reply.error != 0) {
        s.kind = SlotKind::kAllocated;
        LastEngineError = reply.error;
        return false;
    }
    s.handle = reply.hostSlot;
    s.readOnly = reply.readOnly;
    s.hostLevel = reply.hostLevel;
    LastEngineError = 0;
    return true;
}

bool CreateFileSlot(Slot slot, FileSpec* spec, FileRecord* file) {
    UnbindSlot(slot);
    uint16_t handle = 0;
    LastEngineError = LocalGetNewId(&handle);
    if (LastEngineError == 0) LastEngineError = LocalCreate(handle, spec, file);
    if (LastEngineError != 0) {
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

void SlotCompress(Slot slot) {
    const FileSlot& s = Entry(slot);
    if (IsLocal(s)) LastEngineError = LocalCompress(s.handle);
}

bool SlotVerify(Slot slot) {
    const FileSlot& s = Entry(slot);
    if (!IsLocal(s)) return true;
    LastEngineError = LocalVerify(s.handle);
    return LastEngineError == 0;
}

FileSpec* SlotFileSpec(Slot slot) {
    const FileRecord* f = LocalFile(slot);
    return f ? f->spec : nullptr;
}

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
