// The slot table and the helpers the slot calls share.
#pragma once

#include <array>
#include <span>

#include "app/slots/slots.h"

namespace slots::internal {

// Entries -128..127 at index slot + 128; -128 is never allocated.
inline FileSlot& Entry(Slot slot) {
    // Indexed from the middle, so that the offset folds into the address.
    return (SlotState().table.data() + 128)[slot];
}

inline bool IsLocal(const FileSlot& s) {
    return s.kind == SlotKind::kLocal || s.kind == SlotKind::kOpener;
}
inline bool IsGuest(const FileSlot& s) {
    return s.kind == SlotKind::kGuest;
}

// A guest's host slot as the handle word carries it (sign-extended).
inline uint16_t HandleWord(Slot slot) {
    return uint16_t(int16_t(slot));
}

// Little-endian words and longs of requests and replies (the machine's order).
inline uint16_t Word(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
inline void PutWord(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline int32_t Long(std::span<const uint8_t> b, size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}
inline void PutLong(std::span<uint8_t> b, size_t at, int32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The yield before a slot call: the clock is read at every few calls only
// (YieldByClock), the rest return at once.
void YieldByClock();
// The next call reads the clock; 5 ticks count from now.
void ResetYield();
// Counts this call; true when it is the one to read the clock.
inline bool ClockDue() {
    uint32_t& calls = SlotState().callsToClock;
    if (calls != 0) {
        --calls;
        return false;
    }
    return true;
}
inline void QuickYield() {
    if (ClockDue()) YieldByClock();
}

// The clock-reading turn of a hot slot call, out of line: the common path
// then keeps its arguments in registers and needs no frame of its own.
template <auto Call, typename... Args>
[[gnu::cold, gnu::noinline]] auto YieldThen(Args... args) {
    YieldByClock();
    return Call(args...);
}
// Call (the slot call's body) after the yield.
template <auto Call, typename... Args>
inline auto Yielding(Args... args) {
    if (ClockDue()) [[unlikely]]
        return YieldThen<Call>(args...);
    return Call(args...);
}

// BindSlot (a, b), with the common case of two local slots done here.
inline void Bind(Slot a, Slot b) {
    FileSlot& to = Entry(b);
    const FileSlot& from = Entry(a);
    if (IsLocal(from) && IsLocal(to)) {
        to.connection = 0;
        to.readOnly = from.readOnly;
        return;
    }
    BindSlot(a, b);
}

// Frees what b is bound to: its engine handle, or its host cursor
// (request 21). The kind is left to the caller.
void DropBinding(Slot b);

// Guest side: sends request 21 for the slot's host cursor.
void FreeHostCursor(Slot slot);

}  // namespace slots::internal
