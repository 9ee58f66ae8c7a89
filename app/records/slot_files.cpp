// Opening, creating and closing files through slots, the whole-file calls,
// and the yield that runs before slot calls.
#include "app/shell/cursors.h"
#include "engine/records.h"
#include "records/slot_guest.h"
#include "records/slot_internal.h"
#include "toolbox/datetime.h"

using namespace slots;
using slots::internal::Entry;
using slots::internal::IsGuest;
using slots::internal::IsLocal;

namespace {

// Ticks between two yields.
constexpr uint32_t kYieldTicks = 5;

uint32_t g_lastYield = 0;
void (*g_networkIdle)() = nullptr;

// Null for a slot that is not local, such as a guest's; the accessors at the end of the file turn
// that into null or 0.
FileRecord* LocalFile(Slot slot) {
    const FileSlot& s = Entry(slot);
    return IsLocal(s) ? LocalGetFilePtr(s.handle) : nullptr;
}

}  // namespace

void SetNetworkIdleEntry(void (*idle)()) { g_networkIdle = idle; }

void SlotYield() {
    const uint32_t now = TickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFE to 4 is 6
    // ticks, which yields, while exactly 5 does not.
    if (now - g_lastYield <= kYieldTicks) return;
    AnimateCursor();
    if (g_networkIdle) g_networkIdle();
    g_lastYield = now;
}

// Connection 0 opens the file locally, another value through the guest calls. Whatever the slot
// was bound to is released first, so a failed open doesn't bring the old binding back.
bool OpenFileSlot(Slot slot, FileSpec* spec, FileRecord* file, uint16_t connection,
                  uint8_t mode) {
    UnbindSlot(slot);
    FileSlot& s = Entry(slot);
    if (connection == 0) {
        uint16_t handle = 0;
        LastEngineError = LocalGetNewId(&handle);
        if (LastEngineError == 0) LastEngineError = LocalOpen(handle, spec, file, mode);
        if (LastEngineError != 0) {
            // The handle is still 0 when no id could be had; otherwise the id is given back here,
            // since the slot's entry never received it.
            if (handle) LocalFreeId(handle);
            return false;
        }
        s.handle = handle;
        s.kind = SlotKind::kOpener;
        s.connection = 0;
        s.readOnly = mode;
        return true;
    }
    // The guest call is passed the slot but not the connection, so the entry has to carry it
    // beforehand. The handle stays kNoCursor until the reply brings the host's slot.
    s.connection = connection;
    s.kind = SlotKind::kGuest;
    s.handle = kNoCursor;
    const guest::OpenReply reply = guest::Open(slot, spec);
    if (reply.error != 0) {
        // The slot stays allocated after a refusal, but no longer counts as a guest's.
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

// Creates locally only, and the new file's slot is writable.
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
        // Closing gives up the file, not the slot, which stays allocated for another open.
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
    // A slot that isn't local reports true without being checked, and LastEngineError keeps its
    // earlier value.
    if (!IsLocal(s)) return true;
    LastEngineError = LocalVerify(s.handle);
    return LastEngineError == 0;
}

FileSpec* SlotFileSpec(Slot slot) {
    const FileRecord* f = LocalFile(slot);
    return f ? f->spec : nullptr;
}

void SlotOSFile(Slot slot, HANDLE* file) {
    const FileRecord* f = LocalFile(slot);
    *file = f ? f->fileRef : nullptr;
}

uint32_t SlotOpenNumber(Slot slot) {
    const FileRecord* f = LocalFile(slot);
    return f ? f->fileNumber : 0;
}
