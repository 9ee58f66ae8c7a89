// The engine's handle table (internal to the engine).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/engine_internal.h"
#include "engine/database_file.h"

namespace engine {

enum : uint8_t {
    kHandleFree = 0,
    kHandleAllocated = 1,  // handed out, bound to no file
    kHandleLevel = 2,      // bound: names a sub-level (or the top level) of a file
    kHandleOpener = 3,     // bound: opened its file, names the top level
};

struct HandleSlot {
    FileRecord* file;      // null while unbound
    uint32_t levelBlock;   // first position inside the handle's level
    uint16_t levelOffset;  // 1-based
    uint16_t nextHandle;   // next handle on the same file (or next free), 0 ends
    uint32_t hintBlock;    // the entry the last call found, wrote or passed
    uint16_t hintEntry;
    uint16_t hintNext;
    uint8_t cachedKey[8];  // the last path when shorter than 8 bytes, else empty
    uint8_t state;
    uint8_t hintState;  // 1 entry, 2 sub-level, 0 none
};

// The table: count + 1 entries; entry 0 is never handed out.
extern HandleSlot* handleSlots;
extern uint16_t handleSlotCount;

// The slot of a handle that has been handed out, or null (0, out of range,
// or free). Inline: every record call begins with it.
inline HandleSlot* SlotOf(uint16_t handle) {
    if (!handleSlots || handle == 0 || handle > handleSlotCount) return nullptr;
    HandleSlot* s = &handleSlots[handle];
    return s->state == kHandleFree ? nullptr : s;
}

// Gives `to` the hint position and cached key of `from` (its binding stays).
inline void CopyHint(const HandleSlot& from, HandleSlot* to) {
    to->hintBlock = from.hintBlock;
    to->hintEntry = from.hintEntry;
    to->hintNext = from.hintNext;
    to->hintState = from.hintState;
    std::memcpy(to->cachedKey, from.cachedKey, sizeof to->cachedKey);
}

// Highest handle ever handed out (walks over open files stop there).
uint16_t HighestHandle();

// Binds the handle to the file (moving it from another file's chain), with
// the state given, its level starting at (block, offset) and its hint there.
void BindHandle(uint16_t handle, FileRecord* file, uint8_t state, uint32_t block, uint16_t offset);
// Takes the handle out of its file's chain: allocated, bound to nothing.
void UnbindHandle(uint16_t handle);

}  // namespace engine
