// The handle table: InitVEZE, DisposeVEZE, LocalGetNewId, LocalFreeId.
#include "records/handle_table.h"

#include <cstring>

#include "cache/cache.h"
#include "cache/file_growth.h"
#include "cache/journal.h"
#include "engine/records.h"
#include "files/host_callbacks.h"
#include "files/os_services.h"
#include "plat/assert.h"
#include "records/handle_places.h"

namespace engine {

// Hands out handle numbers and chains bound handles to their files. A slot goes from free to
// allocated to bound and back; nextHandle links the free chain while it is free and the file's
// chain while it is bound. InitVEZE must come first, and DisposeVEZE closes the files still held
// by openers before the table goes.
HandleSlot* handleSlots = nullptr;
uint16_t handleSlotCount = 0;

namespace {

HandleSlot*& slots = handleSlots;
uint16_t& slotCount = handleSlotCount;
uint16_t freeHead = 0;
// The largest number handed out since InitVEZE. Freeing does not lower it, so loops up to it meet
// every handle in use.
uint16_t highest = 0;

}  // namespace

uint16_t HighestHandle() {
    return highest;
}

void UnbindHandle(uint16_t handle) {
    HandleSlot* s = SlotOf(handle);
    if (!s || !s->file) return;
    // link points at the field that names the handle, so the chain's head needs no special case:
    // with the chain 5, 3, 2, unbinding 3 writes 2 into slot 5.
    uint16_t* link = &s->file->firstHandle;
    while (*link != 0 && *link != handle) link = &slots[*link].nextHandle;
    QX_ASSERT(*link == handle);  // a bound handle is on its file's chain
    if (*link == handle) *link = s->nextHandle;
    s->nextHandle = 0;
    s->file = nullptr;
    s->state = kHandleAllocated;
    s->hintState = 0;
    s->cachedKey[0] = 0;
    ResetPlace(handle);
}

void BindHandle(uint16_t handle, FileRecord* file, uint8_t state, uint32_t block, uint16_t offset) {
    HandleSlot* s = SlotOf(handle);
    QX_ASSERT(s && file && (state == kHandleLevel || state == kHandleOpener));
    if (!s) return;
    // Must precede the writes below: taking the handle off its old file's chain needs the old file
    // and nextHandle.
    UnbindHandle(handle);
    s->file = file;
    s->state = state;
    s->nextHandle = file->firstHandle;
    file->firstHandle = handle;
    s->levelBlock = block;
    s->levelOffset = offset;
    s->hintBlock = block;
    s->hintEntry = offset;
    s->hintNext = offset;
    s->hintState = 0;
    s->cachedKey[0] = 0;
    ResetPlace(handle);
}

}  // namespace engine

QX_EXPORT uint8_t WINAPI InitVEZE(int16_t count) {
    using namespace engine;
    if (count < 1 || slots) return 0;
    // One extra slot, because handle 0 means none and ends the chains: a count of 3 allocates four
    // slots and chains 1, 2, 3 as free.
    slots = static_cast<HandleSlot*>(NewGlobalBlock((count + 1u) * sizeof(HandleSlot)));
    if (!slots) return 0;
    slotCount = static_cast<uint16_t>(count);
    for (uint16_t h = 1; h <= slotCount; ++h)
        slots[h].nextHandle = h < slotCount ? static_cast<uint16_t>(h + 1) : 0;
    freeHead = 1;
    highest = 0;
    return 1;
}

QX_EXPORT void WINAPI DisposeVEZE(void) {
    using namespace engine;
    if (!slots) return;
    FlushAll();
    for (uint16_t h = 1; h <= highest; ++h) {
        HandleSlot& s = slots[h];
        if (s.state != kHandleOpener || !s.file) continue;
        FileRecord* file = s.file;
        if (!(file->flags & kFileReadOnly)) {
            TrimFileLength(file);
            CommitFile(file);
        }
        ReleaseFile(file);
        OSClose(file->fileRef);
        file->fileRef = nullptr;
    }
    FreeGlobalBlock(slots);
    slots = nullptr;
    slotCount = freeHead = highest = 0;
}

QX_EXPORT int16_t WINAPI LocalGetNewId(uint16_t* handle) {
    using namespace engine;
    if (!handle) return kRecordBadArgument;
    *handle = 0;
    if (!slots || freeHead == 0) {
        ReportToHost(kErrNoFreeHandle, nullptr);
        return kErrNoFreeHandle;
    }
    const uint16_t h = freeHead;
    HandleSlot& s = slots[h];
    QX_ASSERT(s.state == kHandleFree && h <= slotCount);  // the free chain holds free slots
    // Read before the memset, which wipes the link to the rest of the free chain.
    freeHead = s.nextHandle;
    std::memset(&s, 0, sizeof s);
    s.state = kHandleAllocated;
    if (h > highest) highest = h;
    *handle = h;
    ResetPlace(h);
    return 0;
}

QX_EXPORT void WINAPI LocalFreeId(uint16_t handle) {
    using namespace engine;
    if (!SlotOf(handle)) return;
    // Freeing an opener therefore closes its file and unbinds the other handles on it too.
    LocalClose(handle);
    HandleSlot& s = slots[handle];
    QX_ASSERT(s.file == nullptr);  // closing unbound it: no file chain still names it
    std::memset(&s, 0, sizeof s);
    // The freed number goes to the front, so the next LocalGetNewId hands it out again first.
    s.nextHandle = freeHead;
    freeHead = handle;
}
