// Reference lists in Windows global memory, and the "refCon" atom.
#include "toolbox/reflist.h"

#include <cstring>

#include "win/atoms.h"
#include "win/memory.h"

namespace {

constexpr uint32_t kGrowth = 32;       // slots per step; a new list has one step
constexpr uint32_t kMaxSlots = 65504;  // the largest multiple of 32 the 16-bit count holds
constexpr int32_t kSlotBytes = 4;

ATOM refConAtom = 0;

// The list's block, locked for one call. Slot 0: head << 16 | capacity.
class Locked {
  public:
    explicit Locked(HGLOBAL list) : list_(list), slots_(static_cast<uint32_t*>(GlobalLock(list))) {}
    ~Locked() { Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    bool ok() const { return slots_ != nullptr; }
    uint32_t& operator[](uint32_t i) { return slots_[i]; }
    uint32_t head() const { return slots_[0] >> 16; }
    uint32_t capacity() const { return slots_[0] & 0xFFFF; }
    void SetHeader(uint32_t head, uint32_t capacity) { slots_[0] = head << 16 | capacity; }
    bool Holds(int32_t index) const {
        return index >= 1 && static_cast<uint32_t>(index) < capacity();
    }

    // Adds kGrowth slots chained on from the last free slot (the head, which
    // holds 0). The block is unlocked while it is resized, so it may move.
    bool Grow() {
        const uint32_t old = capacity();
        if (old + kGrowth > kMaxSlots) return false;
        Unlock();
        const bool grown =
            GlobalReAlloc(list_, (old + kGrowth) * kSlotBytes, GMEM_MOVEABLE) != nullptr;
        slots_ = static_cast<uint32_t*>(GlobalLock(list_));
        if (!grown || !slots_) return false;
        for (uint32_t i = old; i < old + kGrowth - 1; ++i) slots_[i] = i + 1;
        slots_[old + kGrowth - 1] = 0;
        slots_[head()] = old;
        SetHeader(head(), old + kGrowth);
        return true;
    }

  private:
    void Unlock() {
        if (slots_) GlobalUnlock(list_);
        slots_ = nullptr;
    }

    HGLOBAL list_;
    uint32_t* slots_;
};

}  // namespace

QXTOOLS_API OSErr InitRefConList(void) {
    refConAtom = GlobalAddAtomA("refCon");
    return refConAtom ? noErr : memFullErr;
}

QXTOOLS_API void DisposeRefList(void) {
    if (refConAtom) GlobalDeleteAtom(refConAtom);
    refConAtom = 0;
}

QXTOOLS_API HGLOBAL GetNewRefList(void) {
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE, kGrowth * kSlotBytes);
    if (!list) return nullptr;
    Locked slots(list);
    if (!slots.ok()) {
        GlobalFree(list);
        return nullptr;
    }
    for (uint32_t i = 1; i < kGrowth - 1; ++i) slots[i] = i + 1;
    slots[kGrowth - 1] = 0;
    slots.SetHeader(1, kGrowth);
    return list;
}

QXTOOLS_API OSErr AddToRefList(HGLOBAL list, int32_t value, int32_t* index) {
    if (!list) return nilHandleErr;
    Locked slots(list);
    if (!slots.ok()) return nilHandleErr;
    // A head outside the list means a damaged chain (a slot deleted twice):
    // following it would write outside the block.
    if (!slots.Holds(static_cast<int32_t>(slots.head()))) return paramErr;
    if (slots[slots.head()] == 0 && !slots.Grow()) return memFullErr;
    const uint32_t at = slots.head();
    slots.SetHeader(slots[at], slots.capacity());
    slots[at] = static_cast<uint32_t>(value);
    *index = static_cast<int32_t>(at);
    return noErr;
}

QXTOOLS_API OSErr GetFromRefList(HGLOBAL list, int32_t* value, int32_t index) {
    if (!list) return nilHandleErr;
    Locked slots(list);
    if (!slots.ok()) return nilHandleErr;
    if (!slots.Holds(index)) return paramErr;
    *value = static_cast<int32_t>(slots[static_cast<uint32_t>(index)]);
    return noErr;
}

QXTOOLS_API OSErr DeleteFromRefList(HGLOBAL list, int32_t index) {
    if (!list) return nilHandleErr;
    Locked slots(list);
    if (!slots.ok()) return nilHandleErr;
    if (!slots.Holds(index)) return paramErr;
    slots[static_cast<uint32_t>(index)] = slots.head();
    slots.SetHeader(static_cast<uint32_t>(index), slots.capacity());
    return noErr;
}
